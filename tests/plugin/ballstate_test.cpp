/*
 * Tests the ball's push handling and the game-state aspect that watches the ball. The fixture
 * builds a field with one agent per side; a test then either moves or kicks the ball and steps the
 * simulation, or puts contacts into the recorders by hand and runs the game control's update. The
 * results are read back from the aspect: last toucher, ball on field, last valid position and goal
 * state. The last two tests cover an aspect that finds no recorders, first inside a core and then
 * with no core around it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/recorderhandler.h"
#include "oxygen/physics/world.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "soccerfixture.h"
#include "zeitgeist/node.h"

namespace korvanti_test {
namespace {

class BallStateTest : public SoccerFixture {
protected:
    // The field must exist before the agents are added. Both agents stand 5 m to the side of the
    // centre spot and 3 m back, so neither touches a ball left at the centre.
    void SetUp() override {
        SoccerFixture::SetUp();
        BuildField();
        AddAgent(1, TI_LEFT, salt::Vector3f(-5, -3, 0.1f));
        AddAgent(2, TI_RIGHT, salt::Vector3f(5, -3, 0.1f));
        // Out of BeforeKickOff, whose rule keeps the ball on the centre spot.
        mGameState->SetPlayMode(PM_PLAY_ON);
    }

    boost::shared_ptr<oxygen::Collider> Geometry(const std::string& path) {
        return boost::dynamic_pointer_cast<oxygen::Collider>(mCore->Get(path));
    }
    /** Records a contact of partner in the recorder at path, as the collision pass does. */
    void Record(const std::string& recorderPath,
                const boost::shared_ptr<oxygen::Collider>& partner) {
        // The contact is zeroed because these tests depend only on which partner was recorded and
        // in which recorder, not on where the contact lies.
        dContact contact;
        std::memset(&contact, 0, sizeof(contact));
        boost::dynamic_pointer_cast<oxygen::RecorderHandler>(mCore->Get(recorderPath))
            ->HandleCollision(partner, contact);
    }
    /** The ball floating without gravity, so pushes add up exactly. */
    void Weightless() {
        boost::dynamic_pointer_cast<oxygen::World>(mCore->Get("/usr/scene/world"))
            ->SetGravity(salt::Vector3f(0, 0, 0));
        // One metre up, the ball has no ground contact and so no friction that could eat into the
        // speed a push gives it.
        mBallBody->SetPosition(salt::Vector3f(0, 0, 1));
    }
};

TEST_F(BallStateTest, PushOfTheSameAgentIsNotRestartedButAnotherAgentsIs) {
    Weightless();
    const float m = mBallBody->GetMass();
    // A force of m / 0.02 over one 0.02 s cycle adds 1 m/s, so this push is worth 3 m/s over its
    // three cycles.
    mBall->SetKickForce(3 * kPhysicsStepsPerCycle, salt::Vector3f(m / 0.02f, 0, 0),
                        salt::Vector3f(0, 0, 0), Aspect(1));
    Step();
    // Ten times as strong, but from the agent whose push is still running, so it must be dropped.
    // Had it taken over after the first cycle, the ball would end at 1 + 30 = 31 m/s instead of 3.
    mBall->SetKickForce(3 * kPhysicsStepsPerCycle, salt::Vector3f(10 * m / 0.02f, 0, 0),
                        salt::Vector3f(0, 0, 0), Aspect(1));
    Step(4);
    EXPECT_NEAR(mBallBody->GetVelocity().x(), 3.0f, 1e-3f);

    // The first push has run out by now, so the same agent may push again. One cycle of it brings
    // x from 3 to 4 m/s.
    mBall->SetKickForce(3 * kPhysicsStepsPerCycle, salt::Vector3f(m / 0.02f, 0, 0),
                        salt::Vector3f(0, 0, 0), Aspect(1));
    Step();
    // Another agent's push replaces the running one. The two cycles left of agent 1's push are
    // lost, so x stays at 4 instead of reaching 6, and y gains 1 m/s from the single cycle of the
    // new push.
    mBall->SetKickForce(kPhysicsStepsPerCycle, salt::Vector3f(0, m / 0.02f, 0),
                        salt::Vector3f(0, 0, 0), Aspect(2));
    Step(3);
    EXPECT_NEAR(mBallBody->GetVelocity().x(), 4.0f, 1e-3f);
    EXPECT_NEAR(mBallBody->GetVelocity().y(), 1.0f, 1e-3f);
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = -1.0f;
    ASSERT_TRUE(mBallState->GetLastCollidingAgent(agent, time));
    EXPECT_EQ(agent, Aspect(2));
}

// The physics engine ignores forces on a disabled body, so a kick has to wake the ball first.
TEST_F(BallStateTest, BallAsleepOnTheGroundIsStillPushed) {
    Step(100);
    // Without this precondition the test could pass on a ball that was still awake and would show
    // nothing.
    ASSERT_FALSE(mBallBody->IsEnabled());
    mBall->SetKickForce(kPhysicsStepsPerCycle,
                        salt::Vector3f(2 * mBallBody->GetMass() / 0.02f, 0, 0),
                        salt::Vector3f(0, 0, 0), Aspect(1));
    Step();
    // One cycle of this force is worth 2 m/s in free flight; the bound of 1 leaves room for what
    // the ground takes away.
    EXPECT_GT(mBallBody->GetVelocity().x(), 1.0f);
}

// The push on the bare ball must neither count as a touch by agent 1 nor reach the body of the
// fixture's own ball.
TEST_F(BallStateTest, BallWithoutBodyChildIsNeverPushed) {
    boost::shared_ptr<Ball> bare = Create<Ball>("Ball", "/usr/scene/bare");
    bare->SetKickForce(3, salt::Vector3f(100, 0, 0), salt::Vector3f(0, 0, 0), Aspect(1));
    Step(3);
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    EXPECT_FALSE(mBallState->GetLastCollidingAgent(agent, time));
    EXPECT_EQ(mBallBody->GetVelocity().x(), 0.0f);
}

// The goal line lies at x = 15. At 14.9 the ball is on the field and its position is stored; at
// exactly 15 it is already off, and the stored position must stay as it was.
TEST_F(BallStateTest, BallOnTheGoalLineIsOffTheFieldAndKeepsItsLastValidPosition) {
    mBallBody->SetPosition(salt::Vector3f(14.9f, 2, 0.04f));
    Step();
    EXPECT_TRUE(mBallState->GetBallOnField());
    const salt::Vector3f valid = mBallState->GetLastValidBallPosition();
    EXPECT_NEAR(valid.x(), 14.9f, 1e-3f);
    mBallBody->SetPosition(salt::Vector3f(15, 2, 0.04f));
    // Clears the speed left over from the first step, so that the ball is still on the line when
    // the aspect looks at it.
    mBallBody->SetVelocity(salt::Vector3f(0, 0, 0));
    Step();
    EXPECT_FALSE(mBallState->GetBallOnField());
    EXPECT_EQ(mBallState->GetLastValidBallPosition(), valid);
}

TEST_F(BallStateTest, FirstRecordedAgentBecomesTheLastToucher) {
    Step(10);
    // The ground is recorded first but is no agent, so it must be passed over. Agent 2 comes
    // before agent 1 and wins, which shows that the order of recording decides and not the latest
    // contact.
    Record("/usr/scene/Ball/geometry/recorder", Geometry("/usr/scene/ground"));
    Record("/usr/scene/Ball/geometry/recorder",
           Geometry("/usr/scene/AgentAspect2/space/torso/geometry"));
    Record("/usr/scene/Ball/geometry/recorder",
           Geometry("/usr/scene/AgentAspect1/space/torso/geometry"));
    mGameControl->Update(0.02f);
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    ASSERT_TRUE(mBallState->GetLastCollidingAgent(agent, time));
    EXPECT_EQ(agent, Aspect(2));
    // Stamped in the step's update, after the game state has counted the step.
    EXPECT_FLOAT_EQ(time, mGameState->GetTime());
}

TEST_F(BallStateTest, BallInBothGoalsCountsForTheLeftAndOnlyForOneStep) {
    boost::shared_ptr<oxygen::Collider> ball = Geometry("/usr/scene/Ball/geometry");
    Record("/usr/scene/RightGoalRecorder/box/recorder", ball);
    mGameControl->Update(0.02f);
    EXPECT_EQ(mBallState->GetGoalState(), TI_RIGHT);
    // Both goals hold the ball in the same update, and the left one takes precedence.
    Record("/usr/scene/LeftGoalRecorder/box/recorder", ball);
    Record("/usr/scene/RightGoalRecorder/box/recorder", ball);
    mGameControl->Update(0.02f);
    EXPECT_EQ(mBallState->GetGoalState(), TI_LEFT);
    // An agent in the goal does not count as the ball. The result NONE also shows that neither the
    // goal state nor the ball contacts of the previous update carry over.
    Record("/usr/scene/LeftGoalRecorder/box/recorder",
           Geometry("/usr/scene/AgentAspect1/space/torso/geometry"));
    mGameControl->Update(0.02f);
    EXPECT_EQ(mBallState->GetGoalState(), TI_NONE);
}

TEST_F(BallStateTest, MissingRecordersAreLoggedAndTheAspectStaysIdle) {
    ExpectErrorLine("(SoccerControlAspect) found no ball collision recorder");
    ExpectErrorLine("(SoccerControlAspect) found no left goal collision recorder in path: nowhere");
    // The variables have to change before the aspect is created, since it looks up its recorders
    // while it is being linked.
    SetSoccerVar("BallRecorder", std::string("nowhere"));
    SetSoccerVar("LeftGoalRecorder", std::string("nowhere"));
    boost::shared_ptr<BallStateAspect> idle =
        Create<BallStateAspect>("BallStateAspect", "/sys/server/gamecontrol/IdleBallState");
    // The ball lies well inside the field, so a working aspect would report it as on the field;
    // the idle one keeps its initial false.
    mBallBody->SetPosition(salt::Vector3f(3, 3, 0.04f));
    Step();
    EXPECT_FALSE(idle->GetBallOnField());
}

}  // namespace
}  // namespace korvanti_test

namespace korvanti_test {
namespace {

// Uses no fixture, because the fixture would bring a core with it. Linking and updating must both
// get by without a scene or recorders, and the error lines are read from stderr.
TEST(BallStateOutsideACore, LinksWithErrorLinesAndStaysIdle) {
    // A node linked below a parent of no core has no core either: no scene, no recorders.
    boost::shared_ptr<zeitgeist::Node> parent(new zeitgeist::Node("gamecontrol"));
    boost::shared_ptr<BallStateAspect> aspect(new BallStateAspect());
    // Capturing starts before the node is linked, as linking is what writes the error lines.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(parent->AddChildReference(aspect));
    EXPECT_FALSE(aspect->GetRightGoalRecorder());
    aspect->Update(0.02f);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("(SoccerControlAspect) found no active scene node\n"), std::string::npos);
    EXPECT_NE(errors.find("(SoccerControlAspect) found no ball collision recorder\n"),
              std::string::npos);
    EXPECT_NE(
        errors.find("(SoccerControlAspect) found no right goal collision recorder in path: \n"),
        std::string::npos);
    EXPECT_FALSE(aspect->GetBallOnField());
}

}  // namespace
}  // namespace korvanti_test
