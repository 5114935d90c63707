#ifndef KORVANTI_TRAIN_TRAINSERVER_H
#define KORVANTI_TRAIN_TRAINSERVER_H

#include <string>

#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

namespace oxygen {
class SimulationServer;
}

class TrainSystem;

/**
 * The training server at "/sys/server/trainserver": holds the current training system and runs
 * the episode clock; scripts reach it through its script functions.
 */
class TrainServer : public zeitgeist::Node {
public:
    /** Episodes end at the first cycle whose simulation time exceeds this, in seconds. */
    static constexpr float kEpisodeLength = 1200.0f;

    TrainServer();

    void OnLink() override;
    void OnUnlink() override;

    /** A non-empty id replaces the active agent id; an empty one is ignored. */
    void SetActiveId(const std::string& id);
    const std::string& GetActiveId() const { return mActiveId; }

    /** Drops the current training system and creates the one of class name (none for an empty
        name); false when it cannot be created or initialised. */
    bool Init(const std::string& name);
    /** One step of the training system, or its reset once the episode time is over. */
    void Update();

    boost::shared_ptr<TrainSystem> GetTrainSystem() const { return mTrainSystem; }

private:
    void ResetTime();

    /** Agent whose robot the part operations address ("1": the agent's own robot). */
    std::string mActiveId;
    boost::shared_ptr<oxygen::SimulationServer> mSimulationServer;
    /** Current training system; the object tree owns its node. */
    boost::shared_ptr<TrainSystem> mTrainSystem;
};

DECLARE_CLASS(TrainServer);

#endif
