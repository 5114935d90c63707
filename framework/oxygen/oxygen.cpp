#include "oxygen/oxygen.h"

#include "oxygen/actionobject.h"
#include "oxygen/agentaspect.h"
#include "oxygen/baseparser.h"
#include "oxygen/effector.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/perceptor.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"

namespace oxygen {

Oxygen::Oxygen(const boost::shared_ptr<zeitgeist::Core>& core) {
    const std::string dir = "oxygen/";
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SceneServer)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SceneImporter)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SimulationServer)),
                              dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SimControlNode)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(AgentAspect)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Effector)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Perceptor)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(BaseParser)), dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(GameControlServer)),
                              dir);
    core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(ActionObject)), dir);
}

}  // namespace oxygen
