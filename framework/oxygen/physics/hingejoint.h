#ifndef OXYGEN_PHYSICS_HINGEJOINT_H
#define OXYGEN_PHYSICS_HINGEJOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/**
 * A hinge: one rotation axis through an anchor. Its angle is 0 in the pose the bodies had when
 * the axis was applied (on attach).
 *
 * Script functions: setAnchor x y z, setAxis x y z (frame of the first body, see Joint).
 */
class HingeJoint : public Joint {
public:
    HingeJoint() = default;

    bool SetAnchor(const salt::Vector3f& anchor) { return SetLocalAnchor(anchor); }
    /** The anchor in world coordinates as seen from one body. */
    salt::Vector3f GetAnchor(EBodyIndex index) const override;
    bool SetAxis(const salt::Vector3f& axis) { return SetLocalAxis(0, axis, "setAxis"); }
    /** The axis in world coordinates. */
    salt::Vector3f GetAxis() const;
    /** The angle, degrees. */
    float GetAngle() const;
    /** The angle's rate, deg/s. */
    float GetAngleRate() const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAnchor(const salt::Vector3f& anchor) override;
    int AxisCount() const override { return 1; }
    void ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) override;
};

DECLARE_CLASS(HingeJoint)

}  // namespace oxygen

#endif
