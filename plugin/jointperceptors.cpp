/*
 * Reports joint angles as predicates that share one layout: AddNamedPredicate writes the node's
 * name first, then the angle lists follow, as in HJ (n NAME) (ax ANGLE). A perceptor without a
 * joint returns false and leaves the predicate list as it was.
 */
#include "plugin/jointperceptors.h"

#include "plugin/predicatetext.h"

namespace {

// The hinge-2 perceptor reports its first axis only, under this index.
const int kHinge2AxisIndex = 0;

}  // namespace

bool HingePerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (!mJoint) return false;
    // The joint must be tested before this call, which already adds the predicate to the list.
    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "HJ", GetName());
    zeitgeist::ParameterList& ax = predicate.parameter.AddList();
    ax.AddText("ax");
    ax.AddValue(mJoint->GetAngle());
    return true;
}

bool Hinge2Perceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (!mJoint) return false;
    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "H2J", GetName());
    zeitgeist::ParameterList& ax = predicate.parameter.AddList();
    ax.AddText("ax");
    // The index stands before the angle, so this list reads (ax 0 ANGLE).
    ax.AddValue(kHinge2AxisIndex);
    ax.AddValue(mJoint->GetAngle());
    return true;
}

bool UniversalJointPerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (!mJoint) return false;
    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "UJ", GetName());
    zeitgeist::ParameterList& ax1 = predicate.parameter.AddList();
    ax1.AddText("ax1");
    ax1.AddValue(mJoint->GetAngle(0));
    // The first list is complete by now, so nothing here relies on its reference after another
    // list is added.
    zeitgeist::ParameterList& ax2 = predicate.parameter.AddList();
    ax2.AddText("ax2");
    ax2.AddValue(mJoint->GetAngle(1));
    return true;
}

void CLASS(HingePerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}

void CLASS(Hinge2Perceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}

void CLASS(UniversalJointPerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}
