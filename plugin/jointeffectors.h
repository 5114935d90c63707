#ifndef KORVANTI_PLUGIN_JOINTEFFECTORS_H
#define KORVANTI_PLUGIN_JOINTEFFECTORS_H

#include "oxygen/actionobject.h"
#include "oxygen/jointeffector.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/universaljoint.h"
#include "zeitgeist/class.h"

/** A hinge motor command: the velocity as parsed, rad/s. */
class HingeAction : public oxygen::ActionObject {
public:
    HingeAction(const std::string& predicate, float velocity)
        : oxygen::ActionObject(predicate), mMotorVelocity(velocity) {}
    const float mMotorVelocity;
};

/** A hinge-2 motor command: the velocity as parsed, deg/s. */
class Hinge2Action : public oxygen::ActionObject {
public:
    Hinge2Action(const std::string& predicate, float velocity)
        : oxygen::ActionObject(predicate), mMotorVelocity(velocity) {}
    const float mMotorVelocity;
};

/** A universal-joint motor command: one velocity per axis as parsed, rad/s. */
class UniversalJointAction : public oxygen::ActionObject {
public:
    UniversalJointAction(const std::string& predicate, float velocity1, float velocity2)
        : oxygen::ActionObject(predicate), mMotorVelocity1(velocity1), mMotorVelocity2(velocity2) {}
    const float mMotorVelocity1;
    const float mMotorVelocity2;
};

/** Drives the hinge joint above it: (NAME velocity), rad/s, kept until the next command. */
class HingeEffector : public oxygen::JointEffector<oxygen::HingeJoint> {
public:
    HingeEffector();
    bool Realize(boost::shared_ptr<oxygen::ActionObject> action) override;
    std::string GetPredicate() override { return GetName(); }
    boost::shared_ptr<oxygen::ActionObject> GetActionObject(
        const oxygen::Predicate& predicate) override;
};

DECLARE_CLASS(HingeEffector)

/** Drives the second axis of the hinge-2 joint above it: (NAME velocity), deg/s. */
class Hinge2Effector : public oxygen::JointEffector<oxygen::Hinge2Joint> {
public:
    Hinge2Effector();
    bool Realize(boost::shared_ptr<oxygen::ActionObject> action) override;
    std::string GetPredicate() override { return GetName(); }
    boost::shared_ptr<oxygen::ActionObject> GetActionObject(
        const oxygen::Predicate& predicate) override;
};

DECLARE_CLASS(Hinge2Effector)

/** Drives both axes of the universal joint above it: (NAME velocity1 velocity2), rad/s. */
class UniversalJointEffector : public oxygen::JointEffector<oxygen::UniversalJoint> {
public:
    UniversalJointEffector();
    bool Realize(boost::shared_ptr<oxygen::ActionObject> action) override;
    std::string GetPredicate() override { return GetName(); }
    boost::shared_ptr<oxygen::ActionObject> GetActionObject(
        const oxygen::Predicate& predicate) override;
};

DECLARE_CLASS(UniversalJointEffector)

#endif
