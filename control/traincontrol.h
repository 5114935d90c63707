#ifndef KORVANTI_CONTROL_TRAINCONTROL_H
#define KORVANTI_CONTROL_TRAINCONTROL_H

#include <cstdint>
#include <string>

#include "oxygen/simcontrolnode.h"
#include "zeitgeist/class.h"

class Network;
class Behavior;
class TrainServer;

namespace oxygen {
class SimulationServer;
class GameControlServer;
}  // namespace oxygen

/** Whether "(syn)" is appended to every command sent to the server. */
#ifdef KORVANTI_SECOND_BUILD
constexpr bool kSendSynMarker = false;
#else
constexpr bool kSendSynMarker = true;
#endif

/**
 * The agent's control node: drives one agent cycle per simulation step. With a network node it
 * exchanges perception and command with the server; without one (debug mode) it plays against
 * the in-process robot and steps the training server.
 */
class TrainControl : public oxygen::SimControlNode {
public:
    TrainControl();

    void OnLink() override;
    void OnUnlink() override;
    void InitSimulation() override;
    void DoneSimulation() override;
    void StartCycle() override;
    void SenseAgent() override;
    void ActAgent() override;
    void EndCycle() override;

    int GetPlayerId() const { return mPlayerId; }
    /** Least process time between two sends, milliseconds. */
    float GetThinkingTime() const { return mThinkingTime; }

private:
    bool IsDebugMode() const;
    /** Takes "Agent.ThinkingTime" when the wait can use it; logs and keeps the value else. */
    void ReadThinkingTime();
    void WaitThinkingTime() const;
    void StopRun();

    /** Server link of this agent; empty means debug mode (fixed at link time). */
    boost::shared_ptr<Network> mNetwork;
    /** Decision step (required partner). */
    boost::shared_ptr<Behavior> mBehavior;
    boost::shared_ptr<oxygen::SimulationServer> mSimulationServer;
    /** Holds the in-process agent and the parser of the local simulation. */
    boost::shared_ptr<oxygen::GameControlServer> mGameControlServer;
    /** Training server (required partner); kept until destruction. */
    boost::shared_ptr<TrainServer> mTrainServer;
    /** Process clock (clock() ticks) of the last send. */
    std::int64_t mLastSendTime;
    /** Command of this cycle: as sent (network mode) or realised at the next start (debug). */
    std::string mCommand;
    /** Perception rendered from the in-process robot at the last end event (debug mode). */
    std::string mLocalPerception;
    /** Perception handed to the decision step this cycle. */
    std::string mPerception;
    /** Agent number: one more than the control nodes constructed before this one. */
    int mPlayerId;
    /** Least process time between two sends, milliseconds ("Agent.ThinkingTime"). */
    float mThinkingTime;
    /** Whether the init event connected this node's agent: an agent under its number that
        another connected is not this node's to build on or drive. */
    bool mAgentConnected = false;
};

DECLARE_CLASS(TrainControl);

#endif
