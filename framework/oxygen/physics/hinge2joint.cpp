/*
 * Backs a two-axis wheel joint with ODE's hinge-2. Script setters go through CallWithJointVector
 * to the setters, which hand Joint values in the first body's frame; ApplyAnchor and ApplyAxes
 * write to ODE, and the getters read the joint's state back.
 */
#include "oxygen/physics/hinge2joint.h"

#include "oxygen/physics/jointfunctions.h"

namespace oxygen {

dJointID Hinge2Joint::CreateODEJoint(dWorldID world) {
    return dJointCreateHinge2(world, nullptr);
}

void Hinge2Joint::ApplyAnchor(const salt::Vector3f& anchor) {
    dJointSetHinge2Anchor(GetODEJoint(), anchor.x(), anchor.y(), anchor.z());
}

// ODE takes both axes in one call and in world coordinates, so changing either one needs the
// other's value too.
void Hinge2Joint::ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) {
    const dReal a1[3] = {first.x(), first.y(), first.z()};
    const dReal a2[3] = {second.x(), second.y(), second.z()};
    dJointSetHinge2Axes(GetODEJoint(), a1, a2);
}

salt::Vector3f Hinge2Joint::DefaultAxis(int axis, dBodyID first, dBodyID second) const {
    // Never to the world: the steering axis along the first body's x, the wheel axis along the
    // second body's y.
    return axis == 0 ? Turned(first, salt::Vector3f(1, 0, 0))
                     : Turned(second, salt::Vector3f(0, 1, 0));
}

// The anchor as carried by the chosen body, in world coordinates; the two points coincide except
// for the joint's position error.
salt::Vector3f Hinge2Joint::GetAnchor(EBodyIndex index) const {
    if (!IsAttached()) return salt::Vector3f();
    dVector3 v;
    if (index == BI_FIRST) {
        dJointGetHinge2Anchor(GetODEJoint(), v);
    } else {
        dJointGetHinge2Anchor2(GetODEJoint(), v);
    }
    return ToVector(v);
}

float Hinge2Joint::GetAngle() const {
    return GetODEJoint() ? JointDegrees(dJointGetHinge2Angle1(GetODEJoint())) : 0.0f;
}

// An axis other than 0 reads the second axis. ODE reports rad/s, so a rate of pi comes back as
// 180; without an ODE joint the rate is 0.
float Hinge2Joint::GetAngleRate(int axis) const {
    if (!GetODEJoint()) return 0.0f;
    return JointDegrees(axis == 0 ? dJointGetHinge2Angle1Rate(GetODEJoint())
                                  : dJointGetHinge2Angle2Rate(GetODEJoint()));
}

FUNCTION(Hinge2Joint, setAnchor) {
    return CallWithJointVector(obj, in, &Hinge2Joint::SetAnchor);
}

FUNCTION(Hinge2Joint, setAxis1) {
    return CallWithJointVector(obj, in, &Hinge2Joint::SetAxis1);
}

FUNCTION(Hinge2Joint, setAxis2) {
    return CallWithJointVector(obj, in, &Hinge2Joint::SetAxis2);
}

void CLASS(Hinge2Joint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
    DEFINE_FUNCTION(Hinge2Joint, setAnchor);
    DEFINE_FUNCTION(Hinge2Joint, setAxis1);
    DEFINE_FUNCTION(Hinge2Joint, setAxis2);
}

}  // namespace oxygen
