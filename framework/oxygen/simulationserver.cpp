#include "oxygen/simulationserver.h"

#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitorserver.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simcontrolnode.h"
#include "salt/decimal.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
// How far, in seconds, a control node's own time may run ahead of the simulation time for the
// node still to receive events.
const float kMaxLead = 0.005f;
}  // namespace

volatile std::sig_atomic_t SimulationServer::sInterrupted = 0;

SimulationServer::SimulationServer() : zeitgeist::Node("simulation") {}

SimulationServer::~SimulationServer() = default;

void SimulationServer::OnLink() {
    zeitgeist::Node::OnLink();
    mSceneServer.SetKey(GetCore(), "/sys/server/scene");
    mGameControlServer.SetKey(GetCore(), "/sys/server/gamecontrol");
    mMonitorServer.SetKey(GetCore(), "/sys/server/monitor");
}

void SimulationServer::OnUnlink() {
    // A node that keeps its server would otherwise keep this server, and so itself, alive.
    mControlNodes.clear();
    zeitgeist::Node::OnUnlink();
}

void SimulationServer::Run(int argc, char** argv) {
    (void)argc;
    (void)argv;
    CollectControlNodes();
    for (const auto& node : mControlNodes) node->InitSimulation();
    while (!WantsToQuit()) Cycle();
    if (sInterrupted != 0) GetLog()->Normal() << "(SimulationServer) interrupted, stopping\n";
    CollectControlNodes();
    for (const auto& node : mControlNodes) node->DoneSimulation();
    mControlNodes.clear();
    mExit = false;
    sInterrupted = 0;
}

void SimulationServer::Cycle() {
    CollectControlNodes();
    for (const auto& node : mControlNodes)
        if (IsDue(*node)) node->StartCycle();
    for (const auto& node : mControlNodes)
        if (IsDue(*node)) node->SenseAgent();
    for (const auto& node : mControlNodes) {
        if (!IsDue(*node)) continue;
        node->ActAgent();
        node->SetTime(GetTime() + node->GetStep());
    }
    StepPhysics();
    for (const auto& node : mControlNodes)
        if (IsDue(*node)) node->EndCycle();
    // Hold no node past its cycle: a node that keeps its server would otherwise keep itself.
    mControlNodes.clear();
    // Monitors are told the state the cycle ended with.
    boost::shared_ptr<MonitorServer> monitor = mMonitorServer.get();
    if (monitor) monitor->Update();
    ++mCycle;
}

void SimulationServer::StepPhysics() {
    // The first cycle starts the clock: no simulated time has passed before it.
    if (mCycle == 0) return;
    boost::shared_ptr<SceneServer> scene = mSceneServer.get();
    if (scene) scene->Update(mSimStep);
    // The rules of the game see the state after the physics of the step.
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    if (gcs) gcs->Update(mSimStep);
    mExactTime += salt::AsDecimal(mSimStep);
}

bool SimulationServer::IsDue(const SimControlNode& node) const {
    return node.GetTime() - GetTime() <= kMaxLead;
}

void SimulationServer::CollectControlNodes() {
    mControlNodes.clear();
    for (const auto& child : *this) {
        boost::shared_ptr<SimControlNode> node = boost::dynamic_pointer_cast<SimControlNode>(child);
        if (node) mControlNodes.push_back(node);
    }
}

bool SimulationServer::RegisterControlNode(const std::string& className,
                                           const std::string& nodeName) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    // The run loop drives its direct children only: the name must not lead elsewhere.
    boost::shared_ptr<SimControlNode> node = boost::dynamic_pointer_cast<SimControlNode>(
        core && zeitgeist::Core::IsNodeName(nodeName) ? core->New(className) : nullptr);
    if (!node || !core->Install(node, GetFullPath() + nodeName)) {
        GetLog()->Error() << "(SimulationServer) ERROR: cannot register control node '" << nodeName
                          << "' of class '" << className << "'\n";
        return false;
    }
    GetLog()->Normal() << "(SimulationServer) control node '" << nodeName << "' of class '"
                       << className << "' registered\n";
    return true;
}

boost::shared_ptr<SimControlNode> SimulationServer::GetControlNode(const std::string& nodeName) {
    return boost::dynamic_pointer_cast<SimControlNode>(GetChild(nodeName));
}

void SimulationServer::ResetControlNodeTimes() {
    for (const auto& child : *this) {
        boost::shared_ptr<SimControlNode> node = boost::dynamic_pointer_cast<SimControlNode>(child);
        if (node) node->SetTime(0.0f);
    }
}

boost::shared_ptr<GameControlServer> SimulationServer::GetGameControlServer() const {
    return mGameControlServer.get();
}

FUNCTION(SimulationServer, initControlNode) {
    std::string className;
    std::string nodeName;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 2 && in.AdvanceValue(it, className) && in.AdvanceValue(it, nodeName) &&
           obj->RegisterControlNode(className, nodeName);
}

void CLASS(SimulationServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(SimulationServer, initControlNode);
}

}  // namespace oxygen
