#ifndef OXYGEN_PHYSICS_UNIVERSALJOINT_H
#define OXYGEN_PHYSICS_UNIVERSALJOINT_H

#include "oxygen/physics/joint.h"

namespace oxygen {

/**
 * A universal joint: two perpendicular rotation axes through an anchor.
 *
 * Script functions: setAnchor x y z, setAxis1 x y z, setAxis2 x y z (frame of the first body).
 */
class UniversalJoint : public Joint {
public:
    UniversalJoint() = default;

    void SetAnchor(const salt::Vector3f& anchor) { SetLocalAnchor(anchor); }
    salt::Vector3f GetAnchor(EBodyIndex index) const;
    void SetAxis1(const salt::Vector3f& axis) { SetLocalAxis(0, axis); }
    void SetAxis2(const salt::Vector3f& axis) { SetLocalAxis(1, axis); }
    /** The angle about an axis (0 or 1), degrees. */
    float GetAngle(int axis) const;
    /** The rate about an axis (0 or 1), deg/s. */
    float GetAngleRate(int axis) const;

protected:
    dJointID CreateODEJoint(dWorldID world) override;
    void ApplyAnchor(const salt::Vector3f& anchor) override;
    void ApplyAxis(int axis, const salt::Vector3f& direction) override;
};

DECLARE_CLASS(UniversalJoint)

}  // namespace oxygen

#endif
