#include "oxygen/oxygen.h"

#include "oxygen/actionobject.h"
#include "oxygen/agentaspect.h"
#include "oxygen/baseparser.h"
#include "oxygen/controlaspect.h"
#include "oxygen/effector.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/perceptor.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"

namespace oxygen {

Oxygen::Oxygen(const boost::shared_ptr<zeitgeist::Core>& core) {
    auto add = [&core](zeitgeist::Class* cls) {
        core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(cls), "oxygen/");
    };
    // In the order of the framework's class list.
    add(new CLASS(SceneServer));
    add(new CLASS(SceneImporter));
    add(new CLASS(SimulationServer));
    add(new CLASS(SimControlNode));
    add(new CLASS(AgentAspect));
    add(new CLASS(Effector));
    add(new CLASS(Perceptor));
    add(new CLASS(BaseParser));
    add(new CLASS(GameControlServer));
    add(new CLASS(ControlAspect));
    add(new CLASS(ActionObject));
}

}  // namespace oxygen
