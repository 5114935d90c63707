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
    // ODE takes one axis at a time and finds the joint's rest rotations from it and the other
    // axis it holds then; for two parallel ones it finds none, says "zero length vector" and
    // keeps garbage, on which the step aborts (the two it holds may be parallel in the world
    // after an attach with the bodies' turns shared, Joint::AttachODE). So the
    // first goes first unless it lies along the second ODE holds; then the second goes first,
    // unless it too lies along the other held one: then a coordinate axis along neither stands
    // in for the second meanwhile (of three at right angles, each direction lies along one at
    // most).
    const dJointID joint = GetODEJoint();
    auto setFirst = [joint](const salt::Vector3f& v) {
        dJointSetUniversalAxis1(joint, v.x(), v.y(), v.z());
    };
    auto setSecond = [joint](const salt::Vector3f& v) {
        dJointSetUniversalAxis2(joint, v.x(), v.y(), v.z());
    };
    dVector3 held;
    dJointGetUniversalAxis2(joint, held);
    if (!Parallel(first, ToVector(held))) {
        setFirst(first);
        setSecond(second);
        return;
    }
    dJointGetUniversalAxis1(joint, held);
    if (Parallel(second, ToVector(held))) {
        for (const salt::Vector3f& across :
             {salt::Vector3f(1, 0, 0), salt::Vector3f(0, 1, 0), salt::Vector3f(0, 0, 1)}) {
            if (Parallel(across, ToVector(held)) || Parallel(across, first)) continue;
            setSecond(across);
            break;
        }
        setFirst(first);
        setSecond(second);
        return;
    }
    setSecond(second);
    setFirst(first);
}

salt::Vector3f UniversalJoint::DefaultAxis(int axis, dBodyID first, dBodyID second) const {
    // ODE holds the first axis on the body it holds first and the second on the other (the
    // world's y without one); with the world first the roles turn: the first axis is the world's
    // y and the second the body's x.
    if (!first)
        return axis == 0 ? salt::Vector3f(0, 1, 0) : Turned(second, salt::Vector3f(1, 0, 0));
    return axis == 0 ? Turned(first, salt::Vector3f(1, 0, 0))
                     : Turned(second, salt::Vector3f(0, 1, 0));
}

salt::Vector3f UniversalJoint::GetAnchor(EBodyIndex index) const {
    if (!IsAttached()) return salt::Vector3f();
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
