/*
 * Turns motor commands into joint motion in two steps: GetActionObject checks a predicate and
 * packs its velocities unchanged into an action, and Realize later applies that action to the
 * joint. The hinge and the universal joint have their velocities cut to the joint's speed limits
 * in Realize, while the hinge-2 hands the value to the joint's own setter. Without a joint both
 * steps refuse silently; a wrong predicate or action is refused with a log line.
 */
#include "plugin/jointeffectors.h"

#include <boost/make_shared.hpp>

#include "oxygen/physics/body.h"
#include "zeitgeist/logserver.h"

using oxygen::ActionObject;
using oxygen::Joint;
using oxygen::Predicate;

namespace {

// The hinge-2 effector drives the joint's second axis (the wheel's spin).
const int kHinge2DrivenAxis = 1;

// The n-th value of the predicate as a float (a text by its leading number); false when it is
// missing or a nested list.
bool ReadVelocity(const Predicate& predicate, size_t index, float& velocity) {
    // The index counts the values after the predicate's name: for (NAME 1.5 -2), index 1 reads -2.
    // The size is tested first because begin() + index must not go past the end.
    const zeitgeist::ParameterList& values = predicate.parameter;
    if (index >= values.GetSize()) return false;
    return values.GetValue(values.begin() + index, velocity);
}

// A velocity within the axis' speed limit, when the joint has one.
float LimitSpeed(float velocity, bool hasLimit, float limit) {
    // The limit is a magnitude and must not be negative. With a limit of 5, a velocity of 7
    // becomes 5, -7 becomes -5 and 3 stays as it is.
    if (!hasLimit) return velocity;
    return velocity > 0 ? std::min(velocity, limit) : std::max(velocity, -limit);
}

// A commanded motion wakes the joint's first body when ODE has put it to rest.
void WakeFirstBody(Joint& joint, bool moving) {
    // ODE leaves a disabled body out of its step, so a motor set on a resting body would show no
    // motion until something wakes it. A zero command lets the body rest.
    if (!moving) return;
    boost::shared_ptr<oxygen::Body> body = joint.GetBody(Joint::BI_FIRST);
    if (body && !body->IsEnabled()) body->Enable();
}

// The action of a one-velocity command (NAME v); the refusals name `who` as the log texts have
// it.
template <class Action>
boost::shared_ptr<ActionObject> MakeVelocityAction(oxygen::Effector& effector,
                                                   const Predicate& predicate, const char* who) {
    // The expected name is the effector's node name, which GetPredicate returns, so renaming the
    // node changes the command it answers to. The name is compared before any value is read.
    if (predicate.name != effector.GetPredicate()) {
        effector.GetLog()->Error()
            << "ERROR: (" << who << ") invalid predicate" << predicate.name << "\n";
        return boost::shared_ptr<ActionObject>();
    }
    float velocity = 0;
    if (!ReadVelocity(predicate, 0, velocity)) {
        effector.GetLog()->Error() << "ERROR: (" << who << ") motor velocity expected\n";
        return boost::shared_ptr<ActionObject>();
    }
    // The velocity goes in as parsed, since the joint's limit is applied in Realize. Values after
    // the first are ignored.
    return boost::make_shared<Action>(effector.GetPredicate(), velocity);
}

}  // namespace

HingeEffector::HingeEffector() {
    // This name is also the predicate the effector accepts until the node is renamed.
    SetName("hinge");
}

boost::shared_ptr<ActionObject> HingeEffector::GetActionObject(const Predicate& predicate) {
    if (!mJoint) return boost::shared_ptr<ActionObject>();
    return MakeVelocityAction<HingeAction>(*this, predicate, "HingeEffector");
}

bool HingeEffector::Realize(boost::shared_ptr<ActionObject> action) {
    if (!mJoint) return false;
    // The cast accepts the action type that this effector's GetActionObject makes. A null action
    // fails it too and is logged in the same way.
    boost::shared_ptr<HingeAction> hinge = boost::dynamic_pointer_cast<HingeAction>(action);
    if (!hinge) {
        GetLog()->Error() << "ERROR: (HingeEffector) cannot realize an "
                          << "unknown ActionObject\n";
        return false;
    }
    float limit = 0;
    // The limit is asked for at each command, so a changed limit counts from the next command on.
    // It is compared directly with the velocity and so must be in the same unit.
    const bool hasLimit = mJoint->GetJointMaxSpeed1(limit);
    mJoint->SetParameter(dParamVel, LimitSpeed(hinge->mMotorVelocity, hasLimit, limit));
    // The commanded velocity decides about waking, not the one left after the limit.
    WakeFirstBody(*mJoint, hinge->mMotorVelocity != 0);
    return true;
}

Hinge2Effector::Hinge2Effector() {
    SetName("hinge2");
}

boost::shared_ptr<ActionObject> Hinge2Effector::GetActionObject(const Predicate& predicate) {
    if (!mJoint) return boost::shared_ptr<ActionObject>();
    // This effector's refusals have always named the kick effector.
    return MakeVelocityAction<Hinge2Action>(*this, predicate, "KickEffector");
}

bool Hinge2Effector::Realize(boost::shared_ptr<ActionObject> action) {
    if (!mJoint) return false;
    boost::shared_ptr<Hinge2Action> hinge2 = boost::dynamic_pointer_cast<Hinge2Action>(action);
    if (!hinge2) {
        GetLog()->Error() << "ERROR: (Hinge2Effector) cannot realize an "
                          << "unknown ActionObject\n";
        return false;
    }
    // The joint converts deg/s to rad/s for its second axis.
    mJoint->SetAngularMotorVelocity(kHinge2DrivenAxis, hinge2->mMotorVelocity);
    WakeFirstBody(*mJoint, hinge2->mMotorVelocity != 0);
    return true;
}

UniversalJointEffector::UniversalJointEffector() {
    SetName("universaljoint");
}

boost::shared_ptr<ActionObject> UniversalJointEffector::GetActionObject(
    const Predicate& predicate) {
    if (!mJoint) return boost::shared_ptr<ActionObject>();
    if (predicate.name != GetPredicate()) {
        GetLog()->Error() << "ERROR: (UniversalJointEffector) invalid predicate" << predicate.name
                          << "\n";
        return boost::shared_ptr<ActionObject>();
    }
    float velocity1 = 0;
    if (!ReadVelocity(predicate, 0, velocity1)) {
        GetLog()->Error() << "ERROR: (UniversalJointEffector) motor velocity1 expected\n";
        return boost::shared_ptr<ActionObject>();
    }
    // Both velocities are read before an action is made, so (NAME 1.5) is refused as a whole and
    // moves neither axis.
    float velocity2 = 0;
    if (!ReadVelocity(predicate, 1, velocity2)) {
        GetLog()->Error() << "ERROR: (UniversalJointEffector) motor velocity2 expected\n";
        return boost::shared_ptr<ActionObject>();
    }
    return boost::make_shared<UniversalJointAction>(GetPredicate(), velocity1, velocity2);
}

bool UniversalJointEffector::Realize(boost::shared_ptr<ActionObject> action) {
    if (!mJoint) return false;
    boost::shared_ptr<UniversalJointAction> universal =
        boost::dynamic_pointer_cast<UniversalJointAction>(action);
    if (!universal) {
        GetLog()->Error() << "ERROR: (UniversalJointtEffector) cannot realize an "
                          << "unknown ActionObject\n";
        return false;
    }
    float limit1 = 0, limit2 = 0;
    // Each axis has its own limit: with a limit of 2 on the first and none on the second, (NAME 5
    // 5) sets 2 and 5.
    const bool hasLimit1 = mJoint->GetJointMaxSpeed1(limit1);
    const bool hasLimit2 = mJoint->GetJointMaxSpeed2(limit2);
    mJoint->SetParameter(dParamVel, LimitSpeed(universal->mMotorVelocity1, hasLimit1, limit1));
    mJoint->SetParameter(dParamVel2, LimitSpeed(universal->mMotorVelocity2, hasLimit2, limit2));
    // One moving axis is enough: (NAME 0 3) wakes the body, (NAME 0 0) does not.
    WakeFirstBody(*mJoint, universal->mMotorVelocity1 != 0 || universal->mMotorVelocity2 != 0);
    return true;
}

void CLASS(HingeEffector)::DefineClass() {
    AddBaseClass("oxygen/Effector");
}

void CLASS(Hinge2Effector)::DefineClass() {
    AddBaseClass("oxygen/Effector");
}

void CLASS(UniversalJointEffector)::DefineClass() {
    AddBaseClass("oxygen/Effector");
}
