/*
 * Starts the agent as a SimSpark application and builds its node tree. The constructor gives the
 * framework the in-process bridge classes and then loads the plugin, so both are in place before
 * InitApp runs. InitApp goes from banner to command line, script, class registration and nodes.
 * That order matters: InitNodes reads variables the script may set and creates nodes of the
 * registered classes. The host word travels from ProcessCmdLine to InitNodes through the
 * file-level gServerHost.
 */
#include "app/simspark.h"

#include <iostream>

#include "app/agentsetup.h"
#include "app/constants.h"
#include "app/network.h"
#include "app/plugin.h"
#include "oxygen/simulationserver.h"
#include "train/oxygenbehavior.h"
#include "train/oxygentraincontrol.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

// Server host for the network node: the local machine unless "--host" names another.
std::string gServerHost = "127.0.0.1";

// Kept as text because it is joined into node names: "traincontrol" + "1" gives "traincontrol1".
const std::string kAgentNumber = "1";

// clang-format off
const char* const kBanner[] = {
    "-------------------------------------------",
    "-     The RoboCup Simulation 3D League    -",
    "-                                         -",
    "-             Team Korvanti               -",
    "-                                         -",
    "-   A humanoid soccer agent on SimSpark   -",
    "-       by the Korvanti developers        -",
    "-------------------------------------------",
};
// clang-format on

// The in-process agent bridge's classes, placed in the framework's list.
oxygen::Oxygen::BridgeClasses MakeBridgeClasses() {
    oxygen::Oxygen::BridgeClasses bridge;
    bridge.mTrainControl.reset(new oxygen::CLASS(TrainControl));
    bridge.mBehavior.reset(new oxygen::CLASS(Behavior));
    return bridge;
}

}  // namespace

SimSpark::SimSpark() : spark::Spark("../../", MakeBridgeClasses()) {
    // Made in the body, since GetZeitgeist() needs the Spark base constructed first.
    mPlugin.reset(new plugin::Plugin(GetZeitgeist()));
}

SimSpark::~SimSpark() {
    // Drops this reference while the Spark base still exists.
    mPlugin.reset();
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

// Unknown words, the program name among them, pass silently. With "--host a --host b" the later
// word wins, so b is used.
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
    // A stop here comes before the script runs and before any agent node exists.
    if (!ProcessCmdLine(argc, argv)) {
        return false;
    }

    GetScriptServer()->Run("korvanti.rb");

    RegisterAgentClasses(*GetCore());
    InitNodes();
    return true;
}

void SimSpark::InitNodes() {
    int port = Network::kDefaultPort;
    GetScriptServer()->GetVariable("Agent.Port", port);
    // Not set means a normal start against the server.
    bool debugMode = false;
    GetScriptServer()->GetVariable("Agent.DebugMode", debugMode);

    zeitgeist::Core& core = *GetCore();
    auto simulation =
        boost::dynamic_pointer_cast<oxygen::SimulationServer>(core.Get(SERVER_PATH + "simulation"));

    CreateAgentNodes(core, kAgentNumber, gServerHost, port, !debugMode);

    // The cast gives null when the path holds no simulation server; the agent nodes are then still
    // created, only without a control node.
    if (simulation) {
        simulation->RegisterControlNode(TEAM_PREFIX + "/TrainControl",
                                        "traincontrol" + kAgentNumber);
    }
}
