/*
 * Tests the aspect that keeps the state of a match: teams and uniform numbers, start positions,
 * play mode, clocks, kick-off side, score and half. Each test drives the aspect directly through
 * its own methods, calling Update with a chosen time step instead of running the simulation. Play
 * mode links several of these parts, since it decides whether game time runs, restarts the mode
 * clock when it changes, and is what a kick-off sets. Log lines are checked through the fixture's
 * recorded output, and error lines are announced before the call that causes them.
 */
#include "plugin/gamestateaspect.h"

#include <gtest/gtest.h>

#include "oxygen/scene.h"
#include "plugin/agentstate.h"
#include "salt/random.h"
#include "soccerfixture.h"

namespace korvanti_test {
namespace {

class GameStateAspectTest : public SoccerFixture {
protected:
    void SetUp() override {
        SoccerFixture::SetUp();
        // The sizes are set before the aspect is created so that it works with them. The start
        // positions expected below follow from this width, length and radius.
        SetSoccerVar("FieldWidth", 64.0f);
        SetSoccerVar("FieldLength", 100.0f);
        SetSoccerVar("AgentRadius", 3.5f);
        mGameState =
            Create<GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
        ASSERT_TRUE(mGameState);
    }

    boost::shared_ptr<AgentState> NewAgent() {
        // The state is made by class name and not linked into the node tree; the uniform requests
        // need only the object itself.
        return boost::dynamic_pointer_cast<AgentState>(mCore->New("AgentState"));
    }
};

TEST_F(GameStateAspectTest, LinksWithoutAnActiveScene) {
    // With the scene gone, linking must still succeed and the field sizes must still be read: x =
    // -100 / 2 + 2 * 3.5 = -43.
    mScene->Unlink();
    boost::shared_ptr<GameStateAspect> second =
        Create<GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/Second");
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->RequestInitPosition(TI_LEFT).x(), -43.0f);
}

TEST_F(GameStateAspectTest, FirstTwoTeamNamesTakeTheSidesAndAThirdIsRefused) {
    ExpectErrorLine("ERROR: (GameStateAspect::RequestUniform) invalid teamname C");
    boost::shared_ptr<AgentState> a = NewAgent(), b = NewAgent(), c = NewAgent(), d = NewAgent();
    EXPECT_TRUE(mGameState->RequestUniform(a, "A", 0));
    EXPECT_TRUE(mGameState->RequestUniform(b, "B", 0));
    // Both sides have names by now, and C matches neither, so the agent keeps no team. The next
    // request, with the known name A, still succeeds and gets the second number on the left side.
    EXPECT_FALSE(mGameState->RequestUniform(c, "C", 0));
    EXPECT_TRUE(mGameState->RequestUniform(d, "A", 0));
    EXPECT_EQ(a->GetTeamIndex(), TI_LEFT);
    EXPECT_EQ(b->GetTeamIndex(), TI_RIGHT);
    EXPECT_EQ(c->GetTeamIndex(), TI_NONE);
    EXPECT_EQ(d->GetTeamIndex(), TI_LEFT);
    EXPECT_EQ(d->GetUniformNumber(), 2);
    EXPECT_EQ(a->GetPerceptName(PT_DEFAULT), "P");
    EXPECT_EQ(a->GetPerceptName(PT_TEAM), "A");
    EXPECT_EQ(a->GetPerceptName(PT_LONG_NAME), "player");
    EXPECT_TRUE(mNormal->Contains("(GameStateAspect) handed out uniform number 2 for team A"));
}

// Asking for number 0 means any free number. The eleven requests get 1 to 11 in order; with none
// left the request remains at 0, which cannot be inserted and is refused.
TEST_F(GameStateAspectTest, ElevenNumbersPerSideThenNumberZeroIsRefused) {
    ExpectErrorLine("cannot insert uniform number 0 to team A");
    for (int n = 1; n <= 11; ++n) {
        boost::shared_ptr<AgentState> agent = NewAgent();
        ASSERT_TRUE(mGameState->RequestUniform(agent, "A", 0));
        EXPECT_EQ(agent->GetUniformNumber(), n);
    }
    EXPECT_FALSE(mGameState->RequestUniform(NewAgent(), "A", 0));
}

TEST_F(GameStateAspectTest, ExplicitNumbersOutsideTheRangeAreTakenOnce) {
    ExpectErrorLine("cannot insert uniform number 20 to team A");
    // A number asked for by name is not held to the range 1 to 11. Only its being taken already
    // makes the second request fail.
    EXPECT_TRUE(mGameState->RequestUniform(NewAgent(), "A", 20));
    EXPECT_FALSE(mGameState->RequestUniform(NewAgent(), "A", 20));
}

TEST_F(GameStateAspectTest, ReturnedNumberIsHandedOutAgain) {
    for (int n = 1; n <= 5; ++n) mGameState->RequestUniform(NewAgent(), "A", 0);
    // With 1 to 5 held and 3 given back, the next request gets 3 and not 6: the search takes the
    // lowest free number.
    EXPECT_TRUE(mGameState->ReturnUniform(TI_LEFT, 3));
    boost::shared_ptr<AgentState> agent = NewAgent();
    ASSERT_TRUE(mGameState->RequestUniform(agent, "A", 0));
    EXPECT_EQ(agent->GetUniformNumber(), 3);
}

TEST_F(GameStateAspectTest, ReturningANumberNotHeldIsAnError) {
    ExpectErrorLine(
        "ERROR: (GameStateAspect::ReturnUniform) cannot erase uniform number 0 from team 0");
    EXPECT_FALSE(mGameState->ReturnUniform(TI_NONE, 0));
    // One failed return must log one line, not a second one for the side that does not exist.
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(GameStateAspectTest, StartPositionsWalkDownTheWidthThenStartANewRow) {
    // With a half width of 32 and a radius of 3.5, y starts at 32 - 7 = 25 and falls by 10.5,
    // three radii, for each agent. After -27.5 the next value would be -38, beyond the edge at
    // -32, so y returns to 25 and x moves two radii towards the centre, from -43 to -36.
    const float expected[][2] = {{-43, 25},  {-43, 14.5f},  {-43, 4}, {-43, -6.5f},
                                 {-43, -17}, {-43, -27.5f}, {-36, 25}};
    for (const auto& xy : expected) {
        const salt::Vector3f pos = mGameState->RequestInitPosition(TI_LEFT);
        EXPECT_FLOAT_EQ(pos.x(), xy[0]);
        EXPECT_FLOAT_EQ(pos.y(), xy[1]);
        EXPECT_FLOAT_EQ(pos.z(), 3.5f);
    }
    // The right side begins at its own first place, mirrored in x, although the left has already
    // handed out seven: each side keeps its own count.
    const salt::Vector3f right = mGameState->RequestInitPosition(TI_RIGHT);
    EXPECT_FLOAT_EQ(right.x(), 43.0f);
    // An agent without a side gets a position too, at a height of 10 instead of the agent radius.
    const salt::Vector3f none = mGameState->RequestInitPosition(TI_NONE);
    EXPECT_FLOAT_EQ(none.z(), 10.0f);
    EXPECT_FLOAT_EQ(mGameState->RequestInitOrientation(TI_LEFT), -90.0f);
    EXPECT_FLOAT_EQ(mGameState->RequestInitOrientation(TI_RIGHT), 90.0f);
}

TEST_F(GameStateAspectTest, GameTimeRunsOnlyOutsideBeforeKickOffAndGameOver) {
    // Before kick-off only the mode clock moves; the game clock stays at 0.
    mGameState->Update(0.5f);
    EXPECT_FLOAT_EQ(mGameState->GetTime(), 0.0f);
    EXPECT_FLOAT_EQ(mGameState->GetModeTime(), 0.5f);
    mGameState->SetPlayMode(PM_BEFORE_KICK_OFF);  // the current mode: the timer keeps running
    mGameState->Update(0.5f);
    EXPECT_FLOAT_EQ(mGameState->GetModeTime(), 1.0f);
    EXPECT_FALSE(mNormal->Contains("playmode changed"));

    mGameState->SetPlayMode(PM_PLAY_ON);
    mGameState->Update(2.0f);
    // The change comes at game time 2, which becomes the time of the last mode change, and the
    // mode clock starts again from 0. The 0.25 s that follow then count on both clocks: 2.25 and
    // 0.25.
    mGameState->SetPlayMode(PM_KICK_IN_LEFT);
    mGameState->Update(0.25f);
    EXPECT_FLOAT_EQ(mGameState->GetTime(), 2.25f);
    EXPECT_FLOAT_EQ(mGameState->GetLastModeChange(), 2.0f);
    EXPECT_FLOAT_EQ(mGameState->GetModeTime(), 0.25f);
    EXPECT_TRUE(mNormal->Contains("(GameStateAspect) playmode changed to KickIn_Left at t=2\n"));

    mGameState->SetPlayMode(PM_GAME_OVER);
    // Game over freezes the game clock at 2.25 while the mode clock goes on from 0 to 9.
    mGameState->Update(9.0f);
    EXPECT_FLOAT_EQ(mGameState->GetTime(), 2.25f);
    EXPECT_FLOAT_EQ(mGameState->GetModeTime(), 9.0f);
}

TEST_F(GameStateAspectTest, TimesStayOnTheCycleGridOverLongGames) {
    // Every step of 25000 (500 s) reads as the float of its multiple of 0.02 s, which a monitor
    // shows as "0.1", not "0.099999994"; summed in float the 500 s come to 499.88.
    const auto run500s = [this](float (GameStateAspect::*clock)() const, float start) {
        int offGrid = 0, firstOff = 0;
        for (int i = 1; i <= 25000; ++i) {
            mGameState->Update(0.02f);
            // The expected value is computed in double and rounded to float once, so the
            // comparison can be exact. A clock that added up 0.02f in float would drift away from
            // it.
            if ((*mGameState.*clock)() != static_cast<float>(start + i / 50.0)) {
                // Misses are counted and only the first is kept, so a drifting clock gives one
                // message and not thousands.
                if (offGrid++ == 0) firstOff = i;
            }
        }
        EXPECT_EQ(offGrid, 0) << "first off the grid after step " << firstOff;
    };
    run500s(&GameStateAspect::GetModeTime, 0.0);
    EXPECT_EQ(mGameState->GetTime(), 0.0f);
    mGameState->SetPlayMode(PM_PLAY_ON);
    run500s(&GameStateAspect::GetTime, 0.0);
    EXPECT_EQ(mGameState->GetModeTime(), 500.0f);
    mGameState->SetPlayMode(PM_KICK_IN_LEFT);
    EXPECT_EQ(mGameState->GetLastModeChange(), 500.0f);
    // This run starts at 500 s, so it shows that the game clock stays on the grid across a mode
    // change, up to 1000 s.
    run500s(&GameStateAspect::GetTime, 500.0);
    EXPECT_EQ(mGameState->GetModeTime(), 500.0f);
    mGameState->SetPlayMode(PM_GAME_OVER);
    run500s(&GameStateAspect::GetModeTime, 0.0);
}

TEST_F(GameStateAspectTest, KickOffWithoutSideDrawsItFromTheSharedEngine) {
    // u <= 0.5 gives the left side; every draw advances the process-wide engine.
    for (unsigned seed = 0; seed < 8; ++seed) {
        salt::RandomEngine::instance().seed(seed);
        // A private engine with the same seed foretells the draw. The shared engine must
        // afterwards give the same next number as the copy, which holds only if the kick-off drew
        // exactly once.
        salt::RandomEngine copy(seed);
        const bool left = salt::RandomEngine::ToUnit(copy()) <= 0.5;
        // Goes back to the mode before kick-off, so that each seed starts from the same state and
        // not from the previous round's kick-off.
        mGameState->SetPlayMode(PM_BEFORE_KICK_OFF);
        mGameState->KickOff(TI_NONE);
        EXPECT_EQ(mGameState->GetPlayMode(), left ? PM_KICK_OFF_LEFT : PM_KICK_OFF_RIGHT);
        EXPECT_EQ(salt::RandomEngine::instance()(), copy());
    }
}

TEST_F(GameStateAspectTest, SecondHalfStartsWithTheSideThatDidNotStartTheFirst) {
    for (TTeamIndex first : {TI_LEFT, TI_RIGHT}) {
        SCOPED_TRACE(first);
        // Each round needs a fresh aspect, because the side of the first kick-off is remembered
        // and would otherwise carry over from the round before.
        mGameState = boost::dynamic_pointer_cast<GameStateAspect>(mCore->New("GameStateAspect"));
        ASSERT_TRUE(mGameState);
        mGameState->KickOff(first);
        // A kick-off after a goal in the first half changes nothing.
        mGameState->KickOff(first == TI_LEFT ? TI_RIGHT : TI_LEFT);
        mGameState->SetGameHalf(2);
        // This is the first number of an engine seeded with 7. If the kick-off below used up a
        // draw, the shared engine would already be at its second number and the last check would
        // fail.
        const unsigned drawBefore = salt::RandomEngine(7)();
        salt::RandomEngine::instance().seed(7);
        mGameState->KickOff(TI_NONE);
        EXPECT_EQ(mGameState->GetPlayMode(),
                  first == TI_LEFT ? PM_KICK_OFF_RIGHT : PM_KICK_OFF_LEFT);
        // No side was drawn.
        EXPECT_EQ(salt::RandomEngine::instance()(), drawBefore);
    }
}

TEST_F(GameStateAspectTest, ScoresHalvesAndNamesIgnoreSidesOtherThanLeftAndRight) {
    mGameState->ScoreTeam(TI_LEFT);
    mGameState->ScoreTeam(TI_NONE);
    EXPECT_EQ(mGameState->GetScore(TI_LEFT), 1);
    EXPECT_EQ(mGameState->GetScore(TI_RIGHT), 0);
    EXPECT_EQ(mGameState->GetScore(TI_NONE), 0);
    // There are only halves 1 and 2. A 3 is ignored and leaves the half at 1; it is not clamped to
    // 2.
    mGameState->SetGameHalf(3);
    EXPECT_EQ(mGameState->GetGameHalf(), 1);
    mGameState->SetGameHalf(2);
    EXPECT_EQ(mGameState->GetGameHalf(), 2);
    mGameState->SetTeamName(TI_NONE, "X");
    EXPECT_EQ(mGameState->GetTeamName(TI_NONE), "");
    // An empty name leaves the side free for the next one.
    EXPECT_EQ(mGameState->InsertTeamName(""), TI_LEFT);
    // B gets the left side although the call before was also answered with left, so a side counts
    // as taken only once its name is not empty.
    EXPECT_EQ(mGameState->InsertTeamName("B"), TI_LEFT);
}

}  // namespace
}  // namespace korvanti_test
