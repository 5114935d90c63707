/*
 * Makes the parser, perceptors, effectors and soccer classes known to a zeitgeist core. All the
 * work happens while a Plugin is constructed, and the object stores nothing, so it need not
 * outlive the call. The registration must be done before a script or the agent asks for one of
 * these classes by name.
 */
#include "app/plugin.h"

#include "app/sexpparser.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/collisionperceptor.h"
#include "plugin/forceresistanceperceptor.h"
#include "plugin/gamestateaspect.h"
#include "plugin/gamestateitem.h"
#include "plugin/gyrorateperceptor.h"
#include "plugin/jointeffectors.h"
#include "plugin/jointperceptors.h"
#include "plugin/objectstate.h"
#include "plugin/perceptorhandler.h"
#include "plugin/rubysceneimporter.h"
#include "plugin/soccercontrolaspect.h"
#include "plugin/soccernode.h"
#include "plugin/soccerruleaspect.h"
#include "plugin/timeperceptor.h"
#include "plugin/touchperceptorhandler.h"
#include "plugin/visionperceptor.h"
#include "zeitgeist/core.h"
#include "zeitgeist/zeitgeist.h"

namespace plugin {

namespace {

// C is the class object that describes a type, not the type itself, so no perceptor or soccer
// object is created here.
template <class C>
void RegisterAtRoot(zeitgeist::Core& core) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), "/");
}

}  // namespace

// Delegates so that both ways of construction share one list. The core is dereferenced at once, so
// zg must already have one.
Plugin::Plugin(zeitgeist::Zeitgeist& zg) : Plugin(*zg.GetCore()) {}

Plugin::Plugin(zeitgeist::Core& core) {
    // SexpParser is declared outside namespace plugin; the unqualified name is still found,
    // because lookup goes on to the enclosing global scope.
    RegisterAtRoot<CLASS(SexpParser)>(core);
    RegisterAtRoot<CLASS(RubySceneImporter)>(core);
    RegisterAtRoot<CLASS(CollisionPerceptor)>(core);
    RegisterAtRoot<CLASS(PerceptorHandler)>(core);
    RegisterAtRoot<CLASS(TouchPerceptor)>(core);
    RegisterAtRoot<CLASS(TouchPerceptorHandler)>(core);
    RegisterAtRoot<CLASS(ForceResistancePerceptor)>(core);
    RegisterAtRoot<CLASS(GyroRatePerceptor)>(core);
    RegisterAtRoot<CLASS(Hinge2Effector)>(core);
    RegisterAtRoot<CLASS(Hinge2Perceptor)>(core);
    RegisterAtRoot<CLASS(TimePerceptor)>(core);
    RegisterAtRoot<CLASS(HingeEffector)>(core);
    RegisterAtRoot<CLASS(HingePerceptor)>(core);
    RegisterAtRoot<CLASS(UniversalJointEffector)>(core);
    RegisterAtRoot<CLASS(UniversalJointPerceptor)>(core);
    RegisterAtRoot<CLASS(AgentState)>(core);
    RegisterAtRoot<CLASS(ObjectState)>(core);
    RegisterAtRoot<CLASS(SoccerNode)>(core);
    RegisterAtRoot<CLASS(VisionPerceptor)>(core);
    RegisterAtRoot<CLASS(Ball)>(core);
    RegisterAtRoot<CLASS(BallStateAspect)>(core);
    RegisterAtRoot<CLASS(GameStateAspect)>(core);
    RegisterAtRoot<CLASS(GameStateItem)>(core);
    RegisterAtRoot<CLASS(SoccerControlAspect)>(core);
    RegisterAtRoot<CLASS(SoccerRuleAspect)>(core);
}

}  // namespace plugin
