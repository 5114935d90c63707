/*
 * Carries commands to an agent's effectors and collects what its perceptors report. Both
 * directions work from cached lists of the nodes below the aspect, and effectors are then looked
 * up by predicate name through the index.
 */
#include "oxygen/agentaspect.h"

#include "oxygen/effector.h"
#include "oxygen/perceptor.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

bool AgentAspect::RealizeActions(boost::shared_ptr<ActionObject::TList> actions) {
    // No list means nothing to do, which counts as success, as an empty list does.
    if (!actions) return true;
    const EffectorIndex& effectors = IndexEffectors();
    bool ok = true;
    for (const auto& action : *actions) {
        if (!action) continue;
        boost::shared_ptr<Effector> effector = effectors.Find(action->GetPredicate());
        if (!effector) {
            // The failure is only remembered, so the remaining actions still run.
            ok = false;
            continue;
        }
        if (!effector->Realize(action)) {
            GetLog()->Error() << "(AgentAspect) ERROR: effector '" << effector->GetName()
                              << "' failed to realize its action\n";
            ok = false;
        }
    }
    return ok;
}

boost::shared_ptr<PredicateList> AgentAspect::QueryPerceptors() {
    boost::shared_ptr<PredicateList> predicates(new PredicateList());
    const auto perceptors = mPerceptors.Get(*this);
    for (const auto& perceptor : *perceptors) perceptor->Percept(predicates);
    return predicates;
}

const EffectorIndex& AgentAspect::IndexEffectors() {
    mEffectorIndex.Update(mEffectors.Get(*this));
    return mEffectorIndex;
}

void AgentAspect::OnUnlink() {
    Transform::OnUnlink();
    mEffectors.Clear();
    mPerceptors.Clear();
    // The index holds shared pointers to the effectors and would keep them alive after the unlink.
    mEffectorIndex.Clear();
}

void CLASS(AgentAspect)::DefineClass() {
    AddBaseClass("oxygen/Transform");
}

}  // namespace oxygen
