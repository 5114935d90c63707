#ifndef OXYGEN_PHYSICS_HINGE2JOINT_H
#define OXYGEN_PHYSICS_HINGE2JOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/**
 * A hinge-2 (wheel) joint: a steering axis (first) and a wheel axis (second) through an
 * anchor; ODE needs both bodies attached.
 *
 * Script functions: setAnchor x y z, setAxis1 x y z, setAxis2 x y z (frame of the first body).
 */
class Hinge2Joint : public Joint {
public:
    Hinge2Joint() = default;

    void SetAnchor(const salt::Vector3f& anchor) { SetLocalAnchor(anchor); }
    salt::Vector3f GetAnchor(EBodyIndex index) const;
    void SetAxis1(const salt::Vector3f& axis) { SetLocalAxis(0, axis); }
    void SetAxis2(const salt::Vector3f& axis) { SetLocalAxis(1, axis); }
    /** The angle about the first axis, degrees. */
    float GetAngle() const;
    /** The rate about an axis (0 or 1), deg/s. */
    float GetAngleRate(int axis) const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAnchor(const salt::Vector3f& anchor) override;
    void ApplyAxis(int axis, const salt::Vector3f& direction) override;
    bool CanApplyGeometry() const override;
};

DECLARE_CLASS(Hinge2Joint)

}  // namespace oxygen

#endif
