#ifndef OXYGEN_GAMECONTROLSERVER_H
#define OXYGEN_GAMECONTROLSERVER_H

#include <list>
#include <map>
#include <string>

#include "oxygen/actionobject.h"
#include "oxygen/baseparser.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"
#include "zeitgeist/structurecache.h"

namespace oxygen {

class AgentAspect;
class ControlAspect;

/**
 * The game control server ("/sys/server/gamecontrol"): knows the in-process agents by number
 * (their aspects live at "/usr/scene/AgentAspect<id>"), turns their command texts into actions
 * with its parser, which a script chooses by class name, and updates its control aspects (its
 * ControlAspect children, the rules of the simulated game) once per simulation step.
 */
class GameControlServer : public zeitgeist::Node {
public:
    GameControlServer() : zeitgeist::Node("gamecontrol") {}

    /** Creates the parser by class name; false (logged) when the class yields no BaseParser,
        and the previous parser stays. */
    bool InitParser(const std::string& className);
    boost::shared_ptr<BaseParser> GetParser() const { return mParser; }

    /** Creates the agent aspect of a new agent, "AgentAspect<id>" directly under the active
        scene ("/usr/scene/"); false (logged) when the id is taken or the aspect cannot be
        made. */
    bool AgentConnect(int id);
    /** Removes the agent's aspect from the tree; false when the id is unknown. */
    bool AgentDisappear(int id);
    boost::shared_ptr<AgentAspect> GetAgentAspect(int id) const;
    /** The number of connected agents. */
    int GetAgentCount() const { return static_cast<int>(mAgents.size()); }
    /** The aspects of the connected agents, by ascending id. */
    void GetAgentAspects(std::list<boost::shared_ptr<AgentAspect> >& out) const;
    void GetAgentAspectList(std::list<boost::shared_ptr<AgentAspect> >& out) const {
        GetAgentAspects(out);
    }

    /** The actions of a command text for an agent: each predicate goes to the effector of the
        agent that takes it; a predicate without an effector is skipped. Never null; empty
        (logged) without agent or parser. */
    boost::shared_ptr<ActionObject::TList> Parse(int id, const std::string& text) const;

    /** Creates a control aspect by class name as the child of that name; false (logged) when
        the class yields no ControlAspect. */
    bool InitControlAspect(const std::string& className);
    /** The per-step update of every control aspect, in child order. */
    void Update(float deltaTime);

    /** Asks the simulation server ("/sys/server/simulation") to end the run after this cycle;
        false without one. */
    bool RequestQuit();

    void OnUnlink() override;

private:
    /** The path of the active scene, ending with "/"; "/usr/scene/" without scene server. */
    std::string SceneDirectory() const;

    boost::shared_ptr<BaseParser> mParser;
    std::map<int, boost::shared_ptr<AgentAspect> > mAgents;
    // The control aspects, gathered once per shape of the tree for the per-step update.
    zeitgeist::ChildListCache<ControlAspect> mControlAspects;
};

DECLARE_CLASS(GameControlServer)

}  // namespace oxygen

#endif
