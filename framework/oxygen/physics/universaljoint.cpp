#include "oxygen/physics/universaljoint.h"

#include "oxygen/physics/jointfunctions.h"

namespace oxygen {

dJointID UniversalJoint::CreateODEJoint(dWorldID world) {
    return dJointCreateUniversal(world, nullptr);
}

void UniversalJoint::ApplyAnchor(const salt::Vector3f& anchor) {
    dJointSetUniversalAnchor(GetODEJoint(), anchor.x(), anchor.y(), anchor.z());
}

void UniversalJoint::ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) {
    dJointSetUniversalAxis1(GetODEJoint(), first.x(), first.y(), first.z());
    dJointSetUniversalAxis2(GetODEJoint(), second.x(), second.y(), second.z());
}

salt::Vector3f UniversalJoint::GetAnchor(EBodyIndex index) const {
    if (!GetODEJoint()) return salt::Vector3f();
    dVector3 v;
    if (index == BI_FIRST) {
        dJointGetUniversalAnchor(GetODEJoint(), v);
    } else {
        dJointGetUniversalAnchor2(GetODEJoint(), v);
    }
    return ToVector(v);
}

float UniversalJoint::GetAngle(int axis) const {
    if (!GetODEJoint()) return 0.0f;
    return JointDegrees(axis == 0 ? dJointGetUniversalAngle1(GetODEJoint())
                                  : dJointGetUniversalAngle2(GetODEJoint()));
}

float UniversalJoint::GetAngleRate(int axis) const {
    if (!GetODEJoint()) return 0.0f;
    return JointDegrees(axis == 0 ? dJointGetUniversalAngle1Rate(GetODEJoint())
                                  : dJointGetUniversalAngle2Rate(GetODEJoint()));
}

FUNCTION(UniversalJoint, setAnchor) {
    return CallWithJointVector(obj, in, &UniversalJoint::SetAnchor);
}

FUNCTION(UniversalJoint, setAxis1) {
    return CallWithJointVector(obj, in, &UniversalJoint::SetAxis1);
}

FUNCTION(UniversalJoint, setAxis2) {
    return CallWithJointVector(obj, in, &UniversalJoint::SetAxis2);
}

void CLASS(UniversalJoint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
    DEFINE_FUNCTION(UniversalJoint, setAnchor);
    DEFINE_FUNCTION(UniversalJoint, setAxis1);
    DEFINE_FUNCTION(UniversalJoint, setAxis2);
}

}  // namespace oxygen
