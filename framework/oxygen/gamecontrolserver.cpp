#include "oxygen/gamecontrolserver.h"

#include "oxygen/agentaspect.h"
#include "oxygen/effector.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
const char* const kAspectDirectory = "/usr/scene/AgentAspect";
}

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

bool GameControlServer::AgentConnect(int id) {
    if (mAgents.count(id) != 0) {
        GetLog()->Error() << "(GameControlServer) ERROR: agent " << id << " is already connected\n";
        return false;
    }
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<AgentAspect> aspect = boost::dynamic_pointer_cast<AgentAspect>(
        core ? core->CreateNode("oxygen/AgentAspect", kAspectDirectory + std::to_string(id))
             : nullptr);
    if (!aspect) {
        GetLog()->Error() << "(GameControlServer) ERROR: cannot create the aspect of agent " << id
                          << "\n";
        return false;
    }
    mAgents[id] = aspect;
    return true;
}

bool GameControlServer::AgentDisappear(int id) {
    auto it = mAgents.find(id);
    if (it == mAgents.end()) return false;
    boost::shared_ptr<AgentAspect> aspect = it->second;
    mAgents.erase(it);
    aspect->UnlinkChildren();
    aspect->Unlink();
    return true;
}

boost::shared_ptr<AgentAspect> GameControlServer::GetAgentAspect(int id) const {
    auto it = mAgents.find(id);
    return it == mAgents.end() ? boost::shared_ptr<AgentAspect>() : it->second;
}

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
    AgentAspect::TEffectorList effectors;
    aspect->ListEffectors(effectors);
    for (const Predicate& predicate : *predicates) {
        boost::shared_ptr<Effector> effector = AgentAspect::FindEffector(effectors, predicate.name);
        if (!effector) {
            GetLog()->Debug() << "(GameControlServer) agent " << id << " has no effector for '"
                              << predicate.name << "'\n";
            continue;
        }
        boost::shared_ptr<ActionObject> action = effector->GetActionObject(predicate);
        if (action) actions->push_back(action);
    }
    return actions;
}

FUNCTION(GameControlServer, initParser) {
    std::string className;
    return in.GetSize() == 1 && in.GetValue(in.begin(), className) && obj->InitParser(className);
}

void CLASS(GameControlServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(GameControlServer, initParser);
}

}  // namespace oxygen
