#ifndef KORVANTI_PLUGIN_SOCCERBASE_H
#define KORVANTI_PLUGIN_SOCCERBASE_H

#include <list>
#include <string>

#include "agent/worldmodelids.h"
#include "salt/aabb.h"
#include "salt/vector.h"
#include "zeitgeist/core.h"
#include "zeitgeist/leaf.h"

namespace oxygen {
class SceneServer;
class Scene;
class GameControlServer;
class Transform;
class Body;
}  // namespace oxygen

class AgentState;
class Ball;
class GameStateAspect;

/**
 * The lookups and helpers that the soccer classes of the local simulation share. Most take the
 * calling node, whose core, log and script server they use and whose name they write into their
 * error lines (all on the error stream). A lookup that finds nothing logs, returns false and
 * leaves its output empty; none dereferences a missing node.
 *
 * The game control server, the ball and the ball body are looked up once and kept for the rest
 * of the process (per core: a node of one core is never handed to the caller of another).
 */
class SoccerBase {
public:
    typedef std::list<boost::shared_ptr<AgentState> > TAgentStateList;

    SoccerBase() = delete;

    /** The node at path as a T, or empty (also for a node outside a core); logs nothing. */
    template <class T>
    static boost::shared_ptr<T> Lookup(const zeitgeist::Leaf& base, const std::string& path) {
        boost::shared_ptr<zeitgeist::Core> core = base.GetCore();
        if (!core) return boost::shared_ptr<T>();
        return boost::dynamic_pointer_cast<T>(core->Get(path));
    }

    static bool GetSceneServer(const zeitgeist::Leaf& base,
                               boost::shared_ptr<oxygen::SceneServer>& sceneServer);
    static bool GetActiveScene(const zeitgeist::Leaf& base,
                               boost::shared_ptr<oxygen::Scene>& activeScene);
    static bool GetGameControlServer(const zeitgeist::Leaf& base,
                                     boost::shared_ptr<oxygen::GameControlServer>& gameControl);
    static bool GetGameStateAspect(const zeitgeist::Leaf& base,
                                   boost::shared_ptr<GameStateAspect>& gameState);
    /** The node "Ball" of the active scene. */
    static bool GetBall(const zeitgeist::Leaf& base, boost::shared_ptr<Ball>& ball);
    /** The node "Ball/physics" of the active scene. */
    static bool GetBallBody(const zeitgeist::Leaf& base, boost::shared_ptr<oxygen::Body>& body);
    /** The nearest transform above base. */
    static bool GetTransformParent(const zeitgeist::Leaf& base,
                                   boost::shared_ptr<oxygen::Transform>& transformParent);

    /** The node named "AgentState" at any depth below the agent's transform. */
    static bool GetAgentState(const boost::shared_ptr<oxygen::Transform>& transform,
                              boost::shared_ptr<AgentState>& agentState);
    /** Appends the state of every agent of the game control server of that team (TI_NONE:
        all); false only without a game control server. */
    static bool GetAgentStates(const zeitgeist::Leaf& base, TAgentStateList& agentStates,
                               TTeamIndex team = TI_NONE);
    /** Shifts every body of the agent by one offset, so that the transform lands on position,
        and stops them. */
    static bool MoveAgent(const boost::shared_ptr<oxygen::Transform>& agentTransform,
                          const salt::Vector3f& position);
    /** The world box of the agent that holds base (its space's direct children); empty when
        base is in no space. */
    static salt::AABB3 GetAgentBoundingBox(const zeitgeist::Leaf& base);
    /** The field-plane rectangle of every collider of that agent. */
    static salt::AABB2 GetAgentBoundingRect(const zeitgeist::Leaf& base);

    /** The position as seen from the team's side: (-x, -y, z) for TI_RIGHT. */
    static salt::Vector3f MirrorForTeam(const salt::Vector3f& position, TTeamIndex team);
    static TTeamIndex OpponentTeam(TTeamIndex team);
    /** The play mode's name, "unknown" outside 0..16. */
    static std::string PlayModeName(int playMode);

    /** Reads "Soccer." + name into value; a missing variable keeps value and is logged. */
    static bool GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name, float& value);
    static bool GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name, bool& value);
    static bool GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name,
                             std::string& value);

private:
    template <class T>
    static bool ReadSoccerVar(const zeitgeist::Leaf& base, const std::string& name, T& value);
};

#endif
