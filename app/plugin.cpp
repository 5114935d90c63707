#include "app/plugin.h"

#include "app/sexpparser.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "plugin/gamestateitem.h"
#include "plugin/objectstate.h"
#include "plugin/rubysceneimporter.h"
#include "plugin/soccercontrolaspect.h"
#include "plugin/soccernode.h"
#include "plugin/soccerruleaspect.h"
#include "zeitgeist/core.h"
#include "zeitgeist/zeitgeist.h"

namespace plugin {

namespace {

template <class C>
void RegisterAtRoot(zeitgeist::Core& core) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), "/");
}

}  // namespace

Plugin::Plugin(zeitgeist::Zeitgeist& zg) : Plugin(*zg.GetCore()) {}

Plugin::Plugin(zeitgeist::Core& core) {
    RegisterAtRoot<CLASS(SexpParser)>(core);
    RegisterAtRoot<CLASS(RubySceneImporter)>(core);
    RegisterAtRoot<CLASS(AgentState)>(core);
    RegisterAtRoot<CLASS(ObjectState)>(core);
    RegisterAtRoot<CLASS(SoccerNode)>(core);
    RegisterAtRoot<CLASS(Ball)>(core);
    RegisterAtRoot<CLASS(BallStateAspect)>(core);
    RegisterAtRoot<CLASS(GameStateAspect)>(core);
    RegisterAtRoot<CLASS(GameStateItem)>(core);
    RegisterAtRoot<CLASS(SoccerControlAspect)>(core);
    RegisterAtRoot<CLASS(SoccerRuleAspect)>(core);
}

}  // namespace plugin
