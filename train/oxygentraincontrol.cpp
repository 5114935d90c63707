/*
 * Bridges in-process behaviours to the game control server, playing each one as an agent. A
 * behaviour is wrapped in a client that waits in a pending list until the first start step, or is
 * connected at once when cycles already run. From then on a cycle passes through three steps: the
 * start step parses and realises the stored commands, the act step lets the behaviours think and
 * stores their new commands, and the end step stores fresh perceptions. The client record carries
 * the command and the perception from one step to the next.
 */
#include "train/oxygentraincontrol.h"

#include <algorithm>

#include "oxygen/agentaspect.h"
#include "train/oxygenbehavior.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
const char* const kGameControlPath = "/sys/server/gamecontrol";
}

void TrainControl::OnLink() {
    SimControlNode::OnLink();
    mGameControlServer.SetKey(GetCore(), kGameControlPath);
    if (mGameControlServer.expired()) {
        GetLog()->Error() << "(TrainControl) ERROR: (OnLink) "
                          << "GameControlServer get failed" << std::endl;
    }
}

void TrainControl::OnUnlink() {
    SimControlNode::OnUnlink();
    // Only the cached node goes: the path stays bound and is looked up again on the next link.
    mGameControlServer.SetKey(GetCore(), mGameControlServer.GetPath());
}

void TrainControl::AddBehavior(const boost::shared_ptr<Behavior>& behavior) {
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    if (!gcs || !behavior) {
        return;
    }
    boost::shared_ptr<Client> client(new Client());
    client->mBehavior = behavior;
    if (mCyclesRun) {
        Connect(*gcs, client);
    } else {
        mPending.push_back(client);
    }
}

// The id must be set before the insert, because the set orders clients by id and would treat two
// clients that still carry -1 as the same one. With the counter at 0 and agent 1 already connected
// by others, the loop tries 1, finds it held, and settles on 2. A client whose connect fails is
// still inserted, so its behaviour stays registered but has no agent.
void TrainControl::Connect(GameControlServer& gcs, const boost::shared_ptr<Client>& client) {
    do {
        client->mId = ++mClientCount;
    } while (gcs.GetAgentAspect(client->mId));
    client->mConnected = gcs.AgentConnect(client->mId);
    mClients.insert(client);
}

void TrainControl::RemoveBehavior(const boost::shared_ptr<Behavior>& behavior) {
    if (!behavior) {
        return;
    }
    // A client still waiting has no agent to remove, so no game control server is needed.
    auto pending = std::find_if(
        mPending.begin(), mPending.end(),
        [&behavior](const boost::shared_ptr<Client>& c) { return c->mBehavior == behavior; });
    if (pending != mPending.end()) {
        mPending.erase(pending);
        return;
    }
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    if (!gcs) {
        return;
    }
    for (auto it = mClients.begin(); it != mClients.end(); ++it) {
        if ((*it)->mBehavior == behavior) {
            if ((*it)->mConnected) gcs->AgentDisappear((*it)->mId);
            // The erase invalidates the iterator, so the loop must end here.
            mClients.erase(it);
            return;
        }
    }
}

boost::shared_ptr<AgentAspect> TrainControl::ClientAgent(const GameControlServer& gcs,
                                                         const Client& client) {
    // An agent under the id of a client whose own connect failed belongs to someone else.
    if (!client.mConnected) return boost::shared_ptr<AgentAspect>();
    return gcs.GetAgentAspect(client.mId);
}

boost::shared_ptr<const TrainControl::Client> TrainControl::GetClient(int id) const {
    for (const auto& client : mClients) {
        if (client->mId == id) return client;
    }
    return boost::shared_ptr<const Client>();
}

void TrainControl::StartCycle() {
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    if (!gcs) {
        return;
    }
    mCyclesRun = true;
    for (const auto& client : mPending) Connect(*gcs, client);
    mPending.clear();
    for (const auto& client : mClients) {
        boost::shared_ptr<AgentAspect> agent = ClientAgent(*gcs, *client);
        if (!agent) {
            GetLog()->Error() << "(TrainControl) ERROR: StartCycle agent " << client->mId
                              << " not found" << std::endl;
            // One missing agent does not keep the remaining clients from having their commands
            // realised.
            continue;
        }
        agent->RealizeActions(gcs->Parse(client->mId, client->mCommand));
    }
}

void TrainControl::ActAgent() {
    // A think may unlink clients or link new ones: hold the client and go on from the set as it
    // then is; clients registered meanwhile first think after their first start step.
    const int lastId = mClientCount;
    for (auto it = mClients.begin(); it != mClients.end() && (*it)->mId <= lastId;) {
        const boost::shared_ptr<Client> client = *it;
        if (client->mBehavior) {
            client->mBehavior->Think(client->mPerception);
            client->mCommand = client->mBehavior->GetCommand();
        }
        // The search goes by id, so it works even if the think removed this client or its
        // neighbour: with clients 2, 3 and 4, a think of 2 that unlinks 3 continues at 4.
        it = mClients.upper_bound(client);
    }
}

void TrainControl::EndCycle() {
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    if (!gcs) {
        return;
    }
    if (!gcs->GetParser()) {
        GetLog()->Error() << "(TrainControl) ERROR: got no parser from "
                          << " the GameControlServer" << std::endl;
        return;
    }
    for (const auto& client : mClients) {
        boost::shared_ptr<AgentAspect> agent = ClientAgent(*gcs, *client);
        if (!agent) {
            GetLog()->Error() << "(TrainControl) ERROR: agent " << client->mId << " not found"
                              << std::endl;
            continue;
        }
        // A client skipped above, or a step that returns early, leaves the previous perception in
        // place for the next think.
        client->mPerception = agent->QueryPerceptors();
    }
}

void CLASS(TrainControl)::DefineClass() {
    AddBaseClass("oxygen/SimControlNode");
}

}  // namespace oxygen
