#include "app/simspark.h"

#include <iostream>

#include "agent/behavior.h"
#include "agent/oppmodel.h"
#include "agent/tactic.h"
#include "agent/worldmodel.h"
#include "app/constants.h"
#include "app/network.h"
#include "app/plugin.h"
#include "control/traincontrol.h"
#include "oxygen/simulationserver.h"
#include "skill/action.h"
#include "skill/block.h"
#include "skill/getup.h"
#include "skill/keeppos.h"
#include "skill/kick.h"
#include "skill/walk.h"
#include "skill/walkto.h"
#include "train/trainserver.h"
#include "train/trainsystem.h"
#include "utils/kinematics.h"
#include "utils/trajectory.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

// Server host for the network node: the local machine unless "--host" names another.
std::string gServerHost = "127.0.0.1";

constexpr int kDefaultPort = 3100;
const std::string kAgentNumber = "1";

const char* const kBanner[] = {
    "-------------------------------------------", "-     The RoboCup Simulation 3D League    -",
    "-                                         -", "-             Team Korvanti               -",
    "-                                         -", "-   A humanoid soccer agent on SimSpark   -",
    "-       by the Korvanti developers        -", "-------------------------------------------",
};

template <class C>
void Register(zeitgeist::Core& core, const std::string& directory) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), directory);
}

}  // namespace

SimSpark::SimSpark() : spark::Spark("../../") {
    mPlugin.reset(new plugin::Plugin(GetZeitgeist()));
}

SimSpark::~SimSpark() {
    mPlugin.reset();
}

const std::string& SimSpark::GetServerHost() const {
    return gServerHost;
}

void SimSpark::PrintBanner() const {
    for (const char* line : kBanner) {
        std::cout << line << "\n";
    }
    std::cout.flush();
}

void SimSpark::PrintUsage() {
    GetLog()->Normal() << "\nusage: korvanti [options]\n"
                       << "\noptions:\n"
                       << " --help\t print this message.\n"
                       << "\n";
}

bool SimSpark::ProcessCmdLine(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            PrintUsage();
            return false;
        }
        if (word == "--host") {
            if (i + 1 >= argc) {
                return false;
            }
            // The host word is examined next like any other word.
            gServerHost = argv[i + 1];
        }
    }
    return true;
}

bool SimSpark::InitApp(int argc, char** argv) {
    PrintBanner();
    if (!ProcessCmdLine(argc, argv)) {
        return false;
    }

    GetScriptServer()->Run("korvanti.rb");

    zeitgeist::Core& core = *GetCore();
    const std::string dir = TEAM_PREFIX + "/";
    Register<CLASS(TrainControl)>(core, dir);
    Register<CLASS(WorldModel)>(core, dir);
    Register<CLASS(Behavior)>(core, dir);
    Register<CLASS(Tactic)>(core, dir);
    Register<CLASS(OppModel)>(core, dir);
    Register<CLASS(TrainServer)>(core, dir);
    Register<CLASS(TrainSystem)>(core, "/");
    Register<CLASS(Network)>(core, dir);
    Register<CLASS(Trajectory)>(core, dir);
    Register<CLASS(Kinematics)>(core, dir);
    Register<CLASS(Action)>(core, dir);
    Register<CLASS(Walk)>(core, dir);
    Register<CLASS(WalkTo)>(core, dir);
    Register<CLASS(Kick)>(core, dir);
    Register<CLASS(Shoot)>(core, dir);
    Register<CLASS(GetUp)>(core, dir);
    Register<CLASS(Block)>(core, dir);
    Register<CLASS(KeepPos)>(core, dir);

    InitNodes();
    return true;
}

void SimSpark::InitNodes() {
    int port = kDefaultPort;
    GetScriptServer()->GetVariable("Agent.Port", port);

    zeitgeist::Core& core = *GetCore();
    auto simulation =
        boost::dynamic_pointer_cast<oxygen::SimulationServer>(core.Get(SERVER_PATH + "simulation"));

    core.CreateNode(TEAM_PREFIX + "/TrainServer", SERVER_PATH + "trainserver");

    const std::string agentDir = SERVER_PATH + TEAM_PREFIX + kAgentNumber + "/";
    const auto create = [&](const std::string& node, const std::string& cls) {
        return core.CreateNode(TEAM_PREFIX + "/" + cls, agentDir + node);
    };
    create("worldmodel", "WorldModel");
    create("oppmodel", "OppModel");
    create("tactic", "Tactic");
    create("behavior", "Behavior");
    if (auto network = boost::dynamic_pointer_cast<Network>(create("network", "Network"))) {
        network->SetHost(gServerHost);
        network->SetPort(port);
    }
    create("trajectory", "Trajectory");
    create("kinematics", "Kinematics");
    create("walkto", "WalkTo");
    create("kick", "Kick");
    create("shoot", "Shoot");
    create("getup", "GetUp");
    create("block", "Block");
    create("keeppos", "KeepPos");

    if (simulation) {
        simulation->RegisterControlNode(TEAM_PREFIX + "/TrainControl",
                                        "traincontrol" + kAgentNumber);
    }
}
