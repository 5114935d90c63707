/*
 * Places the active agent's robot and the ball in the simulation scene, saves and restores the
 * robot's pose, and steps the current training system. Scene nodes are looked up by path on each
 * call, so a change of the active id applies from the next robot operation on. Placements first
 * check their values, find their bodies and test the target places and joints, and only then write
 * to the physics, so a refusal leaves the scene as it was. The update runs or resets the training
 * system by the simulation clock. The script functions at the end check their arguments and pass
 * the work to the methods above them.
 */
#include "train/trainserver.h"

#include <cmath>
#include <vector>

#include "app/constants.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/joint.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "oxygen/transform.h"
#include "train/trainsystem.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

// Returned as the ball's position when there is no ball body; callers get no other sign of the
// failure than this value and the log.
const salt::Vector3f kNoBallPos(-1000.0f, -1000.0f, -1000.0f);
// Degrees to radians in double, as the heading of a placed robot is computed.
const double kDegToRad = 0.017453292519943295;

// Puts a body at a world position and rotation, at rest.
void PlaceAtRest(oxygen::Body& body, const salt::Vector3f& pos, const salt::Matrix& rotation) {
    // Both velocities are cleared along with the move, otherwise the body would carry its earlier
    // motion on from the new place.
    body.SetPosition(pos);
    body.SetVelocity(salt::Vector3f(0, 0, 0));
    body.SetAngularVelocity(salt::Vector3f(0, 0, 0));
    body.SetRotation(rotation);
}

}  // namespace

TrainServer::TrainServer() = default;
TrainServer::~TrainServer() = default;

void TrainServer::OnLink() {
    zeitgeist::Node::OnLink();
    // A missing simulation server is only logged here; Update and ResetTime test the pointer again
    // and do nothing without it.
    mSimulationServer = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
        GetCore()->Get(SERVER_PATH + "simulation"));
    if (!mSimulationServer) {
        GetLog()->Error() << "(TrainServer) ERROR: SimulationServer not found\n";
    }
    SetupRobotPartMap();
    // Linking sets the active agent back to the default, whatever id was set before.
    mActiveId = "1";
}

void TrainServer::OnUnlink() {
    zeitgeist::Node::OnUnlink();
    mTrainSystem.reset();
}

void TrainServer::SetupRobotPartMap() {
    // Ids 8 and 9 are the elbows, the parts moved by the third arm joints.
    static const char* const kNames[] = {
        "head",      "neck",   "body",   "lshoulder", "rshoulder", "lupperarm",
        "rupperarm", "lelbow", "relbow", "llowerarm", "rlowerarm", "lhip1",
        "rhip1",     "lhip2",  "rhip2",  "lthigh",    "rthigh",    "lshank",
        "rshank",    "lankle", "rankle", "lfoot",     "rfoot"};
    mRobotPartNames.clear();
    // Ids count from 1 while the array counts from 0, so id 3 is kNames[2], "body", which must
    // stay in step with kTorsoPart. Inserting or reordering a name shifts the ids of the parts
    // behind it.
    for (int id = 1; id <= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++id) {
        mRobotPartNames[id] = kNames[id - 1];
    }
}

// The id is not checked against the connected agents; a wrong one shows up only when a later part
// lookup finds no node.
void TrainServer::SetActiveId(const std::string& id) {
    if (!id.empty()) {
        mActiveId = id;
    }
}

// ---------------------------------------------------------------- robot parts

boost::shared_ptr<oxygen::Transform> TrainServer::GetRobotPartTransform(int id) {
    const auto name = mRobotPartNames.find(id);
    if (name == mRobotPartNames.end()) {
        GetLog()->Error() << "(TrainServer) unknown robot part!" << std::endl;
        return boost::shared_ptr<oxygen::Transform>();
    }
    // For active id "1" and part 1 the path ends in "AgentAspect1/spacenao/head". A node that is
    // absent or not a transform gives null without a log line here, so the callers write their
    // own.
    return boost::dynamic_pointer_cast<oxygen::Transform>(
        GetCore()->Get(SCENE_PATH + "AgentAspect" + mActiveId + "/spacenao/" + name->second));
}

boost::shared_ptr<oxygen::Joint> TrainServer::GetRobotPartJoint(int id) {
    const boost::shared_ptr<oxygen::Transform> transform = GetRobotPartTransform(id);
    if (!transform) {
        GetLog()->Error() << "(TrainServer) RobotPart Transform get failed!\n";
        return boost::shared_ptr<oxygen::Joint>();
    }
    const auto joint = transform->GetChildSupportingClass<oxygen::Joint>();
    if (!joint) {
        GetLog()->Error() << "(TrainServer) RobotPart Joint get failed!\n";
    }
    return joint;
}

boost::shared_ptr<oxygen::Body> TrainServer::GetRobotPartBody(int id) {
    const boost::shared_ptr<oxygen::Transform> transform = GetRobotPartTransform(id);
    if (!transform) {
        GetLog()->Error() << "(TrainServer) RobotPart " << id << " Transform get failed!\n";
        return boost::shared_ptr<oxygen::Body>();
    }
    const boost::shared_ptr<oxygen::Body> body = oxygen::Body::GetPlainChild(*transform);
    if (!body) {
        GetLog()->Error() << "(TrainServer) RobotPart " << id << " Body get failed!\n";
    }
    return body;
}

// The zero vector also is a valid position, so a caller that must know whether the part exists has
// to ask for its body, as MoveAndRotateAgent does.
salt::Vector3f TrainServer::GetRobotPartPos(int id) {
    const boost::shared_ptr<oxygen::Body> body = GetRobotPartBody(id);
    if (!body) {
        GetLog()->Error() << "(TrainServer) Body get failed!\n";
        return salt::Vector3f(0, 0, 0);
    }
    return body->GetPosition();
}

// ---------------------------------------------------------------- ball

boost::shared_ptr<oxygen::Transform> TrainServer::GetBallTransform() {
    const auto ball =
        boost::dynamic_pointer_cast<oxygen::Transform>(GetCore()->Get(SCENE_PATH + "Ball"));
    if (!ball) {
        GetLog()->Error() << "(TrainServer) Ball Transform get failed!\n";
    }
    return ball;
}

boost::shared_ptr<oxygen::Body> TrainServer::GetBallBody() {
    const boost::shared_ptr<oxygen::Transform> ball = GetBallTransform();
    if (!ball) {
        return boost::shared_ptr<oxygen::Body>();
    }
    const boost::shared_ptr<oxygen::Body> body = oxygen::Body::GetPlainChild(*ball);
    if (!body) {
        GetLog()->Error() << "(TrainServer) Ball Body get failed!\n";
    }
    return body;
}

salt::Vector3f TrainServer::GetBallPos() {
    const boost::shared_ptr<oxygen::Body> body = GetBallBody();
    return body ? body->GetPosition() : kNoBallPos;
}

boost::shared_ptr<oxygen::Body> TrainServer::GetBallPhysics() {
    // Takes the body by its fixed node name, where GetBallBody searches the ball's children for
    // it.
    const auto body =
        boost::dynamic_pointer_cast<oxygen::Body>(GetCore()->Get(SCENE_PATH + "Ball/physics"));
    if (!body) {
        GetLog()->Error() << "(TrainServer) Ball Body get failed!\n";
    }
    return body;
}

bool TrainServer::AcceptFinite(const char* operation, bool finite) {
    if (!finite) {
        GetLog()->Error() << "(TrainServer) " << operation << " ERROR: value is not finite.\n";
    }
    return finite;
}

// Bodies without an ODE body are left out of the test. The joint check answers with a text
// describing the problem, and an empty text means that the placement may go ahead.
bool TrainServer::AcceptUntied(const char* operation, const TBodyList& bodies) {
    std::vector<dBodyID> moved;
    for (const auto& body : bodies)
        if (body->GetODEBody()) moved.push_back(body->GetODEBody());
    const std::string problem = oxygen::Joint::StretchedBy(moved);
    if (problem.empty()) return true;
    GetLog()->Error() << "(TrainServer) " << operation << " ERROR: " << problem << ".\n";
    return false;
}

bool TrainServer::AcceptPlace(const char* operation, const oxygen::Body& body,
                              const salt::Vector3f& pos) {
    const double distance = oxygen::physics::ValueCheck::Length(pos);
    // A distance equal to the limit is accepted. A distance that is not a number fails this
    // comparison and is therefore refused.
    if (distance <= oxygen::physics::kMaxCoordinate) return true;
    GetLog()->Error() << "(TrainServer) " << operation << " ERROR: '" << body.GetFullPath()
                      << "' would be placed "
                      << oxygen::physics::ValueCheck::TextBeside(distance,
                                                                 oxygen::physics::kMaxCoordinate)
                      << " m from the origin, farther than " << oxygen::physics::kMaxCoordinate
                      << " m.\n";
    return false;
}

TrainServer::Placement TrainServer::DropBall(const salt::Vector3f& pos) {
    // The value is tested before the ball is looked up, so a position that is not finite gives
    // kRefused even when there is no ball.
    if (!AcceptFinite("DropBall", salt::IsFinite(pos))) return Placement::kRefused;
    const boost::shared_ptr<oxygen::Body> body = GetBallPhysics();
    if (!body) return Placement::kNotFound;
    if (!AcceptPlace("DropBall", *body, pos) || !AcceptUntied("DropBall", {body}))
        return Placement::kRefused;
    body->SetPosition(pos);
    body->SetVelocity(salt::Vector3f(0, 0, 0));
    body->SetAngularVelocity(salt::Vector3f(0, 0, 0));
    // A ball that lay still has been put to sleep and would hang where it was put.
    body->Enable();
    return Placement::kDone;
}

TrainServer::Placement TrainServer::SetBallVel(const salt::Vector3f& vel) {
    if (!AcceptFinite("SetBallVel", salt::IsFinite(vel))) return Placement::kRefused;
    const boost::shared_ptr<oxygen::Body> body = GetBallPhysics();
    if (!body) return Placement::kNotFound;
    // The ball is woken because ODE does not step a disabled body, so a new velocity alone would
    // not move it. No place or joint check is needed, as the ball stays where it is.
    body->Enable();
    body->SetVelocity(vel);
    return Placement::kDone;
}

// ---------------------------------------------------------------- whole robot

bool TrainServer::GetRobotBodies(const char* operation, TBodyList& bodies) {
    // The search starts from the torso, climbs to the nearest ancestor that is a transform and
    // collects the bodies below it. A robot without its torso part therefore counts as not found,
    // even if other parts exist.
    bodies.clear();
    const boost::shared_ptr<oxygen::Transform> torso = GetRobotPartTransform(kTorsoPart);
    const boost::shared_ptr<oxygen::Transform> agent =
        torso ? torso->FindParentSupportingClass<oxygen::Transform>()
              : boost::shared_ptr<oxygen::Transform>();
    if (!agent) {
        GetLog()->Error() << "(TrainServer) " << operation << " ERROR: can't get parent node.\n";
        return false;
    }
    agent->ListChildrenSupportingClass<oxygen::Body>(bodies, true);
    if (bodies.empty()) {
        GetLog()->Error() << "(TrainServer) " << operation << " ERROR: agent aspect "
                          << "doesn't have children of type Body\n";
        return false;
    }
    return true;
}

// Works in two passes over the same bodies: the first tests every target place, the second moves
// the bodies. Returning in the middle of a single pass would leave the robot torn between its old
// and its new place.
TrainServer::Placement TrainServer::MoveAndRotateAgent(const salt::Vector3f& pos, float angleDeg) {
    if (!AcceptFinite("MoveAndRotateAgent", salt::IsFinite(pos) && std::isfinite(angleDeg))) {
        return Placement::kRefused;
    }
    // Read once, before anything moves, as the pivot of the whole turn. Without a torso body this
    // would be the zero vector, but the torso test below returns before it is used.
    const salt::Vector3f centre = GetRobotPartPos(kTorsoPart);
    TBodyList bodies;
    if (!GetRobotBodies("MoveAndRotateAgent", bodies)) {
        return Placement::kNotFound;
    }
    const boost::shared_ptr<oxygen::Body> torso = GetRobotPartBody(kTorsoPart);
    if (!torso) {
        return Placement::kNotFound;
    }
    // The inverse of the torso's current rotation. Multiplied into the turn it cancels the torso's
    // lean as well as its old heading, so a robot lying on its side ends with its torso upright.
    salt::Matrix undo = torso->GetRotation();
    undo.InvertRotationMatrix();

    // The matrix is stored by columns, so elements 0 and 1 are the image of the x axis. For 90
    // degrees they become 0 and 1, and x turns into y; elements 4 and 5 become -1 and 0, and y
    // turns into -x. The z axis keeps its identity column.
    const float a = static_cast<float>(angleDeg * kDegToRad);
    salt::Matrix heading = salt::Matrix::GetIdentity();
    heading(0) = std::cos(a);
    heading(1) = std::sin(a);
    heading(4) = -std::sin(a);
    heading(5) = std::cos(a);

    // Turns the torso's rotation into the heading; every body turns with it about the torso.
    const salt::Matrix turn = heading * undo;
    // The offset from the torso is turned and then added to the new torso place. With the torso at
    // (1, 0, 0.4), a body at (1, 0.1, 0), a turn of 90 degrees about the vertical and pos (5, 5,
    // 0.4), the offset (0, 0.1, -0.4) becomes (-0.1, 0, -0.4) and the body goes to (4.9, 5, 0).
    const auto placeOf = [&](const oxygen::Body& body) {
        return turn.Rotate(body.GetPosition() - centre) + pos;
    };
    for (const auto& body : bodies) {
        if (!AcceptPlace("MoveAndRotateAgent", *body, placeOf(*body))) return Placement::kRefused;
    }
    if (!AcceptUntied("MoveAndRotateAgent", bodies)) return Placement::kRefused;
    // Each place is computed from the body's current position, so it must be asked for before that
    // body is moved and not again afterwards. The order of the bodies does not matter, because the
    // pivot and the turn are fixed values.
    for (const auto& body : bodies) {
        PlaceAtRest(*body, placeOf(*body), turn * body->GetRotation());
    }
    return Placement::kDone;
}

bool TrainServer::SaveRobotScene() {
    // The old poses go first, so a save that fails leaves nothing to restore rather than an
    // outdated pose.
    mSavedScene.clear();
    TBodyList bodies;
    if (!GetRobotBodies("SaveRobotScene", bodies)) {
        return false;
    }
    for (const auto& body : bodies) {
        // Poses are keyed by the body object, not by part name or agent id. They fit only the same
        // bodies again: after a switch to another agent its bodies have no entry here.
        salt::Matrix& entry = mSavedScene[body];
        entry = body->GetRotation();
        // The position must be set after the rotation is assigned, since the assignment overwrites
        // the whole matrix, elements 12 to 14 included.
        entry.SetPos(body->GetPosition());
    }
    return true;
}

bool TrainServer::RestoreRobotScene() {
    TBodyList bodies;
    if (!GetRobotBodies("RestoreRobotScene", bodies)) {
        return false;
    }
    // The saved places are tested before any body moves, so a refusal leaves the robot in its
    // present pose. Bodies without a saved pose are passed over here and reported in the second
    // loop.
    for (const auto& body : bodies) {
        const auto saved = mSavedScene.find(body);
        if (saved != mSavedScene.end() &&
            !AcceptPlace("RestoreRobotScene", *body, saved->second.Pos()))
            return false;
    }
    if (!AcceptUntied("RestoreRobotScene", bodies)) return false;
    for (const auto& body : bodies) {
        const auto saved = mSavedScene.find(body);
        if (saved == mSavedScene.end()) {
            GetLog()->Error() << "(TrainServer) RestoreRobotScene: unknown robot part!"
                              << std::endl;
            // A body that was not saved stays where it is and does not turn the result into false.
            continue;
        }
        PlaceAtRest(*body, saved->second.Pos(), saved->second);
    }
    return true;
}

// ---------------------------------------------------------------- training systems

bool TrainServer::Init(const std::string& name) {
    GetLog()->Normal() << "(TrainServer) Init " << name << "\n";
    // The old system is let go before the new one is tried, so a failed call leaves no training
    // system at all and Update then does nothing. An empty name is the way to switch training off,
    // and counts as success.
    mTrainSystem.reset();
    if (name.empty()) {
        return true;
    }
    // The class name is also the node's name below the training server. The cast gives null for a
    // class that exists but is not a training system, and this is reported like a failed creation.
    mTrainSystem = boost::dynamic_pointer_cast<TrainSystem>(
        GetCore()->CreateNode(name, SERVER_PATH + "trainserver/" + name));
    if (!mTrainSystem) {
        GetLog()->Error() << "(TrainServer) ERROR: unable to create " << name << "\n";
        return false;
    }
    if (!mTrainSystem->Init()) {
        GetLog()->Error() << "(TrainServer) ERROR: unable to initialize " << name << "\n";
        // A training system that could not set itself up is not stepped on a broken state.
        mTrainSystem.reset();
        return false;
    }
    return true;
}

void TrainServer::Update() {
    if (!mTrainSystem || !mSimulationServer) {
        return;
    }
    // The comparison is strict: at exactly 1200 seconds the system still gets a normal step. A
    // cycle either resets or steps the system, never both.
    if (mSimulationServer->GetTime() > kEpisodeLength) {
        // The clock is set back before the system resets, so its Reset already runs in the new
        // episode's time.
        ResetTime();
        mTrainSystem->Reset();
    } else {
        mTrainSystem->Update();
    }
}

void TrainServer::ResetTime() {
    if (!mSimulationServer) {
        return;
    }
    mSimulationServer->ResetTime();
    // The control nodes' times are reset together with the clock, so that they do not stay at
    // values from the finished episode.
    mSimulationServer->ResetControlNodeTimes();
}

// ---------------------------------------------------------------- script functions

FUNCTION(TrainServer, init) {
    std::string name;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), name)) {
        return false;
    }
    return obj->Init(name);
}

FUNCTION(TrainServer, setActiveId) {
    std::string id;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), id)) {
        return false;
    }
    // An empty id is ignored by the setter, yet the script call still reports success.
    obj->SetActiveId(id);
    return true;
}

FUNCTION(TrainServer, getActiveId) {
    return obj->GetActiveId();
}

FUNCTION(TrainServer, moveAndRotateAgent) {
    salt::Vector3f pos;
    float angle = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // The position takes up three of the four parameters and moves the iterator on to the fourth,
    // the angle in degrees. Places too far out and joints that would be stretched fail the call
    // too, as they also come back as kRefused.
    if (in.GetSize() != 4 || !in.AdvanceValue(it, pos) || !in.GetValue(it, angle)) {
        return false;
    }
    // Values that are not finite fail the call; a missing robot is only logged.
    return obj->MoveAndRotateAgent(pos, angle) != TrainServer::Placement::kRefused;
}

FUNCTION(TrainServer, dropBall) {
    salt::Vector3f pos;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, pos)) {
        return false;
    }
    // A position that is not finite fails the call; a missing ball is only logged.
    return obj->DropBall(pos) != TrainServer::Placement::kRefused;
}

FUNCTION(TrainServer, setBallVel) {
    salt::Vector3f vel;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, vel)) {
        return false;
    }
    // A velocity that is not finite fails the call; a missing ball is only logged.
    return obj->SetBallVel(vel) != TrainServer::Placement::kRefused;
}

FUNCTION(TrainServer, saveRobotScene) {
    return obj->SaveRobotScene();
}

FUNCTION(TrainServer, restoreRobotScene) {
    return obj->RestoreRobotScene();
}

FUNCTION(TrainServer, getBallPos) {
    int i = -1;
    // Only the three components exist: any other index is refused like a bad argument.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), i) || i < 0 || i > 2) {
        return false;
    }
    // A call returns a single component, so a script needs three calls for the whole position;
    // index 2 gives the height. Without a ball each index gives -1000.
    const salt::Vector3f pos = obj->GetBallPos();
    return pos[i];
}

void CLASS(TrainServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    // A script function can be called only once it is registered here, so a new FUNCTION above
    // needs its own line.
    DEFINE_FUNCTION(TrainServer, init);
    DEFINE_FUNCTION(TrainServer, setActiveId);
    DEFINE_FUNCTION(TrainServer, getActiveId);
    DEFINE_FUNCTION(TrainServer, moveAndRotateAgent);
    DEFINE_FUNCTION(TrainServer, dropBall);
    DEFINE_FUNCTION(TrainServer, setBallVel);
    DEFINE_FUNCTION(TrainServer, saveRobotScene);
    DEFINE_FUNCTION(TrainServer, restoreRobotScene);
    DEFINE_FUNCTION(TrainServer, getBallPos);
}
