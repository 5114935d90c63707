/*
 * Maps the generic joint onto ODE's ball joint by forwarding creation and anchor access to the
 * matching dJoint calls.
 */
#include "oxygen/physics/balljoint.h"

#include "oxygen/physics/jointfunctions.h"

namespace oxygen {

dJointID BallJoint::CreateODEJoint(dWorldID world) {
    return dJointCreateBall(world, nullptr);
}

void BallJoint::ApplyAnchor(const salt::Vector3f& anchor) {
    dJointSetBallAnchor(GetODEJoint(), anchor.x(), anchor.y(), anchor.z());
}

salt::Vector3f BallJoint::GetAnchor(EBodyIndex index) const {
    // An unattached joint answers with a default-constructed vector and ODE is not asked.
    if (!IsAttached()) return salt::Vector3f();
    dVector3 v;
    if (index == BI_FIRST) {
        dJointGetBallAnchor(GetODEJoint(), v);
    } else {
        // The anchor as seen from the second body; it matches the first body's only as closely as
        // the solver holds the joint together.
        dJointGetBallAnchor2(GetODEJoint(), v);
    }
    return ToVector(v);
}

FUNCTION(BallJoint, setAnchor) {
    return CallWithJointVector(obj, in, &BallJoint::SetAnchor);
}

void CLASS(BallJoint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
    DEFINE_FUNCTION(BallJoint, setAnchor);
}

}  // namespace oxygen
