/*
 * Brings up an application on the framework and ties Ctrl-C to its simulation. Construction
 * installs the signal handler first, then builds the core and registers the classes. Init runs the
 * setup script, picks up the servers and ends in the virtual InitApp. Destruction puts the former
 * signal disposition back.
 */
#include "spark/spark.h"

#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace spark {

namespace {

void OnSigInt(int) {
    oxygen::SimulationServer::QuitFromSignal();
}

}  // namespace

Spark::RunInterrupt::RunInterrupt() {
    // Zeroed, so sa_flags lacks SA_RESTART and a blocking call may return early with EINTR.
    struct sigaction action {};
    action.sa_handler = OnSigInt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &mPrevious);
}

Spark::RunInterrupt::~RunInterrupt() {
    sigaction(SIGINT, &mPrevious, nullptr);
}

Spark::Spark(const std::string& relPathPrefix, const oxygen::Oxygen::BridgeClasses& bridge)
    : mZeitgeist(relPathPrefix), mOxygen(mZeitgeist.GetCore(), bridge) {}

Spark::~Spark() = default;

bool Spark::Init(int argc, char** argv) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    core->GetScriptServer()->Run("spark.rb");
    // Must follow the script, which makes the servers; a node of another class casts to null.
    mSceneServer = boost::dynamic_pointer_cast<oxygen::SceneServer>(core->Get("/sys/server/scene"));
    mSimulationServer =
        boost::dynamic_pointer_cast<oxygen::SimulationServer>(core->Get("/sys/server/simulation"));
    if (!mSceneServer || !mSimulationServer) {
        // With both missing, only the scene server is named.
        GetLog()->Error() << "(Spark) ERROR: " << (mSceneServer ? "simulation" : "scene")
                          << " server not found\n";
        return false;
    }
    return InitApp(argc, argv);
}

boost::shared_ptr<zeitgeist::LogServer> Spark::GetLog() const {
    return GetCore()->GetLogServer();
}

boost::shared_ptr<zeitgeist::ScriptServer> Spark::GetScriptServer() const {
    return GetCore()->GetScriptServer();
}

bool Spark::InitApp(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return true;
}

}  // namespace spark
