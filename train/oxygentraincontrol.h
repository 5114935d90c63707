#ifndef KORVANTI_TRAIN_OXYGENTRAINCONTROL_H
#define KORVANTI_TRAIN_OXYGENTRAINCONTROL_H

#include <set>
#include <string>
#include <vector>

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
 * step is thought upon at the next act step. Behaviours registered before the bridge's first
 * start step get their agents there, after every control node has connected its own at the
 * run's init event.
 */
class TrainControl : public SimControlNode {
public:
    /** One registered behaviour and the agent it plays. */
    struct Client {
        // Agent id at the game control server: from 1, never reused, skipping the ids of
        // agents connected by others (the program's own robot is agent 1); -1 while pending.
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

    /** Registers the behaviour as a new agent, under an id no connected agent holds: at once
        once the bridge's cycles run, else at its first start step; nothing without a game
        control server. */
    void AddBehavior(const boost::shared_ptr<Behavior>& behavior);
    /** Removes the behaviour's client and the agent the bridge connected for it, at once;
        nothing for an unknown behaviour. Safe while behaviours think. */
    void RemoveBehavior(const boost::shared_ptr<Behavior>& behavior);

    /** The client of agent id, or null (also while the client waits for its agent). */
    boost::shared_ptr<const Client> GetClient(int id) const;
    /** The registered behaviours, those waiting for their agents included. */
    size_t GetClientCount() const { return mClients.size() + mPending.size(); }

private:
    /** Gives the client the next id no connected agent holds and connects its agent. */
    void Connect(GameControlServer& gcs, const boost::shared_ptr<Client>& client);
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
    // Clients registered before the first start step, in registration order: other control
    // nodes connect their agents at the run's init event, and ids handed out earlier would
    // take theirs.
    std::vector<boost::shared_ptr<Client> > mPending;
    // Whether a start step has run with a game control server; from then on clients connect
    // at registration.
    bool mCyclesRun = false;
    zeitgeist::CachedPath<GameControlServer> mGameControlServer;
    // The last agent id handed out.
    int mClientCount = 0;
};

DECLARE_CLASS(TrainControl)

}  // namespace oxygen

#endif
