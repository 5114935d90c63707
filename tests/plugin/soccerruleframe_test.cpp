// The referee's parameters, field areas, partners and per-step dispatch.
#include <gtest/gtest.h>

#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "soccerfixture.h"
#include "testreferee.h"

namespace korvanti_test {
namespace {

// Checks what the referee reads from the soccer variables, the field rectangles it derives from
// them, and how play mode and clock decide what one step does. The first group can install a
// TestReferee by hand, so that game state or ball may be absent, while the dispatch group drives
// the complete field of RefereeFixture through its steps. Logged errors count as results: a test
// announces the lines it expects before the code that logs them, and several tests also count
// them.
class RefereeFrameTest : public SoccerFixture {
protected:
    /** A referee among control aspects that hold neither game state nor ball state. */
    boost::shared_ptr<TestReferee> InstallAlone() {
        ExpectErrorLine("(SoccerRuleAspect) ERROR: could not get GameStateAspect");
        ExpectErrorLine("(SoccerRuleAspect) ERROR: could not get BallStateAspect");
        ExpectErrorLine("(SoccerBase) ERROR: SoccerRuleAspect, found no ball body node");
        boost::shared_ptr<TestReferee> referee(new TestReferee());
        EXPECT_TRUE(mCore->Install(referee, "/sys/server/gamecontrol/SoccerRuleAspect"));
        return referee;
    }

    static void ExpectRect(const salt::AABB2& rect, float minX, float maxX, float minY,
                           float maxY) {
        EXPECT_FLOAT_EQ(rect.minVec.x(), minX);
        EXPECT_FLOAT_EQ(rect.maxVec.x(), maxX);
        EXPECT_FLOAT_EQ(rect.minVec.y(), minY);
        EXPECT_FLOAT_EQ(rect.maxVec.y(), maxY);
    }
};

TEST_F(RefereeFrameTest, WithoutVariablesEveryReadIsLoggedInOrderAndStartValuesStay) {
    boost::shared_ptr<TestReferee> referee = InstallAlone();
    ExpectErrorLine("soccer variable");
    // Drops what installing the referee logged, so that the 18 lines counted below come from this
    // one UpdateCached call.
    mErrors->Clear();
    referee->UpdateCached();
    const char* names[] = {"BallRadius",        "RuleGoalPauseTime", "RuleKickInPauseTime",
                           "RuleHalfTime",      "RuleDropBallTime",  "FieldLength",
                           "FieldWidth",        "GoalWidth",         "FreeKickDistance",
                           "FreeKickMoveDist",  "GoalKickDist",      "AutomaticKickOff",
                           "WaitBeforeKickOff", "SingleHalfTime",    "UseOffside",
                           "PenaltyLength",     "PenaltyWidth",      "GoalHeight"};
    const std::vector<std::string> lines = mErrors->Lines();
    // Has to be fatal: the loop indexes names by line number, and a nineteenth line would read
    // past the array.
    ASSERT_EQ(lines.size(), 18u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], std::string("ERROR: (SoccerBase: SoccerRuleAspect) soccer variable '") +
                                names[i] + "' not found");
    }
    EXPECT_FLOAT_EQ(referee->mBallRadius, 0.111f);
    EXPECT_FLOAT_EQ(referee->mGoalPauseTime, 3.0f);
    EXPECT_FLOAT_EQ(referee->mHalfTime, 135.0f);
    EXPECT_FLOAT_EQ(referee->mFreeKickDist, 9.15f);
    EXPECT_FLOAT_EQ(referee->mFreeKickMoveDist, 15.15f);
    // Values the constructor leaves to the implementer start as the league's field.
    ExpectRect(referee->mRightPenaltyArea, 13.2f, 15.0f, -3.0f, 3.0f);
}

TEST_F(RefereeFrameTest, FieldAreasFollowTheVariables) {
    boost::shared_ptr<TestReferee> referee = InstallAlone();
    // Five of the eighteen variables are set below, so thirteen are still logged as not found. The
    // text leaves out the variable's name to fit them all.
    ExpectErrorLine("soccer variable");
    SetSoccerVar("FieldLength", 18.0f);
    SetSoccerVar("FieldWidth", 12.0f);
    SetSoccerVar("GoalWidth", 2.1f);
    SetSoccerVar("PenaltyLength", 1.8f);
    SetSoccerVar("PenaltyWidth", 3.9f);
    referee->UpdateCached();
    // The halves reach 10 m past the lines: 18 / 2 + 10 = 19 and 12 / 2 + 10 = 16. The penalty
    // areas start at 9 - 1.8 = 7.2 and reach (3.9 + 2.1) / 2 = 3 to either side.
    ExpectRect(referee->mRightHalf, 0, 19, -16, 16);
    ExpectRect(referee->mLeftHalf, -19, 0, -16, 16);
    ExpectRect(referee->mRightPenaltyArea, 7.2f, 9, -3, 3);
    ExpectRect(referee->mLeftPenaltyArea, -9, -7.2f, -3, 3);
}

TEST_F(RefereeFrameTest, NegativeMoveDistanceIsRefused) {
    ExpectErrorLine("(SoccerRuleAspect) ERROR: soccer variable 'FreeKickMoveDist' -1 is negative");
    BuildField();
    SetSoccerVar("FreeKickMoveDist", -1.0f);
    RefreshParameters();
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(RefereeFrameTest, WithoutBallBodyTheRefereeDoesNothing) {
    Create<GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
    ExpectErrorLine("soccer variable");
    ExpectErrorLine("found no ball");
    ExpectErrorLine("collision recorder");
    Create<BallStateAspect>("BallStateAspect", "/sys/server/gamecontrol/BallStateAspect");
    boost::shared_ptr<TestReferee> referee(new TestReferee());
    ASSERT_TRUE(mCore->Install(referee, "/sys/server/gamecontrol/SoccerRuleAspect"));
    boost::shared_ptr<GameStateAspect> gameState = boost::dynamic_pointer_cast<GameStateAspect>(
        mCore->Get("/sys/server/gamecontrol/GameStateAspect"));
    gameState->SetPlayMode(PM_PLAY_ON);
    // The 100 steps below last 2 s, twice this half time, so a referee applying its rules would
    // have left PM_PLAY_ON.
    referee->mHalfTime = 1.0f;
    for (int i = 0; i < 100; ++i) mGameControl->Update(0.02f);
    EXPECT_EQ(gameState->GetPlayMode(), PM_PLAY_ON);
}

class RefereeDispatchTest : public RefereeFixture {};

TEST_F(RefereeDispatchTest, UnknownPlayModeIsLoggedEveryStepAndOffsideDoesNothing) {
    ExpectErrorLine("ERROR: (SoccerRuleAspect) unknown play mode 17");
    mGameState->SetPlayMode(static_cast<TPlayMode>(17));
    Step(3);
    EXPECT_EQ(mErrors->Lines().size(), 3u);
    mGameState->SetPlayMode(PM_OFFSIDE_LEFT);
    // x = 20 is well past the goal line at 15, yet the offside mode must neither react to the ball
    // nor log anything more.
    mReferee->MoveBall(salt::Vector3f(20, 0, 0.04f));
    Step(3);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_OFFSIDE_LEFT);
    EXPECT_EQ(mErrors->Lines().size(), 3u);
}

TEST_F(RefereeDispatchTest, HalfTimeSwitchesAndRunsTheNewModesRuleInTheSameStep) {
    // An agent has to be connected, or the BeforeKickOff rule leaves the ball where it is.
    AddAgent(1, TI_LEFT, salt::Vector3f(-3, 0, 0.1f));
    mReferee->mHalfTime = 0.1f;
    mGameState->SetPlayMode(PM_PLAY_ON);
    mReferee->MoveBall(salt::Vector3f(4, 4, 0.04f));
    while (mGameState->GetTime() < 0.1f) Step();
    Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_BEFORE_KICK_OFF);
    EXPECT_EQ(mGameState->GetGameHalf(), 2);
    // The BeforeKickOff rule of that step has put the ball on the centre spot.
    EXPECT_NEAR(mBallBody->GetPosition().x(), 0.0f, 1e-4f);
}

TEST_F(RefereeDispatchTest, SecondHalfEndsAtTwiceTheHalfTimeOrFirstWithSingleHalf) {
    mReferee->mHalfTime = 0.1f;
    // The half is set by hand while the clock is still near zero. Passing 0.1 s must therefore not
    // end the game; the limit in half 2 is 2 x 0.1 = 0.2 s.
    mGameState->SetGameHalf(2);
    mGameState->SetPlayMode(PM_PLAY_ON);
    while (mGameState->GetTime() < 0.1f) Step();
    Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    while (mGameState->GetPlayMode() == PM_PLAY_ON) Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_GAME_OVER);
    EXPECT_GE(mGameState->GetTime(), 0.2f);
}

TEST_F(RefereeDispatchTest, HalvesOfTheLeagueEndOnTheirExactStep) {
    // 300 s halves are 15000 steps of 0.02 s; a float sum of the steps ends each a few late.
    ASSERT_FLOAT_EQ(mReferee->mHalfTime, 300.0f);
    mGameState->SetPlayMode(PM_PLAY_ON);
    int steps = 0;
    // The bound of 16000 ends the loop even if the half never changes.
    for (; mGameState->GetGameHalf() == 1 && steps < 16000; ++steps) mGameControl->Update(0.02f);
    EXPECT_EQ(steps, 15000);
    EXPECT_EQ(mGameState->GetTime(), 300.0f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_BEFORE_KICK_OFF);
    // The second half is counted from this kick-off, including the time spent in the kick-off
    // mode, while the clock runs on from 300 to 600.
    mGameState->KickOff(TI_RIGHT);
    steps = 0;
    for (; mGameState->GetPlayMode() != PM_GAME_OVER && steps < 16000; ++steps) {
        mGameControl->Update(0.02f);
    }
    EXPECT_EQ(steps, 15000);
    EXPECT_EQ(mGameState->GetTime(), 600.0f);
}

TEST_F(RefereeDispatchTest, SingleHalfEndsTheGameAtHalfTime) {
    SetSoccerVar("SingleHalfTime", true);
    SetSoccerVar("RuleHalfTime", 0.1f);
    // The mode goes straight to PM_PLAY_ON, so no BeforeKickOff step comes along to read the two
    // variables.
    RefreshParameters();
    mGameState->SetPlayMode(PM_PLAY_ON);
    for (int i = 0; i < 10 && mGameState->GetPlayMode() == PM_PLAY_ON; ++i) Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_GAME_OVER);
    EXPECT_EQ(mGameState->GetGameHalf(), 1);
}

TEST_F(RefereeDispatchTest, FirstBeforeKickOffStepOfACoreReadsTheParametersOnce) {
    SetSoccerVar("RuleHalfTime", 100.0f);
    Step();
    EXPECT_FLOAT_EQ(mReferee->mHalfTime, 100.0f);
    // The one automatic reading has been used up by the step above, so 50 goes unnoticed and
    // mHalfTime keeps 100.
    SetSoccerVar("RuleHalfTime", 50.0f);
    Step();
    EXPECT_FLOAT_EQ(mReferee->mHalfTime, 100.0f);
}

}  // namespace
}  // namespace korvanti_test
