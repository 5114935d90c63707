#ifndef OXYGEN_SIMULATIONSERVER_H
#define OXYGEN_SIMULATIONSERVER_H

#include <csignal>
#include <string>
#include <vector>

#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

namespace oxygen {

class GameControlServer;
class MonitorServer;
class SceneServer;
class SimControlNode;

/**
 * The simulation server ("/sys/server/simulation"): owns the simulation time and the
 * single-threaded run loop. Its control nodes are its SimControlNode children. Each cycle:
 * start, sense and act for every control node that is due (its own time at most 0.005 s ahead
 * of the simulation time; after act its time becomes simulation time + its step), then the
 * physics step (the scene's, then the game control server's control aspects) and the time
 * advance, both from the second cycle on (in the first no time has passed yet), then end for
 * every node that is due, then the monitor server's update.
 */
class SimulationServer : public zeitgeist::Node {
public:
    SimulationServer();
    ~SimulationServer() override;

    /** Raises init, runs cycles until the quit flag is set, raises done; the flag is then
        cleared so that the server can run again. */
    void Run(int argc, char** argv);
    /** One cycle of the run loop. */
    void Cycle();

    /** Sets the quit flag: the loop stops after the current cycle. */
    void Quit() { mExit = true; }
    bool WantsToQuit() const { return mExit || sInterrupted != 0; }
    /** Sets the quit flag of every simulation server; async-signal-safe (for SIGINT). */
    static void QuitFromSignal() { sInterrupted = 1; }
    /** Whether SIGINT asked every simulation server to quit. */
    static bool Interrupted() { return sInterrupted != 0; }

    /** The simulation step, seconds per cycle. */
    float GetSimStep() const { return mSimStep; }
    void SetSimStep(float step) { mSimStep = step; }
    /** The simulation time, seconds. */
    float GetTime() const { return static_cast<float>(mExactTime); }
    void SetTime(float time) { mExactTime = time; }
    void ResetTime() { SetTime(0.0f); }
    /** Cycles run so far. */
    int GetCycle() const { return mCycle; }

    /** Creates a control node by class name as the child nodeName (linked at once); success
        and failure are logged. */
    bool RegisterControlNode(const std::string& className, const std::string& nodeName);
    boost::shared_ptr<SimControlNode> GetControlNode(const std::string& nodeName);
    /** Sets the own time of every control node to 0. */
    void ResetControlNodeTimes();

    /** The game control server ("/sys/server/gamecontrol"), or null. */
    boost::shared_ptr<GameControlServer> GetGameControlServer() const;

    void OnLink() override;
    /** Lets go of the control nodes a cycle or run still holds. */
    void OnUnlink() override;

private:
    void CollectControlNodes();
    bool IsDue(const SimControlNode& node) const;
    void StepPhysics();

    static volatile std::sig_atomic_t sInterrupted;

    // Simulation time, s; advanced by the run loop, reset by the training server. The steps as
    // written (0.02, not the float 0.0199999996) summed in double: float sums of 0.02 drift by a
    // few ms per 100 s, which the two-decimal time of the perceptions turns into 10 ms and 30 ms
    // steps, and a float step summed exactly still leaves the 0.02 s grid.
    double mExactTime = 0.0;
    // Simulation step, s.
    float mSimStep = 0.02f;
    // Quit flag, set by Quit and cleared when a run ends.
    bool mExit = false;
    int mCycle = 0;
    // The control nodes of the current cycle or event, gathered anew each time and released at
    // its end (capacity reused).
    std::vector<boost::shared_ptr<SimControlNode> > mControlNodes;
    zeitgeist::CachedPath<SceneServer> mSceneServer;
    zeitgeist::CachedPath<GameControlServer> mGameControlServer;
    zeitgeist::CachedPath<MonitorServer> mMonitorServer;
};

DECLARE_CLASS(SimulationServer)

}  // namespace oxygen

#endif
