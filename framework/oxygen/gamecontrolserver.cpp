/*
 * Keeps the connected agents by id, turns their command text into actions and updates the game
 * rules once per step. AgentConnect creates an aspect in the scene, Parse uses that aspect's
 * effectors to build actions, and AgentDisappear takes the aspect out again. InitParser has to
 * succeed before Parse can return any action. Parse only builds the actions; carrying them out is
 * left to AgentAspect::RealizeActions. Failures are mostly logged and returned as false or an
 * empty list.
 */
#include "oxygen/gamecontrolserver.h"

#include "oxygen/agentaspect.h"
#include "oxygen/controlaspect.h"
#include "oxygen/effector.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
// Ends in a slash because AgentConnect appends the node name directly: agent 7 becomes
// /usr/scene/AgentAspect7.
const char* const kSceneDirectory = "/usr/scene/";
}

// The new parser is stored only once it is known to be a BaseParser, so a failed call leaves the
// previous one in use.
bool GameControlServer::InitParser(const std::string& className) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<BaseParser> parser =
        boost::dynamic_pointer_cast<BaseParser>(core ? core->New(className) : nullptr);
    if (!parser) {
        GetLog()->Error() << "(GameControlServer) ERROR: cannot create parser '" << className
                          << "'\n";
        return false;
    }
    mParser = parser;
    return true;
}

// Asks for the active scene at each call, so agents that connect after a scene change go below the
// new one. Without a scene server or an active scene the fixed directory is used.
std::string GameControlServer::SceneDirectory() const {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<SceneServer> server =
        boost::dynamic_pointer_cast<SceneServer>(core ? core->Get("/sys/server/scene") : nullptr);
    boost::shared_ptr<Scene> scene = server ? server->GetActiveScene() : boost::shared_ptr<Scene>();
    return scene ? scene->GetFullPath() : std::string(kSceneDirectory);
}

bool GameControlServer::AgentConnect(int id) {
    if (mAgents.count(id) != 0) {
        GetLog()->Error() << "(GameControlServer) ERROR: agent " << id << " is already connected\n";
        return false;
    }
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<AgentAspect> aspect = boost::dynamic_pointer_cast<AgentAspect>(
        core ? core->CreateNode("oxygen/AgentAspect",
                                SceneDirectory() + "AgentAspect" + std::to_string(id))
             : nullptr);
    if (!aspect) {
        GetLog()->Error() << "(GameControlServer) ERROR: cannot create the aspect of agent " << id
                          << "\n";
        return false;
    }
    // Recorded only after the node exists, so a failed connect leaves the id free for another try.
    mAgents[id] = aspect;
    return true;
}

bool GameControlServer::AgentDisappear(int id) {
    auto it = mAgents.find(id);
    if (it == mAgents.end()) return false;
    // This reference keeps the aspect alive for the unlinking below, once the map has dropped its
    // own.
    boost::shared_ptr<AgentAspect> aspect = it->second;
    mAgents.erase(it);
    // The effectors and perceptors are detached while the aspect is still in the tree; the aspect
    // itself follows.
    aspect->UnlinkChildren();
    aspect->Unlink();
    return true;
}

boost::shared_ptr<AgentAspect> GameControlServer::GetAgentAspect(int id) const {
    auto it = mAgents.find(id);
    return it == mAgents.end() ? boost::shared_ptr<AgentAspect>() : it->second;
}

// Appends to out without clearing it, so entries the caller already has stay in front.
void GameControlServer::GetAgentAspects(std::list<boost::shared_ptr<AgentAspect> >& out) const {
    for (const auto& agent : mAgents) out.push_back(agent.second);
}

bool GameControlServer::InitControlAspect(const std::string& className) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    // A null core gives a null aspect, so the check below stops before core is used for the
    // install.
    boost::shared_ptr<ControlAspect> aspect =
        boost::dynamic_pointer_cast<ControlAspect>(core ? core->New(className) : nullptr);
    // Named after its class itself, so that it is a direct child whatever path named the class.
    if (!aspect || !core->Install(aspect, GetFullPath() + aspect->GetClass()->GetName())) {
        GetLog()->Error() << "(GameControlServer) ERROR: cannot create control aspect '"
                          << className << "'\n";
        return false;
    }
    return true;
}

void GameControlServer::Update(float deltaTime) {
    const auto aspects = mControlAspects.Get(*this, false);
    for (const auto& aspect : *aspects) aspect->Update(deltaTime);
}

void GameControlServer::OnUnlink() {
    // The base class step runs first, then the cached list of control aspects is dropped.
    zeitgeist::Node::OnUnlink();
    mControlAspects.Clear();
}

bool GameControlServer::RequestQuit() {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<SimulationServer> sim = boost::dynamic_pointer_cast<SimulationServer>(
        core ? core->Get("/sys/server/simulation") : nullptr);
    // False means that there was no simulation server to ask; true means only that Quit was called
    // on it.
    if (!sim) return false;
    sim->Quit();
    return true;
}

// The result is never null: an unknown agent, a missing parser or a null predicate list gives an
// empty list. Actions keep the order of their predicates in the text.
boost::shared_ptr<ActionObject::TList> GameControlServer::Parse(int id,
                                                                const std::string& text) const {
    boost::shared_ptr<ActionObject::TList> actions(new ActionObject::TList());
    boost::shared_ptr<AgentAspect> aspect = GetAgentAspect(id);
    if (!aspect) {
        GetLog()->Error() << "(GameControlServer) ERROR: no agent " << id << "\n";
        return actions;
    }
    if (!mParser) {
        GetLog()->Error() << "(GameControlServer) ERROR: no parser\n";
        return actions;
    }
    boost::shared_ptr<PredicateList> predicates = mParser->Parse(text);
    if (!predicates) return actions;
    // Indexed once for the whole command, so all its predicates are matched against the same
    // effectors.
    const EffectorIndex& effectors = aspect->IndexEffectors();
    for (const Predicate& predicate : *predicates) {
        boost::shared_ptr<Effector> effector = effectors.Find(predicate.name);
        if (!effector) {
            // Logged as debug output rather than an error, and the rest of the command is still
            // processed.
            GetLog()->Debug() << "(GameControlServer) agent " << id << " has no effector for '"
                              << predicate.name << "'\n";
            continue;
        }
        boost::shared_ptr<ActionObject> action = effector->GetActionObject(predicate);
        // A null action means that the parameters did not fit the effector; that predicate is
        // dropped without a log entry here.
        if (action) actions->push_back(action);
    }
    return actions;
}

FUNCTION(GameControlServer, initParser) {
    std::string className;
    // Exactly one parameter is accepted, and InitParser runs only if its value could be read as
    // text.
    return in.GetSize() == 1 && in.GetValue(in.begin(), className) && obj->InitParser(className);
}

FUNCTION(GameControlServer, initControlAspect) {
    std::string className;
    return in.GetSize() == 1 && in.GetValue(in.begin(), className) &&
           obj->InitControlAspect(className);
}

void CLASS(GameControlServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(GameControlServer, initParser);
    DEFINE_FUNCTION(GameControlServer, initControlAspect);
}

}  // namespace oxygen
