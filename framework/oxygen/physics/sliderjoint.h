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

    bool SetAxis(const salt::Vector3f& axis) { return SetLocalAxis(0, axis, "setAxis"); }
    /** The position along the axis, m. */
    float GetPosition() const;
    /** Its rate, m/s. */
    float GetPositionRate() const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    int AxisCount() const override { return 1; }
    bool TurningAxes() const override { return false; }
    bool HasAnchor() const override { return false; }
    void ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) override;
};

DECLARE_CLASS(SliderJoint)

}  // namespace oxygen

#endif
