#ifndef OXYGEN_AGENTASPECT_H
#define OXYGEN_AGENTASPECT_H

#include <list>
#include <string>

#include "oxygen/actionobject.h"
#include "oxygen/effectorindex.h"
#include "oxygen/predicate.h"
#include "oxygen/transform.h"
#include "zeitgeist/class.h"
#include "zeitgeist/structurecache.h"

namespace oxygen {

class Effector;
class Perceptor;

/**
 * The in-process body of one agent ("/usr/scene/AgentAspect<id>"), a Transform of the scene:
 * its scene (imported with BaseNode::ImportScene) holds the agent's effectors and perceptors,
 * found anywhere below the aspect.
 */
class AgentAspect : public Transform {
public:
    AgentAspect() = default;

    /** Has the effector of each action's predicate (the first, depth first, taking it when the
        call begins) realise it; an action without an effector is skipped, a failed one logged.
        False when any action failed or had no effector. */
    bool RealizeActions(boost::shared_ptr<ActionObject::TList> actions);

    /** A new list with the predicates of every perceptor below the aspect, depth first. */
    boost::shared_ptr<PredicateList> QueryPerceptors();

    /** The effectors below the aspect as the tree is now, depth first, by the predicates they
        take now: the lookups of one command. */
    const EffectorIndex& IndexEffectors();

    void OnUnlink() override;

private:
    // Gathered once per shape of the tree: every command and every perception walks them.
    zeitgeist::ChildListCache<Effector> mEffectors;
    zeitgeist::ChildListCache<Perceptor> mPerceptors;
    EffectorIndex mEffectorIndex;
};

DECLARE_CLASS(AgentAspect)

}  // namespace oxygen

#endif
