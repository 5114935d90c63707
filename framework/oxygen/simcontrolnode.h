#ifndef OXYGEN_SIMCONTROLNODE_H
#define OXYGEN_SIMCONTROLNODE_H

#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

namespace oxygen {

class SimulationServer;

/**
 * A control node: a child of the simulation server that receives the events of its run loop.
 * It keeps its own time; the server raises start, sense, act and end for it only while that
 * time is at most 0.005 s ahead of the simulation time, and after act sets it to the simulation
 * time plus the node's step.
 */
class SimControlNode : public zeitgeist::Leaf {
public:
    SimControlNode() = default;
    ~SimControlNode() override = default;

    /** Once, when the run loop starts. */
    virtual void InitSimulation() {}
    /** Once, when the run loop has ended. */
    virtual void DoneSimulation() {}
    virtual void StartCycle() {}
    virtual void SenseAgent() {}
    virtual void ActAgent() {}
    /** After the physics step and the time advance of the cycle. */
    virtual void EndCycle() {}

    /** The node's own time, seconds of simulation time. */
    float GetTime() const { return mTime; }
    void SetTime(float time) { mTime = time; }
    /** The node's step, seconds. */
    float GetStep() const { return mStep; }
    void SetStep(float step) { mStep = step; }

    /** The simulation server this node belongs to (its parent), or null. */
    boost::shared_ptr<SimulationServer> GetSimulationServer() const;

private:
    // Own time, s; written by the simulation server after each act event and by time resets.
    float mTime = 0.0f;
    // Own step, s.
    float mStep = 0.02f;
};

DECLARE_CLASS(SimControlNode)

}  // namespace oxygen

#endif
