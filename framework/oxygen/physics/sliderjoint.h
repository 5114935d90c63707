#ifndef OXYGEN_PHYSICS_SLIDERJOINT_H
#define OXYGEN_PHYSICS_SLIDERJOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/**
 * A slider: one translation axis. Its position is 0 in the pose the bodies had when the axis
 * was applied. Script function: setAxis x y z (frame of the first body).
 */
class SliderJoint : public Joint {
public:
    SliderJoint() = default;

    void SetAxis(const salt::Vector3f& axis) { SetLocalAxis(0, axis); }
    /** The position along the axis, m. */
    float GetPosition() const;
    /** Its rate, m/s. */
    float GetPositionRate() const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAxis(int axis, const salt::Vector3f& direction) override;
};

DECLARE_CLASS(SliderJoint)

}  // namespace oxygen

#endif
