#ifndef KORVANTI_TRAIN_OXYGENTRAINCONTROL_H
#define KORVANTI_TRAIN_OXYGENTRAINCONTROL_H

#include <set>
#include <string>

#include "oxygen/gamecontrolserver.h"
#include "oxygen/predicate.h"
#include "oxygen/simcontrolnode.h"
#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"

namespace oxygen {

class Behavior;

/**
 * The in-process agent bridge: a control node of the simulation server that plays every
 * registered Behavior as one agent of the game control server. A command left at the act step
 * of one cycle is realised at the start step of the next; the perception queried at the end
 * step is thought upon at the next act step.
 */
class TrainControl : public SimControlNode {
public:
    /** One registered behaviour and the agent it plays. */
    struct Client {
        // Agent id at the game control server: from 1, never reused, skipping the ids of
        // agents connected by others (the program's own robot is agent 1).
        int mId = -1;
        // Whether the bridge connected the agent, and so may make it disappear.
        bool mConnected = false;
        boost::shared_ptr<Behavior> mBehavior;
        std::string mCommand;                          // realised at the next start step
        boost::shared_ptr<PredicateList> mPerception;  // handed to the next think
    };

    void OnLink() override;
    void OnUnlink() override;
    void InitSimulation() override {}
    void DoneSimulation() override {}
    void StartCycle() override;
    void SenseAgent() override {}
    void ActAgent() override;
    void EndCycle() override;

    /** Registers the behaviour as a new agent, under an id no connected agent holds; nothing
        without a game control server. */
    void AddBehavior(const boost::shared_ptr<Behavior>& behavior);
    /** Removes the behaviour's client and the agent the bridge connected for it, at once;
        nothing for an unknown behaviour. Safe while behaviours think. */
    void RemoveBehavior(const boost::shared_ptr<Behavior>& behavior);

    /** The client of agent id, or null. */
    boost::shared_ptr<const Client> GetClient(int id) const;
    size_t GetClientCount() const { return mClients.size(); }

private:
    /** The agent the bridge connected for the client, or null. */
    static boost::shared_ptr<AgentAspect> ClientAgent(const GameControlServer& gcs,
                                                      const Client& client);

    // Clients are served by ascending agent id, so a run's order of thinking and logging is
    // the same every time.
    struct ById {
        bool operator()(const boost::shared_ptr<Client>& a,
                        const boost::shared_ptr<Client>& b) const {
            return a->mId < b->mId;
        }
    };

    std::set<boost::shared_ptr<Client>, ById> mClients;
    zeitgeist::CachedPath<GameControlServer> mGameControlServer;
    // The last agent id handed out.
    int mClientCount = 0;
};

DECLARE_CLASS(TrainControl)

}  // namespace oxygen

#endif
