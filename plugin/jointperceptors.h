#ifndef KORVANTI_PLUGIN_JOINTPERCEPTORS_H
#define KORVANTI_PLUGIN_JOINTPERCEPTORS_H

#include "oxygen/jointperceptor.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/universaljoint.h"
#include "zeitgeist/class.h"

/** The angle of the hinge joint above it, degrees, as "HJ". */
class HingePerceptor : public oxygen::JointPerceptor<oxygen::HingeJoint> {
public:
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;
};

DECLARE_CLASS(HingePerceptor)

/** The first-axis angle of the hinge-2 joint above it, degrees, as "H2J". */
class Hinge2Perceptor : public oxygen::JointPerceptor<oxygen::Hinge2Joint> {
public:
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;
};

DECLARE_CLASS(Hinge2Perceptor)

/** Both angles of the universal joint above it, degrees, as "UJ". */
class UniversalJointPerceptor : public oxygen::JointPerceptor<oxygen::UniversalJoint> {
public:
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;
};

DECLARE_CLASS(UniversalJointPerceptor)

#endif
