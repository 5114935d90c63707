/*
 * Finds the objects soccer code works with, starting from a leaf of the object tree: servers by
 * absolute path, the ball below the active scene's path, and parents, bodies and colliders by
 * walking up or down from the given node. Ball lookups go through the active scene, which in turn
 * comes from the scene server, and the results stay in file-level caches so that repeated calls
 * skip the path lookup. The bool functions hand their result out through a reference parameter,
 * and false means it must not be used. The rest moves an agent, measures its extent, mirrors
 * positions, names play modes and reads script variables.
 */
#include "plugin/soccerbase.h"

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/space.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/corecache.h"
#include "plugin/gamestateaspect.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

// For(base) yields a reference to the cached pointer, so assigning through it, or passing it on as
// an output parameter, fills the cache. An empty pointer means "not found yet" and makes the next
// call search again.
CoreCache<boost::shared_ptr<oxygen::SceneServer> > sSceneServer;
CoreCache<boost::shared_ptr<oxygen::GameControlServer> > sGameControl;
CoreCache<boost::shared_ptr<oxygen::GameControlServer> > sAgentStatesGameControl;
CoreCache<boost::shared_ptr<oxygen::Scene> > sBallScene;
CoreCache<boost::shared_ptr<Ball> > sBall;
CoreCache<boost::shared_ptr<oxygen::Scene> > sBallBodyScene;
CoreCache<boost::shared_ptr<oxygen::Body> > sBallBody;

/** The node at the active scene's path + relativePath, kept in cache (the scene in sceneCache). */
template <class T>
bool LookupInScene(const zeitgeist::Leaf& base, const std::string& relativePath,
                   CoreCache<boost::shared_ptr<oxygen::Scene> >& sceneCache,
                   CoreCache<boost::shared_ptr<T> >& cache, const char* notFoundText,
                   boost::shared_ptr<T>& out) {
    // Both are references into the caches: GetActiveScene writes the scene straight into its
    // cache, and the assignment to node below does the same for the node.
    boost::shared_ptr<oxygen::Scene>& scene = sceneCache.For(base);
    boost::shared_ptr<T>& node = cache.For(base);
    if (!scene && !SoccerBase::GetActiveScene(base, scene)) {
        base.GetLog()->Error() << "(SoccerBase) ERROR: " << base.GetName()
                               << ", could not get active scene.\n";
        return false;
    }
    // The two paths are joined without a separator, so the scene's full path has to end with one
    // for "Ball" to name a child of the scene. The search runs only while the cache is empty.
    if (!node) node = SoccerBase::Lookup<T>(base, scene->GetFullPath() + relativePath);
    if (!node) {
        base.GetLog()->Error() << "(SoccerBase) ERROR: " << base.GetName() << notFoundText;
        return false;
    }
    // The output is written only on success; after a failure the caller's pointer keeps its old
    // value.
    out = node;
    return true;
}

// Indexed directly by play mode number, so the order must match the play mode constants: entry 0
// is "BeforeKickOff", entry 3 "PlayOn", entry 16 "free_kick_right". A mode added or moved there
// needs the same change here.
const char* const kPlayModeNames[] = {
    "BeforeKickOff",  "KickOff_Left",     "KickOff_Right",     "PlayOn",         "KickIn_Left",
    "KickIn_Right",   "corner_kick_left", "corner_kick_right", "goal_kick_left", "goal_kick_right",
    "offside_left",   "offside_right",    "GameOver",          "Goal_Left",      "Goal_Right",
    "free_kick_left", "free_kick_right"};

}  // namespace

// Looks the server up afresh on each call and overwrites the output even on failure, leaving it
// null. GetActiveScene adds the caching.
bool SoccerBase::GetSceneServer(const zeitgeist::Leaf& base,
                                boost::shared_ptr<oxygen::SceneServer>& sceneServer) {
    sceneServer = Lookup<oxygen::SceneServer>(base, "/sys/server/scene");
    if (sceneServer) return true;
    base.GetLog()->Error() << "Error: (SoccerBase: " << base.GetName()
                           << ") scene server not found.\n";
    return false;
}

bool SoccerBase::GetActiveScene(const zeitgeist::Leaf& base,
                                boost::shared_ptr<oxygen::Scene>& activeScene) {
    boost::shared_ptr<oxygen::SceneServer>& server = sSceneServer.For(base);
    if (!server && !GetSceneServer(base, server)) {
        base.GetLog()->Error() << "(SoccerBase) ERROR: " << base.GetName()
                               << ", could not get SceneServer\n";
        return false;
    }
    // Only the server is cached here; the active scene is asked for on each call, so a change of
    // scene is seen. With no active scene the output is left null.
    activeScene = server->GetActiveScene();
    if (activeScene) return true;
    base.GetLog()->Error() << "ERROR: (SoccerBase: " << base.GetName()
                           << ", SceneServer reports no active scene\n";
    return false;
}

// Unlike GetSceneServer, this leaves the output untouched on failure, which GetAgentStates relies
// on when it passes its own cache entry.
bool SoccerBase::GetGameControlServer(const zeitgeist::Leaf& base,
                                      boost::shared_ptr<oxygen::GameControlServer>& gameControl) {
    boost::shared_ptr<oxygen::GameControlServer>& cached = sGameControl.For(base);
    if (!cached) cached = Lookup<oxygen::GameControlServer>(base, "/sys/server/gamecontrol");
    if (!cached) {
        base.GetLog()->Error() << "Error: (SoccerBase: " << base.GetName()
                               << " found no GameControlServer\n";
        return false;
    }
    gameControl = cached;
    return true;
}

bool SoccerBase::GetGameStateAspect(const zeitgeist::Leaf& base,
                                    boost::shared_ptr<GameStateAspect>& gameState) {
    gameState = Lookup<GameStateAspect>(base, "/sys/server/gamecontrol/GameStateAspect");
    if (gameState) return true;
    base.GetLog()->Error() << "Error: (SoccerBase: " << base.GetName()
                           << ") found no GameStateAspect\n";
    return false;
}

bool SoccerBase::GetBall(const zeitgeist::Leaf& base, boost::shared_ptr<Ball>& ball) {
    return LookupInScene(base, "Ball", sBallScene, sBall, ", found no ball node\n", ball);
}

bool SoccerBase::GetBallBody(const zeitgeist::Leaf& base, boost::shared_ptr<oxygen::Body>& body) {
    return LookupInScene(base, "Ball/physics", sBallBodyScene, sBallBody,
                         ", found no ball body node\n", body);
}

bool SoccerBase::GetTransformParent(const zeitgeist::Leaf& base,
                                    boost::shared_ptr<oxygen::Transform>& transformParent) {
    transformParent = base.FindParentSupportingClass<oxygen::Transform>();
    if (transformParent) return true;
    base.GetLog()->Error() << "Error: (SoccerBase: " << base.GetName()
                           << ") parent node is not derived from TransformNode\n";
    return false;
}

// Fails without logging, both for a null transform and when the child is missing or of another
// type, so a caller that wants a message must write it. With a null transform the output is not
// touched; otherwise a failure sets it to null.
bool SoccerBase::GetAgentState(const boost::shared_ptr<oxygen::Transform>& transform,
                               boost::shared_ptr<AgentState>& agentState) {
    if (!transform) return false;
    agentState = boost::dynamic_pointer_cast<AgentState>(transform->GetChild("AgentState", true));
    return static_cast<bool>(agentState);
}

// Appends to agentStates without emptying it, so a caller that reuses a list must clear it first.
// TI_NONE selects the agents of both sides. Finding no matching agent still returns true; false
// means only that the game control server is missing.
bool SoccerBase::GetAgentStates(const zeitgeist::Leaf& base, TAgentStateList& agentStates,
                                TTeamIndex team) {
    boost::shared_ptr<oxygen::GameControlServer>& gameControl = sAgentStatesGameControl.For(base);
    if (!gameControl) GetGameControlServer(base, gameControl);
    if (!gameControl) {
        base.GetLog()->Error() << "(SoccerBase) ERROR: can't get "
                               << "GameControlServer\n";
        return false;
    }
    std::list<boost::shared_ptr<oxygen::AgentAspect> > aspects;
    gameControl->GetAgentAspects(aspects);
    for (const auto& aspect : aspects) {
        // An aspect without an AgentState child is likewise passed over and does not fail the
        // call.
        if (!aspect) continue;
        boost::shared_ptr<AgentState> state =
            boost::dynamic_pointer_cast<AgentState>(aspect->GetChild("AgentState", true));
        if (state && (team == TI_NONE || team == state->GetTeamIndex())) {
            agentStates.push_back(state);
        }
    }
    return true;
}

// Shifts the whole agent so that agentTransform lands on position while its bodies keep their
// places relative to each other. A null transform fails without a log line.
bool SoccerBase::MoveAgent(const boost::shared_ptr<oxygen::Transform>& agentTransform,
                           const salt::Vector3f& position) {
    if (!agentTransform) return false;
    // Read once before any body moves, so that all offsets are measured from the same point.
    const salt::Vector3f agentPos = agentTransform->GetWorldTransform().Pos();
    // The search for bodies starts at the transform above agentTransform, so bodies beside it in
    // the tree move too, not just those below it.
    boost::shared_ptr<oxygen::Transform> aspect =
        agentTransform->FindParentSupportingClass<oxygen::Transform>();
    if (!aspect) {
        agentTransform->GetLog()->Error() << "(MoveAgent) ERROR: can't get parent node.\n";
        return false;
    }
    std::list<boost::shared_ptr<oxygen::Body> > bodies;
    aspect->ListChildrenSupportingClass<oxygen::Body>(bodies, true);
    if (bodies.empty()) {
        agentTransform->GetLog()->Error() << "(MoveAgent) ERROR: agent aspect doesn't have "
                                          << "children of type Body\n";
        return false;
    }
    for (const auto& body : bodies) {
        // With the agent at (1, 2, 0.5), a body at (1, 2.5, 0.5) and the target (3, 0, 0.5), the
        // offset (0, 0.5, 0) puts the body at (3, 0.5, 0.5). Orientation is not changed.
        body->SetPosition(position + (body->GetPosition() - agentPos));
        // Both velocities are cleared so that the agent does not carry its earlier motion on from
        // the new place.
        body->SetVelocity(salt::Vector3f(0, 0, 0));
        body->SetAngularVelocity(salt::Vector3f(0, 0, 0));
    }
    return true;
}

namespace {

/** The nearest space above base and the nodes of class T below it; logs when either is missing.
 */
template <class T>
bool ListAgentParts(const zeitgeist::Leaf& base, bool recursive,
                    std::list<boost::shared_ptr<T> >& parts) {
    boost::shared_ptr<oxygen::Space> space = base.FindParentSupportingClass<oxygen::Space>();
    if (!space) {
        base.GetLog()->Error() << "(GetAgentBoundingBox) ERROR: can't get parent node.\n";
        return false;
    }
    space->ListChildrenSupportingClass<T>(parts, recursive);
    if (parts.empty()) {
        base.GetLog()->Error() << "(GetAgentBoundingBox) ERROR: space object doesn't have any"
                               << " children of type BaseNode.\n";
        return false;
    }
    return true;
}

}  // namespace

// Merges the boxes of the space's direct children only. On failure the box comes back as
// constructed, with nothing encapsulated, and only the log tells the reason.
salt::AABB3 SoccerBase::GetAgentBoundingBox(const zeitgeist::Leaf& base) {
    salt::AABB3 box;
    std::list<boost::shared_ptr<oxygen::BaseNode> > parts;
    if (!ListAgentParts(base, false, parts)) return box;
    for (const auto& part : parts) box.Encapsulate(part->GetWorldBoundingBox());
    return box;
}

// Searches the whole subtree for colliders, unlike GetAgentBoundingBox, and drops z to get the
// footprint on the ground plane. Boxes spanning (0, 0) to (1, 1) and (2, -1) to (3, 0) give the
// rectangle (0, -1) to (3, 1).
salt::AABB2 SoccerBase::GetAgentBoundingRect(const zeitgeist::Leaf& base) {
    salt::AABB2 rect;
    std::list<boost::shared_ptr<oxygen::Collider> > colliders;
    if (!ListAgentParts(base, true, colliders)) return rect;
    for (const auto& collider : colliders) {
        const salt::AABB3& box = collider->GetWorldBoundingBox();
        rect.Encapsulate(salt::AABB2(salt::Vector2f(box.minVec.x(), box.minVec.y()),
                                     salt::Vector2f(box.maxVec.x(), box.maxVec.y())));
    }
    return rect;
}

// Negating both x and y is a half turn about the vertical axis, not a reflection, so left and
// right stay consistent for the team: (-3, 1, 0.4) becomes (3, -1, 0.4) for TI_RIGHT. Applying it
// twice restores the position.
salt::Vector3f SoccerBase::MirrorForTeam(const salt::Vector3f& position, TTeamIndex team) {
    if (team != TI_RIGHT) return position;
    return salt::Vector3f(-position.x(), -position.y(), position.z());
}

TTeamIndex SoccerBase::OpponentTeam(TTeamIndex team) {
    switch (team) {
        case TI_LEFT:
            return TI_RIGHT;
        case TI_RIGHT:
            return TI_LEFT;
        default:
            return TI_NONE;
    }
}

std::string SoccerBase::PlayModeName(int playMode) {
    // The bound keeps the index inside the name table; -1, for example, gives "unknown".
    if (playMode < 0 || playMode > PM_FREE_KICK_RIGHT) return "unknown";
    return kPlayModeNames[playMode];
}

// Prefixes the name with "Soccer.", so callers pass the bare variable name. A missing script
// server and a missing variable give the same message. The template is defined in this source
// file, so another value type needs its own GetSoccerVar overload here.
template <class T>
bool SoccerBase::ReadSoccerVar(const zeitgeist::Leaf& base, const std::string& name, T& value) {
    boost::shared_ptr<zeitgeist::ScriptServer> script = base.GetScript();
    if (script && script->GetVariable("Soccer." + name, value)) return true;
    base.GetLog()->Error() << "ERROR: (SoccerBase: " << base.GetName() << ") soccer variable '"
                           << name << "' not found\n";
    return false;
}

bool SoccerBase::GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name, float& value) {
    return ReadSoccerVar(base, name, value);
}

bool SoccerBase::GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name, bool& value) {
    return ReadSoccerVar(base, name, value);
}

bool SoccerBase::GetSoccerVar(const zeitgeist::Leaf& base, const std::string& name,
                              std::string& value) {
    return ReadSoccerVar(base, name, value);
}
