#ifndef OXYGEN_PHYSICS_BALLJOINT_H
#define OXYGEN_PHYSICS_BALLJOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/** A ball-and-socket joint. Script function: setAnchor x y z (frame of the first body). */
class BallJoint : public Joint {
public:
    BallJoint() = default;

    bool SetAnchor(const salt::Vector3f& anchor) { return SetLocalAnchor(anchor); }
    salt::Vector3f GetAnchor(EBodyIndex index) const override;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAnchor(const salt::Vector3f& anchor) override;
};

DECLARE_CLASS(BallJoint)

}  // namespace oxygen

#endif
