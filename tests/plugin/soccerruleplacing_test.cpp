// Ball placing, player clearing and the rules' finer timing.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/scene.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "soccerfixture.h"
#include "support/expectnear.h"
#include "testreferee.h"
#include "zeitgeist/gcvalue.h"
#include "zeitgeist/scriptserver.h"

namespace korvanti_test {
namespace {

// Pins down where the referee puts ball and players, and on which step its restart rules act.
// Tests set up agents and ball, then either call a placing or clearing method directly or run the
// steps of a play mode, and compare body positions with numbers worked out from the field. Before
// a direct clearing call, agents just added go through Sync. The timing tests build on the same
// fixture and add touches, whose stamps are weighed against the moment the play mode changed.
class PlacingTest : public RefereeFixture {
protected:
    // Clearing distances are random draws. A fixed seed makes them repeat from run to run, and the
    // tests still check ranges instead of single values, so they do not hang on this seed.
    PlacingTest() : RefereeFixture(7) {}

    /** The world position of agent id's torso body (its transform follows at the pose sync). */
    salt::Vector3f AgentPos(int id) { return AgentBody(id)->GetPosition(); }
    // The result is null if no body exists at that path, and AgentPos uses it unchecked, so the
    // agent must have been added first.
    boost::shared_ptr<oxygen::Body> AgentBody(int id) {
        return boost::dynamic_pointer_cast<oxygen::Body>(
            mCore->Get("/usr/scene/AgentAspect" + std::to_string(id) + "/space/torso/physics"));
    }
    /** A field of 18 x 12 m with the 1.8 x 3.9 m penalty areas. */
    void UseSmallField() {
        // The goal lines move to x = -9 and 9, the side lines to y = -6 and 6. The penalty areas
        // then begin at 9 - 1.8 = 7.2 and reach 3 m to either side.
        SetSoccerVar("FieldLength", 18.0f);
        SetSoccerVar("FieldWidth", 12.0f);
        RefreshParameters();
    }
    /** Pose sync without a physics step, after agents were made or moved. */
    void Sync() { mScene->UpdateHierarchy(); }
};

TEST_F(PlacingTest, MoveBallLeavesAMovingOrDisabledBallAtRestAndAwake) {
    mBallBody->SetVelocity(salt::Vector3f(3, 1, 0));
    mBallBody->SetAngularVelocity(salt::Vector3f(0, 5, 0));
    mReferee->MoveBall(salt::Vector3f(1, 2, 0.04f));
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(1, 2, 0.04f));
    EXPECT_EQ(mBallBody->GetVelocity(), salt::Vector3f(0, 0, 0));
    EXPECT_EQ(mBallBody->GetAngularVelocity(), salt::Vector3f(0, 0, 0));
    // ODE leaves a disabled body out of its stepping, so MoveBall has to enable the ball again or
    // it would not move on from its new place by itself.
    mBallBody->Disable();
    mReferee->MoveBall(salt::Vector3f(-1, 0, 0.04f));
    EXPECT_TRUE(mBallBody->IsEnabled());
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(-1, 0, 0.04f));
}

// A spot asked of DropBall and the place where the ball must end up on the small field.
struct DropCase {
    salt::Vector3f at;
    salt::Vector3f ball;
};

class DropBallTest : public PlacingTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropBallTest, BallLandsOutOfThePenaltyAreasAndInsideTheLines) {
    UseSmallField();
    // Starts from a mode other than play on, so that the last check shows DropBall itself changing
    // it.
    mGameState->SetPlayMode(PM_KICK_IN_LEFT);
    mReferee->DropBall(GetParam().at);
    const salt::Vector3f ball = mBallBody->GetPosition();
    EXPECT_NEAR(ball.x(), GetParam().ball.x(), 1e-5f);
    EXPECT_NEAR(ball.y(), GetParam().ball.y(), 1e-5f);
    EXPECT_NEAR(ball.z(), GetParam().ball.z(), 1e-5f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
}

// A spot inside a penalty area goes to the area's front corner on the same side: (-8.5, -1) to
// (-7.2, -3), with y = 0 counted to the positive side. A spot on or past a line ends 0.05 m inside
// it, as 6 - 0.05 = 5.95 and 9 - 0.05 = 8.95 show.
INSTANTIATE_TEST_SUITE_P(Spots, DropBallTest,
                         ::testing::Values(DropCase{{-8.5f, -1, 0.04f}, {-7.2f, -3, 0.04f}},
                                           DropCase{{8.9f, 0, 0.04f}, {7.2f, 3, 0.04f}},
                                           DropCase{{2, 1, 0.04f}, {2, 1, 0.04f}},
                                           // On a side line (a kick-in spot): moved just inside.
                                           DropCase{{2, 6, 0.04f}, {2, 5.95f, 0.04f}},
                                           DropCase{{-9.5f, -6.5f, 0.04f},
                                                    {-8.95f, -5.95f, 0.04f}}));

TEST_F(PlacingTest, DropBallClearsBothTeamsAroundTheSpot) {
    // Agents 1 and 2 each start on the wrong side of the spot. The distance counts from the spot:
    // going back 2.2 m from its own x = 1 would leave agent 1 at -1.2, short of the -2.2 asked for
    // below.
    AddAgent(1, TI_LEFT, salt::Vector3f(1, 0.5f, 0.1f));
    AddAgent(2, TI_RIGHT, salt::Vector3f(-1, 0.5f, 0.1f));
    AddAgent(3, TI_LEFT, salt::Vector3f(-2, 2, 0.1f));  // 2.7 m away: outside the radius
    Sync();
    mReferee->DropBall(salt::Vector3f(0, 0, 0.04f));
    // Radius 2: each side goes back towards its own goal by 2.2 to 4.2 m.
    EXPECT_LE(AgentPos(1).x(), -2.2f);
    EXPECT_GT(AgentPos(1).x(), -4.2f);
    EXPECT_GE(AgentPos(2).x(), 2.2f);
    EXPECT_LT(AgentPos(2).x(), 4.2f);
    EXPECT_NEAR(AgentPos(1).y(), 0.5f, 1e-5f);
    ExpectNear(AgentPos(3), salt::Vector3f(-2, 2, 0.1f), 1e-5f);
}

TEST_F(PlacingTest, ClearingBehindTheOwnGoalLineMovesAlongYInstead) {
    UseSmallField();
    AddAgent(1, TI_LEFT, salt::Vector3f(-8.6f, 2.2f, 0.1f));
    Sync();
    // Going back 1 m from the point would mean x = -9.5, behind the goal line at -9. The agent
    // keeps its x instead and moves along y towards the middle of the field, from 2.2 to 1 or
    // less.
    mReferee->ClearTeamNearPoint(salt::Vector3f(-8.5f, 2, 0), 1.0f, 1.0f, TI_LEFT);
    const salt::Vector3f pos = AgentPos(1);
    EXPECT_NEAR(pos.x(), -8.6f, 1e-5f);
    EXPECT_LE(pos.y(), 1.0f);
    EXPECT_GT(pos.y(), -1.0f);
}

TEST_F(PlacingTest, ClearingFromAreaMovesBackByTheDrawnDistance) {
    AddAgent(1, TI_LEFT, salt::Vector3f(3, 1, 0.1f));
    Sync();
    mReferee->ClearTeamFromArea(mReferee->mRightHalf, 2.2f, TI_LEFT);
    const salt::Vector3f pos = AgentPos(1);
    // The draw from 2.2 up to 4.4 counts from the half's edge at x = 0, not from the agent's own x
    // = 3.
    EXPECT_LE(pos.x(), -2.2f);
    EXPECT_GT(pos.x(), -4.4f);
    EXPECT_NEAR(pos.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(pos.z(), 0.1f, 1e-5f);
    EXPECT_EQ(AgentBody(1)->GetVelocity(), salt::Vector3f(0, 0, 0));
}

TEST_F(PlacingTest, LongMoveDistanceStopsTheAgentOnTheGoalLine) {
    AddAgent(1, TI_LEFT, salt::Vector3f(3, 1, 0.1f));
    // y = 12 is beyond the side line at 10 but still within the left half's rectangle, which
    // reaches past the lines, so this agent is cleared too.
    AddAgent(2, TI_RIGHT, salt::Vector3f(-3, 12, 0.1f));
    Sync();
    // A draw from [15.15, 30.3) would put the agent up to 15 m behind its goal line.
    mReferee->ClearTeamFromArea(mReferee->mRightHalf, 15.15f, TI_LEFT);
    mReferee->ClearTeamFromArea(mReferee->mLeftHalf, 15.15f, TI_RIGHT);
    EXPECT_FLOAT_EQ(AgentPos(1).x(), -15.0f);
    EXPECT_NEAR(AgentPos(1).y(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(AgentPos(2).x(), 15.0f);
    // The side line limits y just as the goal line limits x: 12 becomes 10, while agent 1's y = 1
    // needs no change.
    EXPECT_FLOAT_EQ(AgentPos(2).y(), 10.0f);
}

TEST_F(PlacingTest, RobotOfTheSceneFileIsClearedInOnePieceAndStaysOnTheField) {
    ASSERT_TRUE(mGameControl->AgentConnect(1));
    boost::shared_ptr<oxygen::AgentAspect> aspect = mGameControl->GetAgentAspect(1);
    aspect->SetLocalPos(salt::Vector3f(1, 2, 0));
    ASSERT_TRUE(aspect->ImportScene("rsg/agent/nao/nao.rsg",
                                    boost::make_shared<zeitgeist::ParameterList>()));
    boost::shared_ptr<AgentState> state =
        boost::dynamic_pointer_cast<AgentState>(aspect->GetChild("AgentState", true));
    ASSERT_TRUE(state);
    // Clearing picks agents by team, and one without a side would be left standing.
    state->SetTeamIndex(TI_LEFT);
    Sync();
    std::list<boost::shared_ptr<oxygen::Body> > bodies;
    aspect->ListChildrenSupportingClass<oxygen::Body>(bodies);
    ASSERT_EQ(bodies.size(), 23u);
    std::vector<salt::Vector3f> before;
    for (const auto& body : bodies) before.push_back(body->GetPosition());

    // The longest clearing distance of the Part's defaults: the robot stops on its goal line.
    mReferee->ClearTeamFromArea(mReferee->mRightHalf, 15.15f, TI_LEFT);
    std::vector<salt::Vector3f> after;
    for (const auto& body : bodies) after.push_back(body->GetPosition());
    // The first body's shift is the measure for the rest. If the bodies moved by different
    // amounts, the robot's parts would be torn from each other.
    const salt::Vector3f shift = after[0] - before[0];
    for (size_t i = 0; i < after.size(); ++i) {
        const salt::Vector3f d = after[i] - before[i];
        EXPECT_NEAR(d.x(), shift.x(), 1e-4f);
        EXPECT_NEAR(d.y(), 0.0f, 1e-4f);
        EXPECT_NEAR(d.z(), 0.0f, 1e-4f);
    }
    boost::shared_ptr<oxygen::Transform> head;
    ASSERT_TRUE(SoccerBase::GetTransformParent(*state, head));
    // The clearing moved the bodies. The transforms catch up in this call, and without it the head
    // would still report its old place.
    mScene->PostPhysicsUpdate();
    // The goal line limit holds for this transform, so other parts of the robot may stand slightly
    // before or behind -15.
    EXPECT_NEAR(head->GetWorldTransform().Pos().x(), -15.0f, 1e-4f);
}

TEST_F(PlacingTest, KickOffSideMayStayInTheCentreCircleOnly) {
    // With this radius agent 2, at (9.5, 3) and about 9.96 m from the centre, is just outside the
    // circle and has to go, while agent 1 stays although it stands in the other half.
    mReferee->mFreeKickDist = 9.15f;
    AddAgent(1, TI_LEFT, salt::Vector3f(0.5f, 0, 0.1f));  // in the circle, reaching over
    AddAgent(2, TI_LEFT, salt::Vector3f(9.5f, 3, 0.1f));  // in the right half, outside it
    AddAgent(3, TI_RIGHT, salt::Vector3f(4, 0, 0.1f));    // opponent in the circle
    AddAgent(4, TI_RIGHT, salt::Vector3f(-6, 8, 0.1f));   // opponent in the left half
    AddAgent(5, TI_LEFT, salt::Vector3f(5, 2, 0.1f));     // in the circle, 5.5 m from its centre
    Sync();
    mReferee->ClearForKickOff(TI_LEFT);
    EXPECT_NEAR(AgentPos(1).x(), 0.5f, 1e-5f);
    EXPECT_NEAR(AgentPos(5).x(), 5.0f, 1e-5f);
    EXPECT_LT(AgentPos(2).x(), -2.2f);
    // Opponents go back by the move distance from the centre, not to the circle's edge.
    EXPECT_GE(AgentPos(3).x(), 2.2f);
    EXPECT_LT(AgentPos(3).x(), 4.2f);
    EXPECT_GT(AgentPos(4).x(), 2.2f);
}

TEST_F(PlacingTest, ClearingForNoTeamDoesNothing) {
    // The agent has no team itself and stands both in the area and on the point cleared below.
    // Comparing team indices alone would match it, so TI_NONE has to be turned away as such.
    AddAgent(1, TI_NONE, salt::Vector3f(3, 1, 0.1f));
    Sync();
    mReferee->ClearTeamFromArea(mReferee->mRightHalf, 2.2f, TI_NONE);
    mReferee->ClearTeamNearPoint(salt::Vector3f(3, 1, 0), 2.0f, 2.2f, TI_NONE);
    mReferee->ClearForKickOff(TI_NONE);
    EXPECT_NEAR(AgentPos(1).x(), 3.0f, 1e-5f);
}

TEST_F(PlacingTest, NonFiniteAgentIsNotMovedAndNonFiniteBallIsPutBack) {
    ExpectErrorLine("has a non-finite position; not moved");
    ExpectErrorLine("(SoccerRuleAspect) ERROR: the ball left the physics' range");
    // The body refuses to be placed where its Transform was put.
    ExpectErrorLine("SetWorldTransform of '/usr/scene/AgentAspect1/space/torso/physics/' refused");
    AddAgent(1, TI_LEFT, salt::Vector3f(3, 1, 0.1f));
    Sync();
    boost::shared_ptr<oxygen::Transform> torso = boost::dynamic_pointer_cast<oxygen::Transform>(
        mCore->Get("/usr/scene/AgentAspect1/space/torso"));
    salt::Matrix broken = torso->GetWorldTransform();
    broken.SetPos(salt::Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 0.1f));
    // Only the transform takes the NaN. There is no Sync before the clearing, which must notice
    // the bad position by itself.
    torso->SetWorldTransform(broken);
    mReferee->ClearTeamFromArea(mReferee->mRightHalf, 2.2f, TI_LEFT);

    mGameState->SetPlayMode(PM_PLAY_ON);
    mReferee->MoveBall(salt::Vector3f(2, 3, 0.04f));
    Step(2);
    // The physics itself ran away with it (the body's setter refuses such a position).
    dBodySetPosition(mBallBody->GetODEBody(), dInfinity, 0, 0);
    mGameControl->Update(0.02f);
    const salt::Vector3f ball = mBallBody->GetPosition();
    // The whole position comes back, not just the infinite coordinate: y was overwritten with 0
    // and must be 3 again.
    EXPECT_NEAR(ball.x(), 2.0f, 1e-3f);
    EXPECT_NEAR(ball.y(), 3.0f, 1e-3f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
}

class RuleTimingTest : public PlacingTest {
protected:
    /** Has agent id touch the ball now (the stamp the ball state gives a touch). */
    void Touch(int id) { mBallState->UpdateLastCollidingAgent(mGameControl->GetAgentAspect(id)); }
};

TEST_F(RuleTimingTest, BeforeKickOffPlacesTheBallOnlyWithAnAgentConnected) {
    mReferee->MoveBall(salt::Vector3f(3, 3, 0.04f));
    mGameControl->Update(0.02f);
    EXPECT_NEAR(mBallBody->GetPosition().x(), 3.0f, 1e-5f);
    AddAgent(1, TI_LEFT, salt::Vector3f(2, 1, 0.1f));
    Sync();
    mGameControl->Update(0.02f);
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(0, 0, 0.04f));
    // The same step also sends the left agent from x = 2 back into its own half.
    EXPECT_LT(AgentPos(1).x(), 0.0f);
}

TEST_F(RuleTimingTest, AutomaticKickOffComesOnTheFirstStepPastTheWait) {
    SetSoccerVar("AutomaticKickOff", true);
    SetSoccerVar("WaitBeforeKickOff", 1.0f);
    RefreshParameters();
    AddAgent(1, TI_LEFT, salt::Vector3f(-2, 1, 0.1f));
    int steps = 0;
    while (mGameState->GetPlayMode() == PM_BEFORE_KICK_OFF && steps < 100) {
        mGameControl->Update(0.02f);
        ++steps;
    }
    // The game state counts first; the referee kicks off once its timer exceeds 1.0.
    EXPECT_EQ(steps, 51);
}

TEST_F(RuleTimingTest, KickInStartsOnlyWithATouchAfterTheModeChange) {
    ExpectErrorLine("ERROR: (SoccerRuleAspect) Set Playmode to playon");
    AddAgent(1, TI_LEFT, salt::Vector3f(-5, 0, 0.1f));
    mGameState->SetPlayMode(PM_PLAY_ON);
    mGameControl->Update(0.02f);
    mReferee->mFreeKickPos = salt::Vector3f(2, 10, 0.04f);
    mGameState->SetPlayMode(PM_KICK_IN_LEFT);
    Touch(1);  // at the very moment of the change
    // 60 steps are 1.2 s, longer than the kick-in pause, so it is the age of the touch and no
    // longer the pause that holds play back.
    for (int i = 0; i < 60; ++i) mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_IN_LEFT);
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(2, 10, 0.04f));
    // Moves the ball off the spot, so that putting it back would show in the last check.
    mBallBody->SetPosition(salt::Vector3f(2, 9.5f, 0.04f));
    Touch(1);
    mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    // In a kick-in the ball is not put back in the step that starts play on.
    EXPECT_NEAR(mBallBody->GetPosition().y(), 9.5f, 1e-5f);
}

TEST_F(RuleTimingTest, TouchDuringThePauseStartsPlayRightAfterIt) {
    ExpectErrorLine("Set Playmode to playon");
    AddAgent(1, TI_LEFT, salt::Vector3f(-5, 0, 0.1f));
    mGameState->SetPlayMode(PM_PLAY_ON);
    mGameControl->Update(0.02f);
    mGameState->SetPlayMode(PM_KICK_IN_RIGHT);
    mGameControl->Update(0.02f);
    Touch(1);
    // Starts at 1 because one step has already run since the mode change. The pause of 1 s takes
    // 50 steps, and the range below leaves room for one more.
    int steps = 1;
    while (mGameState->GetPlayMode() == PM_KICK_IN_RIGHT && steps < 100) {
        mGameControl->Update(0.02f);
        ++steps;
    }
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    EXPECT_GE(steps, 50);
    EXPECT_LE(steps, 51);
}

TEST_F(RuleTimingTest, FreeKickSpotLeavesThePenaltyAreaAndTheBallIsHeldThere) {
    // Unlike in the kick-in test, nobody touches the ball before the pause is over, so the referee
    // asks for a last touch when there is none.
    ExpectErrorLine("no agent collided yet");
    ExpectErrorLine("Set Playmode to playon");
    UseSmallField();
    AddAgent(1, TI_LEFT, salt::Vector3f(-5, 0, 0.1f));
    mGameState->SetPlayMode(PM_PLAY_ON);
    mGameControl->Update(0.02f);
    mReferee->mFreeKickPos = salt::Vector3f(-8.5f, -1, 0.04f);
    mGameState->SetPlayMode(PM_FREE_KICK_LEFT);
    for (int i = 0; i < 55; ++i) mGameControl->Update(0.02f);
    // The rule corrects the stored spot itself, not just the ball: (-8.5, -1) lies in the left
    // penalty area and becomes its front corner.
    EXPECT_EQ(mReferee->mFreeKickPos, salt::Vector3f(-7.2f, -3, 0.04f));
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(-7.2f, -3, 0.04f));
    mBallBody->SetPosition(salt::Vector3f(-6, -3, 0.04f));
    Touch(1);
    mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    // Unlike a kick-in, a free kick puts the ball back also in the step that starts play on.
    EXPECT_EQ(mBallBody->GetPosition(), salt::Vector3f(-7.2f, -3, 0.04f));
}

TEST_F(RuleTimingTest, WithoutAutomaticKickOffTheGameWaitsForTheScriptsKickOff) {
    AddAgent(1, TI_LEFT, salt::Vector3f(-5, 0, 0.1f));
    // 500 steps are 10 s with an agent connected, so neither the time nor a lack of players
    // explains the waiting.
    for (int i = 0; i < 50 * 10; ++i) mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_BEFORE_KICK_OFF);
    zeitgeist::GCValue result;
    ASSERT_TRUE(mCore->GetScriptServer()->Eval(
        "get('/sys/server/gamecontrol/GameStateAspect').kickOff()", result));
    bool done = false;
    // The script call must return something that reads as a bool, and that bool must be true.
    EXPECT_TRUE(result.GetBool(done) && done);
    const TPlayMode mode = mGameState->GetPlayMode();
    // No side is named in the script's call, so a kick-off for either team is right.
    EXPECT_TRUE(mode == PM_KICK_OFF_LEFT || mode == PM_KICK_OFF_RIGHT) << mode;
}

// One restart for the clearing test. The kicker must be the side named in the mode, because the
// test takes from it which agent has to stay.
struct SetPieceCase {
    TPlayMode mode;
    salt::Vector3f spot;
    TTeamIndex kicker;
    // Places of the left agent 1 and the right agent 2, near the spot.
    salt::Vector3f left, right;
};

// gtest finds this by argument lookup and names the play mode in its messages instead of dumping
// the struct's bytes.
void PrintTo(const SetPieceCase& c, std::ostream* os) {
    *os << SoccerBase::PlayModeName(c.mode);
}

class SetPieceClearingTest : public RuleTimingTest,
                             public ::testing::WithParamInterface<SetPieceCase> {};

TEST_P(SetPieceClearingTest, OpponentsAreClearedAndTheKickingSideStays) {
    ExpectErrorLine("no agent collided yet");
    const SetPieceCase& c = GetParam();
    AddAgent(1, TI_LEFT, c.left);
    AddAgent(2, TI_RIGHT, c.right);
    Sync();
    mGameState->SetPlayMode(PM_PLAY_ON);
    mReferee->mFreeKickPos = c.spot;
    mGameState->SetPlayMode(c.mode);
    // 55 steps are 1.1 s, enough to get past the pause and have the ball on its spot.
    for (int i = 0; i < 55; ++i) mGameControl->Update(0.02f);
    const int kicker = c.kicker == TI_LEFT ? 1 : 2;
    const salt::Vector3f kickerStart = c.kicker == TI_LEFT ? c.left : c.right;
    ExpectNear(AgentPos(kicker), kickerStart, 1e-5f);
    // The opponent stands at least the move distance (2.2 m) from the spot.
    const salt::Vector3f opponent = AgentPos(3 - kicker);
    // Measured in the plane, without the height. Before clearing, the opponents stand close by: in
    // the kick-in case the right agent is about 0.71 m from the spot.
    EXPECT_GE(std::hypot(opponent.x() - c.spot.x(), opponent.y() - c.spot.y()), 2.2f);
}

// The spots lie outside the areas a free kick is moved out of, so distances can be taken from the
// spot as given. In the corner case the left agent cannot go back 2.2 m from x = -14.95 without
// crossing its goal line at -15, so it has to give way along y.
INSTANTIATE_TEST_SUITE_P(
    Modes, SetPieceClearingTest,
    ::testing::Values(
        SetPieceCase{
            PM_KICK_IN_LEFT, {2, 10, 0.04f}, TI_LEFT, {2.5f, 9.5f, 0.1f}, {1.5f, 9.5f, 0.1f}},
        SetPieceCase{PM_CORNER_KICK_RIGHT,
                     {-14.95f, 9.95f, 0.04f},
                     TI_RIGHT,
                     {-14.5f, 9.2f, 0.1f},
                     {-14.5f, 9.5f, 0.1f}},
        SetPieceCase{
            PM_FREE_KICK_LEFT, {5, -3, 0.04f}, TI_LEFT, {5.5f, -3, 0.1f}, {4.5f, -3, 0.1f}},
        SetPieceCase{
            PM_GOAL_KICK_RIGHT, {14, 0, 0.04f}, TI_RIGHT, {14, 1, 0.1f}, {14.5f, -1, 0.1f}}),
    [](const ::testing::TestParamInfo<SetPieceCase>& info) {
        // gtest takes letters, digits and underscores in these names and wants each one different,
        // so a mode can appear just once in the list.
        return SoccerBase::PlayModeName(info.param.mode);
    });

TEST_F(RuleTimingTest, WithoutDropBallTimeAnUnplayedKickOffWaitsForTheHalf) {
    // Zero switches the drop off altogether; it does not mean dropping at once.
    mReferee->mDropBallTime = 0.0f;
    AddAgent(1, TI_LEFT, salt::Vector3f(-5, 0, 0.1f));
    mGameState->KickOff(TI_LEFT);
    // 1000 steps are 20 s, more than the 15 s set afterwards but far from the end of the half.
    for (int i = 0; i < 50 * 20; ++i) mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_OFF_LEFT);
    mReferee->mDropBallTime = 15.0f;
    // The 20 s already spent in the kick-off count against the new limit, so the very next step
    // starts play.
    mGameControl->Update(0.02f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
}

}  // namespace
}  // namespace korvanti_test
