#include "oxygen/oxygen.h"

#include "oxygen/actionobject.h"
#include "oxygen/agentaspect.h"
#include "oxygen/baseparser.h"
#include "oxygen/controlaspect.h"
#include "oxygen/effector.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitoritem.h"
#include "oxygen/monitorserver.h"
#include "oxygen/perceptor.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "oxygen/unusedclasses.h"

namespace oxygen {

Oxygen::Oxygen(const boost::shared_ptr<zeitgeist::Core>& core, const BridgeClasses& bridge) {
    auto add = [&core](const boost::shared_ptr<zeitgeist::Class>& cls) {
        if (cls) core->RegisterClassObject(cls, "oxygen/");
    };
    auto make = [](zeitgeist::Class* cls) { return boost::shared_ptr<zeitgeist::Class>(cls); };
    // In the order of the framework's class list.
    add(make(new CLASS(SceneServer)));
    add(make(new CLASS(SceneImporter)));
    add(make(new CLASS(SimulationServer)));
    add(make(new CLASS(SimControlNode)));
    add(make(new CLASS(NetControl)));
    add(make(new CLASS(NetMessage)));
    add(make(new CLASS(AgentControl)));
    add(make(new CLASS(MonitorControl)));
    add(make(new CLASS(MonitorLogger)));
    add(bridge.mTrainControl);
    add(make(new CLASS(GeometryServer)));
    add(make(new CLASS(MeshExporter)));
    add(make(new CLASS(MeshImporter)));
    add(make(new CLASS(StdMeshImporter)));
    add(make(new CLASS(PhysicsServer)));
    add(make(new CLASS(AgentAspect)));
    add(make(new CLASS(Effector)));
    add(make(new CLASS(Perceptor)));
    add(make(new CLASS(MonitorServer)));
    add(make(new CLASS(MonitorSystem)));
    add(make(new CLASS(CustomMonitor)));
    add(make(new CLASS(MonitorItem)));
    add(make(new CLASS(MonitorCmdParser)));
    add(make(new CLASS(BaseParser)));
    add(make(new CLASS(GameControlServer)));
    add(make(new CLASS(ControlAspect)));
    add(make(new CLASS(ActionObject)));
    add(bridge.mBehavior);
}

}  // namespace oxygen
