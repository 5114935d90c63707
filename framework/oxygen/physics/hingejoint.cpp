/*
 * Backs a one-axis joint with ODE's hinge. Anchor and axis enter ODE through ApplyAnchor and
 * ApplyAxes; the getters read them back only once the joint is attached, while angle and rate need
 * just an existing ODE joint and are 0 without one.
 */
#include "oxygen/physics/hingejoint.h"

#include "oxygen/physics/jointfunctions.h"

namespace oxygen {

dJointID HingeJoint::CreateODEJoint(dWorldID world) {
    return dJointCreateHinge(world, nullptr);
}

void HingeJoint::ApplyAnchor(const salt::Vector3f& anchor) {
    dJointSetHingeAnchor(GetODEJoint(), anchor.x(), anchor.y(), anchor.z());
}

// A hinge has one axis, so second goes unused. Setting the axis also makes ODE take the bodies'
// present relative pose as angle 0, so a later call moves the zero of GetAngle.
void HingeJoint::ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) {
    (void)second;
    dJointSetHingeAxis(GetODEJoint(), first.x(), first.y(), first.z());
}

salt::Vector3f HingeJoint::GetAnchor(EBodyIndex index) const {
    if (!IsAttached()) return salt::Vector3f();
    dVector3 v;
    if (index == BI_FIRST) {
        dJointGetHingeAnchor(GetODEJoint(), v);
    } else {
        dJointGetHingeAnchor2(GetODEJoint(), v);
    }
    return ToVector(v);
}

salt::Vector3f HingeJoint::GetAxis() const {
    if (!IsAttached()) return salt::Vector3f();
    dVector3 v;
    dJointGetHingeAxis(GetODEJoint(), v);
    return ToVector(v);
}

float HingeJoint::GetAngle() const {
    return GetODEJoint() ? JointDegrees(dJointGetHingeAngle(GetODEJoint())) : 0.0f;
}

float HingeJoint::GetAngleRate() const {
    return GetODEJoint() ? JointDegrees(dJointGetHingeAngleRate(GetODEJoint())) : 0.0f;
}

FUNCTION(HingeJoint, setAnchor) {
    return CallWithJointVector(obj, in, &HingeJoint::SetAnchor);
}

FUNCTION(HingeJoint, setAxis) {
    return CallWithJointVector(obj, in, &HingeJoint::SetAxis);
}

void CLASS(HingeJoint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
    DEFINE_FUNCTION(HingeJoint, setAnchor);
    DEFINE_FUNCTION(HingeJoint, setAxis);
}

}  // namespace oxygen
