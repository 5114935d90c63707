#ifndef OXYGEN_PHYSICS_HINGE2JOINT_H
#define OXYGEN_PHYSICS_HINGE2JOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/**
 * A hinge-2 (wheel) joint: a steering axis (first) and a wheel axis (second) through an
 * anchor; ODE makes it only between two bodies, never a body and the world.
 *
 * Script functions: setAnchor x y z, setAxis1 x y z, setAxis2 x y z (frame of the first body).
 */
class Hinge2Joint : public Joint {
public:
    Hinge2Joint() = default;

    bool SetAnchor(const salt::Vector3f& anchor) { return SetLocalAnchor(anchor); }
    salt::Vector3f GetAnchor(EBodyIndex index) const override;
    bool SetAxis1(const salt::Vector3f& axis) { return SetLocalAxis(0, axis, "setAxis1"); }
    bool SetAxis2(const salt::Vector3f& axis) { return SetLocalAxis(1, axis, "setAxis2"); }
    /** The angle about the first axis, degrees. */
    float GetAngle() const;
    /** The rate about an axis (0 or 1), deg/s. */
    float GetAngleRate(int axis) const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAnchor(const salt::Vector3f& anchor) override;
    int AxisCount() const override { return 2; }
    void ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) override;
    salt::Vector3f DefaultAxis(int axis, dBodyID first, dBodyID second) const override;
    bool NeedsTwoBodies() const override { return true; }
};

DECLARE_CLASS(Hinge2Joint)

}  // namespace oxygen

#endif
