#ifndef KORVANTI_TRAIN_TRAINSERVER_H
#define KORVANTI_TRAIN_TRAINSERVER_H

#include <list>
#include <map>
#include <string>

#include "salt/matrix.h"
#include "salt/vector.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

namespace oxygen {
class Body;
class Joint;
class SimulationServer;
class Transform;
}  // namespace oxygen

class TrainSystem;

/**
 * The training server at "/sys/server/trainserver": places the robot of the active agent and the
 * ball in the local simulation's scene, saves and restores the robot's pose, hands out robot
 * parts by their id (TRobotPartId), holds the current training system and runs the episode
 * clock. Every lookup that finds nothing is logged and changes nothing.
 */
class TrainServer : public zeitgeist::Node {
public:
    /** What a placement of the ball or the robot came to. */
    enum class Placement {
        kDone,
        /** a value that is not finite, a place the physics cannot take, or one that would
            stretch a joint: nothing changed (logged) */
        kRefused,
        /** no ball or no robot to place: nothing changed (logged) */
        kNotFound
    };

    /** Episodes end at the first cycle whose simulation time exceeds this, in seconds. */
    static constexpr float kEpisodeLength = 1200.0f;
    /** The torso: the part that anchors the whole-robot operations. */
    static constexpr int kTorsoPart = 3;

    TrainServer();
    ~TrainServer() override;

    void OnLink() override;
    void OnUnlink() override;

    /** Fills the table of part ids to the names of the parts' transforms in the robot. */
    void SetupRobotPartMap();
    /** A non-empty id replaces the active agent id; an empty one is ignored. */
    void SetActiveId(const std::string& id);
    const std::string& GetActiveId() const { return mActiveId; }

    /** The part's transform in the active agent's robot, or null. */
    boost::shared_ptr<oxygen::Transform> GetRobotPartTransform(int id);
    /** The joint directly below the part's transform (hinge, universal, ...), or null. */
    boost::shared_ptr<oxygen::Joint> GetRobotPartJoint(int id);
    /** The body directly below the part's transform, or null. */
    boost::shared_ptr<oxygen::Body> GetRobotPartBody(int id);
    /** World position of the part's body, m; (0, 0, 0) without one. */
    salt::Vector3f GetRobotPartPos(int id);

    boost::shared_ptr<oxygen::Transform> GetBallTransform();
    boost::shared_ptr<oxygen::Body> GetBallBody();
    /** World position of the ball's body, m; (-1000, -1000, -1000) without one. */
    salt::Vector3f GetBallPos();
    /** Puts the ball at pos (world, m), at rest and awake, so that it falls from there. */
    Placement DropBall(const salt::Vector3f& pos);
    /** Wakes the ball and gives it the linear velocity vel (world, m/s). */
    Placement SetBallVel(const salt::Vector3f& vel);

    /** Puts the torso at pos (world, m) turned by angleDeg about the vertical, the other bodies
        kept in place relative to it, the whole robot at rest; kNotFound when the robot's bodies
        cannot be found. */
    Placement MoveAndRotateAgent(const salt::Vector3f& pos, float angleDeg);
    /** Saves the pose of every body of the robot; false (nothing saved) without bodies. */
    bool SaveRobotScene();
    /** Puts every saved body back at its saved pose, at rest; false without bodies. */
    bool RestoreRobotScene();

    /** Drops the current training system and creates the one of class name (none for an empty
        name); false when it cannot be created or initialised. */
    bool Init(const std::string& name);
    /** One step of the training system, or its reset once the episode time is over. */
    void Update();

    boost::shared_ptr<TrainSystem> GetTrainSystem() const { return mTrainSystem; }
    const std::map<int, std::string>& GetRobotPartNames() const { return mRobotPartNames; }

private:
    typedef std::list<boost::shared_ptr<oxygen::Body> > TBodyList;

    /** Every body of the active agent's robot, depth first below its agent aspect; false
        (logged with the operation's name) without aspect or bodies. */
    bool GetRobotBodies(const char* operation, TBodyList& bodies);
    /** False, with an error line naming the operation, when the values are not finite. */
    bool AcceptFinite(const char* operation, bool finite);
    /** False, with an error line naming the operation and the body, for a place farther than
        physics::kMaxCoordinate from the origin: a placement is taken whole or not at all, so
        that no part of a robot stays behind. */
    bool AcceptPlace(const char* operation, const oxygen::Body& body, const salt::Vector3f& pos);
    /** False, with an error line naming the operation and the joint, when a joint holds one of
        the bodies to be placed to a body that stays, or to the world: the placement would
        stretch it. */
    bool AcceptUntied(const char* operation, const TBodyList& bodies);
    /** The ball's body at its fixed path, or null (logged). */
    boost::shared_ptr<oxygen::Body> GetBallPhysics();
    void ResetTime();

    /** Agent whose robot the part operations address ("1": the agent's own robot). */
    std::string mActiveId;
    /** Part id to the name of the part's transform node; built when linked. */
    std::map<int, std::string> mRobotPartNames;
    /** Saved pose per body: rotation block, world position (m) in elements 12..14. */
    std::map<boost::shared_ptr<oxygen::Body>, salt::Matrix> mSavedScene;
    boost::shared_ptr<oxygen::SimulationServer> mSimulationServer;
    /** Current training system; the object tree owns its node. */
    boost::shared_ptr<TrainSystem> mTrainSystem;
};

DECLARE_CLASS(TrainServer);

#endif
