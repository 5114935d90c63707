/*
 * Turns the contacts of one physics step into percepts. Both perceptors share the list that is
 * cleared before the step and filled during it, so Percept has to run after the step.
 */
#include "plugin/collisionperceptor.h"

#include "plugin/predicatetext.h"

void CollisionPerceptor::PrePhysicsUpdateInternal(float /*deltaTime*/) {
    mTouchedNodes.clear();
}

bool CollisionPerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    // Without contact no predicate is sent, whereas TouchPerceptor then reports "0".
    if (mTouchedNodes.empty()) return false;
    oxygen::Predicate& predicate = predList->AddPredicate();
    predicate.name = "collision";
    for (const auto& node : mTouchedNodes) predicate.parameter.AddValue(node);
    return true;
}

bool TouchPerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "TCH", GetName());
    zeitgeist::ParameterList& value = predicate.parameter.AddList();
    value.AddText("val");
    value.AddText(mTouchedNodes.empty() ? "0" : "1");
    return true;
}

void CLASS(CollisionPerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}

void CLASS(TouchPerceptor)::DefineClass() {
    AddBaseClass("CollisionPerceptor");
}
