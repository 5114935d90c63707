#ifndef SPARK_SPARK_H
#define SPARK_SPARK_H

#include <signal.h>

#include <string>

#include "oxygen/oxygen.h"
#include "zeitgeist/zeitgeist.h"

namespace zeitgeist {
class LogServer;
class ScriptServer;
}  // namespace zeitgeist

namespace oxygen {
class SceneServer;
class SimulationServer;
}  // namespace oxygen

namespace spark {

/**
 * The application base. Construction makes the framework core (running "zeitgeist.rb") and
 * registers the framework classes, the given bridge classes among them, under "oxygen/"; Init runs
 * "spark.rb", finds the servers and hands over to the application's InitApp. While it lives, SIGINT
 * sets the simulation server's quit flag.
 */
class Spark {
public:
    /** relPathPrefix: the resource prefix, relative to the executable's directory ("../../");
        bridge: the application's classes that take their places in the framework's list. */
    explicit Spark(const std::string& relPathPrefix,
                   const oxygen::Oxygen::BridgeClasses& bridge = oxygen::Oxygen::BridgeClasses());
    virtual ~Spark();
    Spark(const Spark&) = delete;
    Spark& operator=(const Spark&) = delete;

    /** Runs "spark.rb", finds the log, script, scene and simulation servers and returns what
        InitApp returns; false (logged) without a scene or simulation server. */
    bool Init(int argc, char** argv);
    /** The application's part of initialisation. */
    virtual bool InitApp(int argc, char** argv);

    zeitgeist::Zeitgeist& GetZeitgeist() { return mZeitgeist; }
    boost::shared_ptr<zeitgeist::Core> GetCore() const { return mZeitgeist.GetCore(); }
    /** The core's log and script servers, there from construction on. */
    boost::shared_ptr<zeitgeist::LogServer> GetLog() const;
    boost::shared_ptr<zeitgeist::ScriptServer> GetScriptServer() const;
    /** The scene and simulation servers that spark.rb made, found by Init (null before). */
    boost::shared_ptr<oxygen::SceneServer> GetSceneServer() const { return mSceneServer; }
    boost::shared_ptr<oxygen::SimulationServer> GetSimulationServer() const {
        return mSimulationServer;
    }

private:
    /** While it lives, SIGINT sets the quit flag of the simulation servers; the disposition it
        found comes back at its end. */
    class RunInterrupt {
    public:
        RunInterrupt();
        ~RunInterrupt();
        RunInterrupt(const RunInterrupt&) = delete;
        RunInterrupt& operator=(const RunInterrupt&) = delete;

    private:
        struct sigaction mPrevious;
    };

    // First, so that a Ctrl-C while the core and its interpreter start ends the run as well.
    RunInterrupt mRunInterrupt;
    zeitgeist::Zeitgeist mZeitgeist;
    oxygen::Oxygen mOxygen;
    boost::shared_ptr<oxygen::SceneServer> mSceneServer;
    boost::shared_ptr<oxygen::SimulationServer> mSimulationServer;
};

}  // namespace spark

#endif
