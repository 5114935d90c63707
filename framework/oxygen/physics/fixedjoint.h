#ifndef OXYGEN_PHYSICS_FIXEDJOINT_H
#define OXYGEN_PHYSICS_FIXEDJOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/** A fixed joint: keeps the bodies in the relative pose they had when attached. */
class FixedJoint : public Joint {
public:
    FixedJoint() = default;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void OnAttached() override;
    bool HasAnchor() const override { return false; }
};

DECLARE_CLASS(FixedJoint)

}  // namespace oxygen

#endif
