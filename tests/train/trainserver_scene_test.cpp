// The training server's scene operations on a robot and a ball in the local physics.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <boost/make_shared.hpp>
#include <limits>
#include <list>
#include <vector>

#include "app/constants.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/joint.h"
#include "support/expectnear.h"
#include "support/logcapture.h"
#include "support/scriptcall.h"
#include "support/testrobot.h"
#include "train/trainserver.h"

using korvanti_test::ExpectNear;
using salt::Vector3f;
using Placement = TrainServer::Placement;

namespace {

// How near a placed part, ball or velocity must come to the one asked for.
const float kTolerance = 1e-5f;

// Compares the first twelve of the sixteen elements, which hold the rotation; the last four hold
// the translation and are left out.
void ExpectMatrixNear(const salt::Matrix& actual, const salt::Matrix& expected) {
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(actual(i), expected(i), kTolerance) << "element " << i;
}

// Poses() fills this by position, so the order of the members must match its initializer: place,
// velocity, spin, rotation.
struct Pose {
    Vector3f pos, vel, spin;
    salt::Matrix rotation;
};

// Builds a scene with a training server, a robot of 23 parts and a ball, without a simulation
// server. The tests call the server directly or by function name as scripts do, then compare
// snapshots from Poses() taken before and after. Disturb() gives the robot a pose and motion that
// differ from the built ones, so that a missing change or a missing stop shows.
class TrainServerSceneTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Announced before the server is created, because creating it without a simulation server
        // logs this error.
        ExpectErrorLine("(TrainServer) ERROR: SimulationServer not found");
        // The class has to be registered before CreateNode can find it by its name.
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(TrainServer)()),
                                   TEAM_PREFIX + "/");
        mServer = boost::dynamic_pointer_cast<TrainServer>(
            mCore->CreateNode(TEAM_PREFIX + "/TrainServer", SERVER_PATH + "trainserver"));
        // The robot below is built from the server's own part names, so nothing can go on without
        // the server.
        ASSERT_TRUE(mServer);
        korvanti_test::MakeScene(*mCore);
        // With the names taken from the server, the ids it looks up and the nodes in the scene
        // agree.
        korvanti_test::BuildRobot(*mCore, "1", mServer->GetRobotPartNames());
        mBall = korvanti_test::AddPart(*mCore, SCENE_PATH + "Ball", Vector3f(1, 2, 0.04f));
    }

    // Gives an empty list when there is no such aspect. It looks at robot 1, whatever id is active
    // in the server.
    std::list<boost::shared_ptr<oxygen::Body> > Bodies() {
        std::list<boost::shared_ptr<oxygen::Body> > bodies;
        auto aspect =
            boost::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get(SCENE_PATH + "AgentAspect1"));
        if (aspect) aspect->ListChildrenSupportingClass<oxygen::Body>(bodies);
        return bodies;
    }

    // Copies the values, so a snapshot stays as it was when the bodies move on. Two snapshots can
    // be compared by index as long as no body is added or removed between them.
    std::vector<Pose> Poses() {
        std::vector<Pose> poses;
        for (const auto& body : Bodies()) {
            poses.push_back({body->GetPosition(), body->GetVelocity(), body->GetAngularVelocity(),
                             body->GetRotation()});
        }
        return poses;
    }

    // Moves, turns and pushes every body of the robot.
    void Disturb() {
        salt::Matrix turn;
        // 0.3 is in radians, about 17 degrees.
        turn.RotationY(0.3f);
        for (const auto& body : Bodies()) {
            body->SetPosition(body->GetPosition() + Vector3f(0.5f, -0.2f, 0.1f));
            // Multiplied from the left, the turn is about the world's y axis. It tilts each body,
            // so the torso no longer stands upright.
            body->SetRotation(turn * body->GetRotation());
            body->SetVelocity(Vector3f(1, 2, 3));
            body->SetAngularVelocity(Vector3f(-1, 0, 4));
        }
    }

    template <class... T>
    static zeitgeist::ParameterList Args(const T&... values) {
        // The values are appended in the order given, each with its own type; without values the
        // list stays empty.
        zeitgeist::ParameterList in;
        (in.AddValue(values), ...);
        return in;
    }
    // The values, then a nested list: a value no number can be read from.
    template <class... T>
    static zeitgeist::ParameterList ArgsAndList(const T&... values) {
        // Makes it possible to pass the right number of arguments with the last one unreadable,
        // which a check of the count alone would let through.
        zeitgeist::ParameterList in = Args(values...);
        in.AddList().AddValue(1.0f);
        return in;
    }

    // Goes through the class's function table, as a script call does, so the reading of the
    // arguments is tested too. The return value tells whether the call worked; the function's own
    // answer is in out.
    bool Call(const std::string& function, const zeitgeist::ParameterList& in,
              zeitgeist::GCValue& out) {
        return mServer->GetClass()->Invoke(mServer.get(), function, in, out);
    }

    bool CallResult(const std::string& function, const zeitgeist::ParameterList& in) {
        // Gives the function's own boolean answer, for the functions that return one.
        return korvanti_test::CallBool(*mServer, function, in);
    }

    boost::shared_ptr<TrainServer> mServer;
    boost::shared_ptr<oxygen::Body> mBall;
};

// The active id picks the AgentAspect in which parts are looked up, so the same part id leads to
// another robot once the active id changes.
TEST_F(TrainServerSceneTest, PartsAreFoundByIdBelowTheActiveAgent) {
    EXPECT_EQ(mServer->GetRobotPartTransform(3)->GetFullPath(),
              SCENE_PATH + "AgentAspect1/spacenao/body/");
    // The third arm joints move the elbows.
    EXPECT_EQ(mServer->GetRobotPartTransform(8)->GetName(), "lelbow");
    EXPECT_EQ(mServer->GetRobotPartTransform(9)->GetName(), "relbow");
    EXPECT_TRUE(boost::dynamic_pointer_cast<oxygen::HingeJoint>(mServer->GetRobotPartJoint(8)));
    ExpectNear(mServer->GetRobotPartPos(9), Vector3f(0.9f, 0, 1), kTolerance);

    // The second robot has just the one part that is looked up in it.
    korvanti_test::BuildRobot(*mCore, "2", {{3, "body"}});
    EXPECT_TRUE(CallResult("setActiveId", Args(std::string("2"))));
    EXPECT_EQ(mServer->GetRobotPartTransform(3)->GetFullPath(),
              SCENE_PATH + "AgentAspect2/spacenao/body/");
    EXPECT_TRUE(CallResult("setActiveId", Args(std::string(""))));
    EXPECT_EQ(mServer->GetActiveId(), "2");
}

TEST_F(TrainServerSceneTest, LookupsThatFindNothingAreReportedAndGiveNothing) {
    ExpectErrorLine("(TrainServer)");
    // 0 and 24 are the nearest ids outside the valid 1 to 23.
    EXPECT_FALSE(mServer->GetRobotPartTransform(0));
    EXPECT_FALSE(mServer->GetRobotPartTransform(24));
    mErrors->Clear();
    // The failure passes through three levels: the id is unknown, so there is no transform, so
    // there is no body. Each adds its line, and the caller gets the zero vector.
    ExpectNear(mServer->GetRobotPartPos(24), Vector3f(0, 0, 0), kTolerance);
    // Pending log lines have to be written out before the captured ones are compared.
    mCore->GetLogServer()->Flush();
    EXPECT_EQ(mErrors->Lines(),
              (std::vector<std::string>{"(TrainServer) unknown robot part!",
                                        "(TrainServer) RobotPart 24 Transform get failed!",
                                        "(TrainServer) Body get failed!"}));

    mErrors->Clear();
    EXPECT_FALSE(mServer->GetRobotPartJoint(3));  // the torso has no joint
    // Takes away the body but leaves the head's transform, so the lookup gets past the transform
    // and a single line is logged for it.
    mCore->Get(SCENE_PATH + "AgentAspect1/spacenao/head/physics")->Unlink();
    EXPECT_FALSE(mServer->GetRobotPartBody(1));
    mCore->GetLogServer()->Flush();
    EXPECT_EQ(mErrors->Lines(),
              (std::vector<std::string>{"(TrainServer) RobotPart Joint get failed!",
                                        "(TrainServer) RobotPart 1 Body get failed!"}));
}

TEST_F(TrainServerSceneTest, BallPositionIsReadComponentByComponent) {
    zeitgeist::GCValue out;
    float value = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Call("getBallPos", Args(i), out));
        EXPECT_TRUE(out.GetFloat(value));
        // The place SetUp() gave the ball: (1, 2, 0.04).
        EXPECT_FLOAT_EQ(value, (i == 0 ? 1.0f : i == 1 ? 2.0f : 0.04f));
    }
    // Only three components exist; other indices and argument lists are refused.
    for (const auto& args : {Args(3), Args(-1), Args(), Args(0, 1), ArgsAndList()}) {
        // A refusal is the boolean false as the function's answer, unlike the number a valid index
        // gives.
        EXPECT_FALSE(CallResult("getBallPos", args));
    }

    ExpectErrorLine("(TrainServer) Ball Transform get failed!");
    mCore->Get(SCENE_PATH + "Ball")->Unlink();
    // A missing ball does not fail the call: the answer is still a number, -1000, which a script
    // has to tell from a real coordinate.
    ASSERT_TRUE(Call("getBallPos", Args(1), out));
    EXPECT_TRUE(out.GetFloat(value));
    EXPECT_EQ(value, -1000.0f);
}

TEST_F(TrainServerSceneTest, DropBallStopsTheBallWhereAsked) {
    // The ball gets speed and spin first, since a resting ball could not show that the drop stops
    // it.
    mBall->SetVelocity(Vector3f(3, 0, 0));
    mBall->SetAngularVelocity(Vector3f(0, 20, 0));
    EXPECT_TRUE(CallResult("dropBall", Args(0.5f, -1.0f, 0.2f)));
    ExpectNear(mBall->GetPosition(), Vector3f(0.5f, -1.0f, 0.2f), kTolerance);
    ExpectNear(mBall->GetVelocity(), Vector3f(0, 0, 0), kTolerance);
    ExpectNear(mBall->GetAngularVelocity(), Vector3f(0, 0, 0), kTolerance);
    // With the height missing the call must be refused before it touches the ball.
    EXPECT_FALSE(CallResult("dropBall", Args(0.5f, -1.0f)));
    ExpectNear(mBall->GetPosition(), Vector3f(0.5f, -1.0f, 0.2f), kTolerance);
}

TEST_F(TrainServerSceneTest, SetBallVelWakesTheBallAndKeepsPositionAndSpin) {
    mBall->SetAngularVelocity(Vector3f(0, 20, 0));
    // The physics would ignore the new velocity of a disabled body, so setting it has to enable
    // the ball as well.
    mBall->Disable();
    EXPECT_TRUE(CallResult("setBallVel", Args(1.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(mBall->IsEnabled());
    ExpectNear(mBall->GetVelocity(), Vector3f(1, 2, 0), kTolerance);
    // Unlike dropBall, which clears the spin, this changes the linear velocity alone.
    ExpectNear(mBall->GetAngularVelocity(), Vector3f(0, 20, 0), kTolerance);
    ExpectNear(mBall->GetPosition(), Vector3f(1, 2, 0.04f), kTolerance);
    // Four numbers are refused too: the count has to be exactly three.
    EXPECT_FALSE(CallResult("setBallVel", Args(1.0f, 2.0f, 0.0f, 4.0f)));
    ExpectNear(mBall->GetVelocity(), Vector3f(1, 2, 0), kTolerance);
}

TEST_F(TrainServerSceneTest, WithoutBallBodyTheBallOperationsDoNothing) {
    ExpectErrorLine("(TrainServer) Ball Body get failed!");
    // Removes the body and leaves the ball's transform node in place.
    mCore->Get(SCENE_PATH + "Ball/physics")->Unlink();
    // For a script a missing body still counts as success; the kNotFound below is seen by C++
    // callers alone. False is left for unusable arguments and refused placements.
    EXPECT_TRUE(CallResult("dropBall", Args(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(CallResult("setBallVel", Args(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(mServer->DropBall(Vector3f(0, 0, 0)), Placement::kNotFound);
    EXPECT_EQ(mServer->SetBallVel(Vector3f(1, 0, 0)), Placement::kNotFound);
    // The position fails as well although the transform is still there, and each component gets
    // the -1000 fallback.
    ExpectNear(mServer->GetBallPos(), Vector3f(-1000, -1000, -1000), kTolerance);
}

TEST_F(TrainServerSceneTest, ValuesThePhysicsCannotTakeFailTheCallAndChangeNothing) {
    ExpectErrorLine("ERROR: value is not finite.");
    ExpectErrorLine("m from the origin, farther than 100000 m.");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One call that has to be refused, with a part of the log line it must leave.
    struct Case {
        const char* function;
        zeitgeist::ParameterList args;
        const char* line;
    };
    // At x = 99999 the torso itself would still be within 100000 m, so that last case is refused
    // for a part more than 1 m farther out. Its expected line stops before the part's name.
    const Case cases[] = {
        {"dropBall", Args(nan, 0.0f, 0.5f), "(TrainServer) DropBall ERROR: value is not finite."},
        {"dropBall", Args(0.0f, 0.0f, -inf), "(TrainServer) DropBall ERROR"},
        {"setBallVel", Args(1.0f, nan, 0.0f), "(TrainServer) SetBallVel ERROR"},
        {"setBallVel", Args(inf, 0.0f, 0.0f), "(TrainServer) SetBallVel ERROR"},
        {"moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f, nan),
         "(TrainServer) MoveAndRotateAgent ERROR"},
        {"moveAndRotateAgent", Args(0.0f, 0.0f, 0.4f, inf),
         "(TrainServer) MoveAndRotateAgent ERROR"},
        {"moveAndRotateAgent", Args(0.0f, nan, 0.4f, 90.0f),
         "(TrainServer) MoveAndRotateAgent ERROR"},
        // A place the physics cannot take, for the ball or for any part of the robot.
        {"dropBall", Args(1e6f, 0.0f, 0.5f),
         "(TrainServer) DropBall ERROR: '/usr/scene/Ball/physics/' would be placed 1e+06 m from "
         "the origin, farther than 100000 m."},
        {"moveAndRotateAgent", Args(99999.0f, 0.0f, 0.4f, 0.0f),
         "(TrainServer) MoveAndRotateAgent ERROR: '"},
    };
    // Robot and ball get motion of their own, so a call that stopped them before refusing would be
    // noticed.
    Disturb();
    mBall->SetVelocity(Vector3f(1, 0, 0));
    mBall->SetAngularVelocity(Vector3f(0, 5, 0));
    // A refused call must not wake the ball either; each round checks that it is still disabled.
    mBall->Disable();
    for (const Case& c : cases) {
        // Taken anew for each case, so a failure is charged to the case that caused it.
        const auto before = Poses();
        mErrors->Clear();
        EXPECT_FALSE(CallResult(c.function, c.args)) << c.function;
        mCore->GetLogServer()->Flush();
        EXPECT_TRUE(mErrors->Contains(c.line)) << c.function;
        const auto after = Poses();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            // A tolerance of 0, since nothing may be written at all, not even a value recomputed
            // to nearly the same.
            ExpectNear(after[i].pos, before[i].pos, 0.0f);
            ExpectNear(after[i].vel, before[i].vel, 0.0f);
            ExpectNear(after[i].spin, before[i].spin, 0.0f);
            ExpectMatrixNear(after[i].rotation, before[i].rotation);
        }
        ExpectNear(mBall->GetPosition(), Vector3f(1, 2, 0.04f), 0.0f);
        ExpectNear(mBall->GetVelocity(), Vector3f(1, 0, 0), 0.0f);
        ExpectNear(mBall->GetAngularVelocity(), Vector3f(0, 5, 0), 0.0f);
        EXPECT_FALSE(mBall->IsEnabled()) << c.function;
    }
}

// The parameter is the heading in degrees.
class MoveAndRotateTest : public TrainServerSceneTest,
                          public ::testing::WithParamInterface<float> {};

TEST_P(MoveAndRotateTest, PutsTheTorsoWhereAskedWithTheHeadingAndTheRobotAtRest) {
    const float angle = GetParam();
    // Starts from a tilted, moving robot: the call has to undo the tilt of the torso and stop the
    // bodies, not just add a turn to an upright one.
    Disturb();
    const auto before = Poses();
    auto torso = mServer->GetRobotPartBody(3);
    // The old torso pose is copied before the call, because the expected places of the other
    // bodies are computed from it.
    const Vector3f torsoBefore = torso->GetPosition();
    const salt::Matrix torsoRotation = torso->GetRotation();

    EXPECT_TRUE(CallResult("moveAndRotateAgent", Args(-2.0f, 1.0f, 0.4f, angle)));
    ExpectNear(torso->GetPosition(), Vector3f(-2, 1, 0.4f), kTolerance);
    salt::Matrix heading;
    // Degrees to radians: 90 becomes about 1.5708.
    heading.RotationZ(angle * 0.017453292519943295);
    // The torso ends with the heading alone; the tilt it had before is gone.
    ExpectMatrixNear(torso->GetRotation(), heading);

    // Every body keeps its place and rotation relative to the torso, and rests.
    salt::Matrix turn = torsoRotation;
    // For a rotation the inverse undoes it, so heading * inverse(old torso) takes the old torso
    // rotation exactly to the heading. The same turn then applies to the whole robot, and the
    // order of the factors matters.
    turn.InvertRotationMatrix();
    turn = heading * turn;
    const auto after = Poses();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // The offset from the old torso is turned and added to the new torso place. For the torso
        // itself the offset is zero, which leaves (-2, 1, 0.4). The tolerance is wider than
        // elsewhere to allow for rounding in the turned offsets.
        ExpectNear(after[i].pos, turn.Rotate(before[i].pos - torsoBefore) + Vector3f(-2, 1, 0.4f),
                   1e-4f);
        ExpectMatrixNear(after[i].rotation, turn * before[i].rotation);
        ExpectNear(after[i].vel, Vector3f(0, 0, 0), kTolerance);
        ExpectNear(after[i].spin, Vector3f(0, 0, 0), kTolerance);
    }
}

// No turn, a quarter turn and a negative heading beyond a quarter turn.
INSTANTIATE_TEST_SUITE_P(Headings, MoveAndRotateTest, ::testing::Values(0.0f, 90.0f, -135.0f));

TEST_F(TrainServerSceneTest, AHeadingOf90TurnsTheTorsosXAxisOntoY) {
    // Checked against a fixed direction instead of RotationZ, so the sense of the turn is pinned
    // down independently of the matrix code used above.
    EXPECT_EQ(mServer->MoveAndRotateAgent(Vector3f(0, 0, 0.4f), 90.0f), Placement::kDone);
    const salt::Matrix rotation = mServer->GetRobotPartBody(3)->GetRotation();
    ExpectNear(rotation.Rotate(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), kTolerance);
}

TEST_F(TrainServerSceneTest, MoveAndRotateRefusesThreeNumbersAndMovesNothing) {
    const auto before = Poses();
    EXPECT_FALSE(CallResult("moveAndRotateAgent", Args(1.0f, 1.0f, 1.0f)));
    // Here the count of four is right, but the heading is a list and cannot be read as a number.
    EXPECT_FALSE(CallResult("moveAndRotateAgent", ArgsAndList(1.0f, 1.0f, 1.0f)));
    const auto after = Poses();
    for (size_t i = 0; i < after.size(); ++i) ExpectNear(after[i].pos, before[i].pos, kTolerance);
}

TEST_F(TrainServerSceneTest, MoveAndRotateWithoutRobotReportsAndTheScriptCallSucceeds) {
    ExpectErrorLine("(TrainServer)");
    // No robot 7 exists in the scene.
    mServer->SetActiveId("7");
    EXPECT_EQ(mServer->MoveAndRotateAgent(Vector3f(0, 0, 0), 0), Placement::kNotFound);
    // As with the missing ball, the script gets true although nothing was placed; the log tells
    // the difference.
    EXPECT_TRUE(CallResult("moveAndRotateAgent", Args(0.0f, 0.0f, 0.0f, 0.0f)));
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(
        mErrors->Contains("(TrainServer) MoveAndRotateAgent ERROR: can't get parent node.\n"));
}

TEST_F(TrainServerSceneTest, MoveAndRotateWithoutTorsoBodyMovesNothing) {
    ExpectErrorLine("(TrainServer)");
    mCore->Get(SCENE_PATH + "AgentAspect1/spacenao/body/physics")->Unlink();
    // Taken after the torso body is gone, so both snapshots hold the same 22 bodies. Those could
    // still be moved, but without the torso there is no reference to place them by.
    const auto before = Poses();
    EXPECT_EQ(mServer->MoveAndRotateAgent(Vector3f(5, 5, 5), 30), Placement::kNotFound);
    const auto after = Poses();
    for (size_t i = 0; i < after.size(); ++i) ExpectNear(after[i].pos, before[i].pos, kTolerance);
}

TEST_F(TrainServerSceneTest, RestoreGivesBackEveryBodysSavedPoseAtRest) {
    // Disturbed before saving, so that the saved pose differs from the built one and restoring
    // cannot be mistaken for a reset. The bodies are also moving when saved, yet have to come back
    // at rest.
    Disturb();
    const auto saved = Poses();
    EXPECT_TRUE(CallResult("saveRobotScene", Args()));
    // Restoring twice shows that the saved scene is not used up by the first time.
    for (int restore = 0; restore < 2; ++restore) {
        Disturb();
        EXPECT_TRUE(CallResult("restoreRobotScene", Args(7)));  // extra arguments are ignored
        const auto restored = Poses();
        ASSERT_EQ(restored.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            ExpectNear(restored[i].pos, saved[i].pos, kTolerance);
            ExpectMatrixNear(restored[i].rotation, saved[i].rotation);
            ExpectNear(restored[i].vel, Vector3f(0, 0, 0), kTolerance);
            ExpectNear(restored[i].spin, Vector3f(0, 0, 0), kTolerance);
        }
    }
}

TEST_F(TrainServerSceneTest, APlacementThatWouldStretchAJointMovesNothing) {
    ExpectErrorLine(
        "(TrainServer) DropBall ERROR: the joint '/usr/scene/Ball/tie/' would be stretched between "
        "'/usr/scene/Ball/physics/' and the world.");
    ExpectErrorLine(
        "(TrainServer) MoveAndRotateAgent ERROR: the joint '/usr/scene/AgentAspect1/spacenao/head/"
        "leash/' would be stretched between");
    // The ball tied to the world, and the head tied to the ball: each placement would pull a
    // joint across the field.
    const auto before = Poses();
    const Vector3f ball = mBall->GetPosition();
    auto tie = boost::make_shared<oxygen::HingeJoint>();
    // Installed before it is attached, because "../physics" is a path relative to the joint's own
    // place in the tree.
    ASSERT_TRUE(mCore->Install(tie, SCENE_PATH + "Ball/tie"));
    ASSERT_TRUE(tie->Attach("../physics", ""));
    // From (1, 2) to (5, 5) is 4 m along x and 3 m along y, so the tie would be pulled 5 m apart.
    EXPECT_EQ(mServer->DropBall(Vector3f(5, 5, 0.04f)), Placement::kRefused);
    auto leash = boost::make_shared<oxygen::HingeJoint>();
    ASSERT_TRUE(mCore->Install(leash, SCENE_PATH + "AgentAspect1/spacenao/head/leash"));
    ASSERT_TRUE(leash->Attach("../physics", SCENE_PATH + "Ball/physics"));
    // The robot's own hinges would move along with it, but the leash ends at the ball, which stays
    // where it is.
    EXPECT_EQ(mServer->MoveAndRotateAgent(Vector3f(-5, 0, 0.4f), 90.0f), Placement::kRefused);
    ExpectNear(mBall->GetPosition(), ball, 0.0f);
    // The robot must be unmoved as a whole, including the parts that have no joint to the ball.
    const auto after = Poses();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) ExpectNear(after[i].pos, before[i].pos, 0.0f);
}

TEST_F(TrainServerSceneTest, ARestoreOfAPoseThePhysicsCannotTakeMovesNothing) {
    ExpectErrorLine(
        "(TrainServer) RestoreRobotScene ERROR: '/usr/scene/AgentAspect1/spacenao/head/physics/' "
        "would be placed 200000 m from the origin, farther than 100000 m.");
    // A part that drifted that far before it was saved: only the physics puts it there.
    const dBodyID head = mServer->GetRobotPartBody(1)->GetODEBody();
    dBodySetPosition(head, 2e5, 0, 1);
    ASSERT_TRUE(mServer->SaveRobotScene());
    // Back near the robot, so that the saved pose alone is out of range and the refusal must come
    // from checking it.
    dBodySetPosition(head, 0.1, 0, 1);
    Disturb();
    const auto before = Poses();
    // One bad part refuses the whole restore. The other bodies' saved poses are usable, yet none
    // of them may be moved, so the poses have to be checked before the first is applied.
    EXPECT_FALSE(mServer->RestoreRobotScene());
    const auto after = Poses();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) ExpectNear(after[i].pos, before[i].pos, 0.0f);
}

TEST_F(TrainServerSceneTest, RestoreWithNothingSavedReportsEveryBody) {
    ExpectErrorLine("(TrainServer) RestoreRobotScene: unknown robot part!");
    const auto before = Poses();
    // Written out first and then cleared, so that lines from the setup are not counted below.
    mCore->GetLogServer()->Flush();
    mErrors->Clear();
    // Finding nothing saved for a body is reported but does not fail the call.
    EXPECT_TRUE(mServer->RestoreRobotScene());
    // One line for each body of the robot.
    EXPECT_EQ(ErrorLineCount(), before.size());
    // Guards the count above, which would also hold for a robot without bodies and no lines.
    EXPECT_EQ(before.size(), 23u);
}

TEST_F(TrainServerSceneTest, AFailedSaveLeavesNothingToRestore) {
    ExpectErrorLine("(TrainServer)");
    // This first save succeeds, so there is something the failed one could leave behind.
    ASSERT_TRUE(mServer->SaveRobotScene());
    mServer->SetActiveId("7");
    // Fails because there is no robot 7, and must drop the earlier save too.
    EXPECT_FALSE(CallResult("saveRobotScene", Args()));
    mServer->SetActiveId("1");
    mErrors->Clear();
    // Back on robot 1 the restore acts as if nothing had ever been saved: it succeeds with one
    // line for each of the 23 bodies.
    EXPECT_TRUE(mServer->RestoreRobotScene());
    EXPECT_EQ(ErrorLineCount(), 23u);
}

TEST_F(TrainServerSceneTest, AnAspectWithoutBodiesIsReported) {
    ExpectErrorLine("(TrainServer)");
    // A torso transform without any body below the aspect.
    mCore->Install(boost::make_shared<oxygen::Transform>(), SCENE_PATH + "AgentAspect3");
    // The torso's transform lets the server find the aspect, so the calls get as far as looking
    // for bodies.
    mCore->Install(boost::make_shared<oxygen::Transform>(),
                   SCENE_PATH + "AgentAspect3/spacenao/body");
    mServer->SetActiveId("3");
    EXPECT_FALSE(mServer->SaveRobotScene());
    // An aspect without bodies makes the restore fail, whereas bodies without a saved pose are
    // just reported.
    EXPECT_FALSE(mServer->RestoreRobotScene());
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(
        mErrors->Contains("(TrainServer) SaveRobotScene ERROR: agent aspect doesn't have "
                          "children of type Body\n"));
    EXPECT_TRUE(
        mErrors->Contains("(TrainServer) RestoreRobotScene ERROR: agent aspect doesn't "
                          "have children of type Body\n"));
}

}  // namespace
