#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/simulationserver.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "plugin/soccerruleaspect.h"
#include "salt/random.h"
#include "soccerfixture.h"
#include "support/expectnear.h"
#include "testreferee.h"

namespace korvanti_test {
namespace {

// How near a placed ball or agent must come to its place.
const float kTolerance = 1e-3f;

class RefereeTest : public RefereeFixture {
protected:
    RefereeTest() : RefereeFixture(42) {}

    /** Puts the ball at rest at pos and has agent id push it to velocity vel in one cycle. */
    void Kick(int id, const salt::Vector3f& pos, const salt::Vector3f& vel) {
        mReferee->MoveBall(pos);
        mBall->SetKickForce(kPhysicsStepsPerCycle, vel * (mBallBody->GetMass() / 0.02f),
                            salt::Vector3f(0, 0, 0), Aspect(id));
    }

    /** The end of a step as the ball state and the referee see it, with the ball put at rest at
        pos before any collision pass has met it there. */
    void SeeStepEndAt(const salt::Vector3f& pos) {
        mReferee->MoveBall(pos);
        mBallState->Update(0.02f);
        mReferee->Update(0.02f);
    }

    /** Steps until the play mode differs from mode; false after limit steps. */
    bool StepUntilModeLeaves(TPlayMode mode, int limit = 500) {
        for (int i = 0; i < limit; ++i) {
            if (mGameState->GetPlayMode() != mode) return true;
            Step();
        }
        return mGameState->GetPlayMode() != mode;
    }

    /** Play on, with a left agent 1 and a right agent 2 far from the ball's paths. */
    void StartPlayOn() {
        AddAgent(1, TI_LEFT, salt::Vector3f(-5, -3, 0.1f));
        AddAgent(2, TI_RIGHT, salt::Vector3f(5, -3, 0.1f));
        mGameState->SetPlayMode(PM_PLAY_ON);
    }
};

TEST_F(RefereeTest, BallOverTheSideLineGivesTheOtherTeamAKickInOnTheLine) {
    StartPlayOn();
    Kick(1, salt::Vector3f(3, 8, 0.04f), salt::Vector3f(0, 2, 0));
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_IN_RIGHT);
    EXPECT_NEAR(mReferee->mFreeKickPos.x(), 3.0f, 0.01f);
    EXPECT_EQ(mReferee->mFreeKickPos.y(), 10.0f);
    EXPECT_EQ(mReferee->mFreeKickPos.z(), 0.04f);
    // After the pause the ball is held on the spot until someone plays it.
    Step(60);
    ExpectNear(mBallBody->GetPosition(), mReferee->mFreeKickPos, 0.01f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_IN_RIGHT);
}

TEST_F(RefereeTest, UnplayedKickInEndsInADropBallInsideTheField) {
    StartPlayOn();
    Kick(2, salt::Vector3f(3, -8, 0.04f), salt::Vector3f(0, -2, 0));
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_IN_LEFT);
    ASSERT_TRUE(StepUntilModeLeaves(PM_KICK_IN_LEFT, 20 * 50));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    // A ball dropped on the line would count as out at once and restart the kick-in for ever.
    EXPECT_NEAR(mBallBody->GetPosition().y(), -9.95f, 1e-3f);
    Step(100);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
}

class RefereeGoalKickOffTest : public RefereeTest,
                               public ::testing::WithParamInterface<TTeamIndex> {};

TEST_P(RefereeGoalKickOffTest, GoalScoresPausesAndTheConcedingSideKicksOffUntilItPlays) {
    const TTeamIndex goal = GetParam();
    const TTeamIndex scorer = SoccerBase::OpponentTeam(goal);
    const float side = goal == TI_RIGHT ? 1.0f : -1.0f;
    StartPlayOn();
    Kick(scorer == TI_LEFT ? 1 : 2, salt::Vector3f(side * 13, 0.3f, 0.04f),
         salt::Vector3f(side * 3, 0, 0));
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON));
    const TPlayMode scored = scorer == TI_LEFT ? PM_GOAL_LEFT : PM_GOAL_RIGHT;
    EXPECT_EQ(mGameState->GetPlayMode(), scored);
    EXPECT_EQ(mGameState->GetScore(scorer), 1);
    EXPECT_EQ(mGameState->GetScore(goal), 0);
    const float scoredAt = mGameState->GetTime();
    ASSERT_TRUE(StepUntilModeLeaves(scored));
    const TPlayMode kickOff = goal == TI_LEFT ? PM_KICK_OFF_LEFT : PM_KICK_OFF_RIGHT;
    EXPECT_EQ(mGameState->GetPlayMode(), kickOff);
    EXPECT_NEAR(mGameState->GetTime() - scoredAt, 3.0f, 0.03f);
    ExpectNear(mBallBody->GetPosition(), salt::Vector3f(0, 0, 0.04f), 0.01f);
    // The kick-off lasts until the ball is played, then play goes on.
    Step(50);
    EXPECT_EQ(mGameState->GetPlayMode(), kickOff);
    Kick(goal == TI_LEFT ? 1 : 2, salt::Vector3f(0, 0, 0.04f), salt::Vector3f(-side, 0, 0));
    Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
}

INSTANTIATE_TEST_SUITE_P(BothGoals, RefereeGoalKickOffTest, ::testing::Values(TI_LEFT, TI_RIGHT),
                         [](const ::testing::TestParamInfo<TTeamIndex>& info) {
                             return std::string(info.param == TI_LEFT ? "Left" : "Right");
                         });

TEST_F(RefereeTest, BallAtRestJustOverTheSideLineIsOut) {
    StartPlayOn();
    mReferee->MoveBall(salt::Vector3f(3, 9.9f, 0.04f));
    Step();
    ASSERT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    // Half a metre over the 20 m field's side line, well within its half length.
    Kick(2, salt::Vector3f(3, 10.5f, 0.04f), salt::Vector3f(0, 0, 0));
    Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_KICK_IN_LEFT);
    ExpectNear(mReferee->mFreeKickPos, salt::Vector3f(3, 10, 0.04f), kTolerance);
}

// A ball at or moving towards the right goal line; the left goal's case is its mirror image.
struct GoalCase {
    const char* name;
    float x, y, velX;  // velX 0: at rest
    bool goal;
};

void PrintTo(const GoalCase& c, std::ostream* os) {
    *os << c.name;
}

/** A table of cases at the right goal, each also played mirrored at the left goal. */
template <class Case>
class RefereeBothGoalsTest : public RefereeTest,
                             public ::testing::WithParamInterface<std::tuple<Case, TTeamIndex> > {
protected:
    const Case& TheCase() const { return std::get<0>(this->GetParam()); }
    TTeamIndex Goal() const { return std::get<1>(this->GetParam()); }
    /** The sign of x at the goal. */
    float Side() const { return Goal() == TI_RIGHT ? 1.0f : -1.0f; }
    /** The attackers touch the ball last: a ball they put out would be a goal kick. */
    int Attacker() const { return Goal() == TI_RIGHT ? 1 : 2; }
    /** The verdict on a ball the attackers sent over the goal's line: their goal, or else (out,
        last touched by them) the defenders' goal kick with no score. */
    void ExpectGoalOrGoalKick(bool scored) {
        const TTeamIndex scorer = SoccerBase::OpponentTeam(Goal());
        if (scored) {
            EXPECT_EQ(mGameState->GetPlayMode(), scorer == TI_LEFT ? PM_GOAL_LEFT : PM_GOAL_RIGHT);
            EXPECT_EQ(mGameState->GetScore(scorer), 1);
            return;
        }
        EXPECT_EQ(mGameState->GetPlayMode(),
                  Goal() == TI_RIGHT ? PM_GOAL_KICK_RIGHT : PM_GOAL_KICK_LEFT)
            << SoccerBase::PlayModeName(mGameState->GetPlayMode());
        EXPECT_EQ(mGameState->GetScore(TI_LEFT) + mGameState->GetScore(TI_RIGHT), 0);
    }

public:
    /** The case's name and the goal's side, for the test names. */
    static std::string Name(const ::testing::TestParamInfo<std::tuple<Case, TTeamIndex> >& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == TI_LEFT ? "Left" : "Right");
    }
};

using RefereeGoalTest = RefereeBothGoalsTest<GoalCase>;

TEST_P(RefereeGoalTest, OnlyABallWhollyOverTheLineBetweenThePostsIsAGoal) {
    const GoalCase& c = TheCase();
    const TTeamIndex goal = Goal();
    StartPlayOn();
    Kick(Attacker(), salt::Vector3f(Side() * c.x, c.y, 0.04f),
         salt::Vector3f(Side() * c.velX, 0, 0));
    const bool left = StepUntilModeLeaves(PM_PLAY_ON, 200);
    if (!c.goal) {
        EXPECT_FALSE(left) << SoccerBase::PlayModeName(mGameState->GetPlayMode());
        EXPECT_EQ(mGameState->GetScore(TI_LEFT) + mGameState->GetScore(TI_RIGHT), 0);
        return;
    }
    ASSERT_TRUE(left);
    const TTeamIndex scorer = SoccerBase::OpponentTeam(goal);
    EXPECT_EQ(mGameState->GetPlayMode(), scorer == TI_LEFT ? PM_GOAL_LEFT : PM_GOAL_RIGHT);
    EXPECT_EQ(mGameState->GetScore(scorer), 1);
    EXPECT_EQ(mGameState->GetScore(goal), 0);
    // Scored when wholly over the line, not before.
    EXPECT_GE(std::fabs(mBallBody->GetPosition().x()), 15.04f);
}

INSTANTIATE_TEST_SUITE_P(
    BothGoals, RefereeGoalTest,
    ::testing::Combine(
        ::testing::Values(GoalCase{"RestShortOfTheLine", 14.93f, 0.3f, 0, false},
                          GoalCase{"RestTouchingTheLine", 14.96f, 0.3f, 0, false},
                          GoalCase{"RestOnTheLine", 15.0f, -0.3f, 0, false},
                          GoalCase{"RestAlmostOver", 15.03f, 0.3f, 0, false},
                          GoalCase{"RestWhollyOver", 15.06f, 0.3f, 0, true},
                          GoalCase{"SlowRollIn", 14.7f, 0.3f, 0.5f, true},
                          // A hard shot (pushed to 16.8 m/s, it rolls on at 12 m/s, 6 cm per
                          // physics step) from four points one physics step's travel apart: the
                          // ball gets wholly over the line in each of the four steps of a cycle.
                          GoalCase{"HardShot0", 12.0f, -0.5f, 16.8f, true},
                          GoalCase{"HardShot1", 12.06f, -0.5f, 16.8f, true},
                          GoalCase{"HardShot2", 12.12f, -0.5f, 16.8f, true},
                          GoalCase{"HardShot3", 12.18f, -0.5f, 16.8f, true}),
        ::testing::Values(TI_LEFT, TI_RIGHT)),
    RefereeGoalTest::Name);

// A ball struck in the air just in front of the right goal (the left goal's case is its mirror
// image), falling as it nears the line.
struct LobCase {
    const char* name;
    float x, z, velX, velZ;
    bool overTheBar;  // flies over the crossbar untouched
    bool goal;
};

void PrintTo(const LobCase& c, std::ostream* os) {
    *os << c.name;
}

using RefereeLobTest = RefereeBothGoalsTest<LobCase>;

TEST_P(RefereeLobTest, OnlyABallUnderTheCrossbarIsAGoalWhereverItLands) {
    const LobCase& c = TheCase();
    StartPlayOn();
    Kick(Attacker(), salt::Vector3f(Side() * c.x, 0.3f, c.z),
         salt::Vector3f(Side() * c.velX, 0, c.velZ));
    Step();
    const float flightVelX = mBallBody->GetVelocity().x();
    bool touchedInFlight = false;
    for (int i = 0; i < 100 && mGameState->GetPlayMode() == PM_PLAY_ON; ++i) {
        Step();
        const salt::Vector3f ball = mBallBody->GetPosition();
        if (ball.z() > 0.1f && std::fabs(mBallBody->GetVelocity().x() - flightVelX) > 0.02f) {
            touchedInFlight = true;
        }
    }
    // The case is what it claims: a lob over the bar meets nothing until it lands.
    if (c.overTheBar) {
        ASSERT_FALSE(touchedInFlight);
    }
    ExpectGoalOrGoalKick(c.goal);
}

INSTANTIATE_TEST_SUITE_P(
    BothGoals, RefereeLobTest,
    ::testing::Combine(
        // The lobs over the bar cross the line 6 to 11 cm above it and drop into the goal within
        // a step or two: met by the goal volume before the ball could be called out.
        ::testing::Values(LobCase{"OverTheBar", 14.5f, 1.2f, 3.5f, -1.0f, true, false},
                          LobCase{"SteeplyOverTheBar", 14.6f, 1.3f, 4.0f, -3.0f, true, false},
                          LobCase{"JustOverTheBar", 14.7f, 0.9f, 4.0f, 0.0f, true, false},
                          // Lands on the bar's top and rolls off behind it.
                          LobCase{"OffTheBarsTop", 14.6f, 1.1f, 3.0f, -1.0f, false, false},
                          LobCase{"UnderTheBar", 14.5f, 0.5f, 3.0f, 0.0f, true, true},
                          LobCase{"DroppingUnderTheBar", 14.3f, 1.0f, 3.0f, -0.5f, true, true}),
        ::testing::Values(TI_LEFT, TI_RIGHT)),
    RefereeLobTest::Name);

TEST_F(RefereeTest, ABallThatNobodyTouchedOverTheBarStaysNoGoalWhereItLands) {
    // Without a last toucher a ball off the field changes nothing, so the referee still watches
    // it when it drops into the goal behind the line.
    mGameState->SetPlayMode(PM_PLAY_ON);
    mReferee->MoveBall(salt::Vector3f(14.5f, 0.3f, 1.2f));
    mBallBody->SetVelocity(salt::Vector3f(3.5f, 0, -1.0f));
    Step(50);
    EXPECT_GT(mBallBody->GetPosition().x(), 15.1f);
    EXPECT_LT(mBallBody->GetPosition().z(), 0.1f);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    EXPECT_EQ(mGameState->GetScore(TI_LEFT), 0);
}

TEST_F(RefereeTest, ABallStoppedWhollyOverTheLineInTheStepsLastPhysicsStepIsAGoalNotOut) {
    // A keeper may stop the ball in the physics step that takes it wholly over the line: the
    // goal volume meets it only in the next step, and its speed tells nothing of where it was.
    StartPlayOn();
    Kick(1, salt::Vector3f(15.02f, 0.3f, 0.04f), salt::Vector3f(0, 0, 0));
    Step();
    ASSERT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    // The end of such a step as the aspects see it.
    SeeStepEndAt(salt::Vector3f(15.06f, 0.3f, 0.04f));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    Step();
    EXPECT_EQ(mGameState->GetPlayMode(), PM_GOAL_LEFT);
}

// The step in which the ball gets over the right goal line (the left goal's case is its mirror
// image): a straight path given by where the ball's centre meets the goal line (x = 15) and the
// plane one ball radius behind it (x = 15.04), where the ball is wholly over the line. Near the
// crossbar's height or a post's inner face the solid goal frame (x = 14.95 to 15.05) stands across
// such a path, so no flight takes it: the referee is shown its two ends, x = 14.9 and 15.1, both
// clear of the frame, and the physics goes on from the second.
struct CrossingCase {
    const char* name;
    float yAtLine, zAtLine;
    float yWhollyOver, zWhollyOver;
    bool goal;
};

void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

using RefereeCrossingTest = RefereeBothGoalsTest<CrossingCase>;

TEST_P(RefereeCrossingTest, TheBallIsJudgedWhereItsPathGetsWhollyOverTheLine) {
    const CrossingCase& c = TheCase();
    StartPlayOn();
    // The path's point at x on the goal's side.
    const auto path = [&](float x) {
        const float share = (x - 15.0f) / 0.04f;
        return salt::Vector3f(Side() * x, c.yAtLine + share * (c.yWhollyOver - c.yAtLine),
                              c.zAtLine + share * (c.zWhollyOver - c.zAtLine));
    };
    // The attackers touched it last.
    mBallState->UpdateLastCollidingAgent(Aspect(Attacker()));
    SeeStepEndAt(path(14.9f));
    SeeStepEndAt(path(15.1f));
    // A ball out is called at once; the goal volume, whose reach the ball is in, meets it in the
    // next step.
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON, 2));
    ExpectGoalOrGoalKick(c.goal);
}

INSTANTIATE_TEST_SUITE_P(
    BothGoals, RefereeCrossingTest,
    ::testing::Combine(
        // The goal is 0.8 m high and 2.1 m wide (its posts' inner faces 1.05 m from its middle);
        // the ball's radius is 0.04 m.
        ::testing::Values(
            CrossingCase{"UnderTheBar", 0.3f, 0.79f, 0.3f, 0.79f, true},
            CrossingCase{"OverTheBarByLessThanARadius", 0.3f, 0.82f, 0.3f, 0.82f, false},
            CrossingCase{"UnderTheBarAtTheLineOverItWhollyOver", 0.3f, 0.795f, 0.3f, 0.805f, false},
            CrossingCase{"OverTheBarAtTheLineUnderItWhollyOver", 0.3f, 0.805f, 0.3f, 0.795f, true},
            // A 10 m/s shot rising or dropping at 2 m/s: its step goes on 6 cm past the plane to
            // the bar's other side, which must not change the verdict.
            CrossingCase{"UnderTheBarWhollyOverOverItAtTheStepsEnd", 0.3f, 0.788f, 0.3f, 0.796f,
                         true},
            CrossingCase{"OverTheBarWhollyOverUnderItAtTheStepsEnd", 0.3f, 0.812f, 0.3f, 0.804f,
                         false},
            CrossingCase{"InsideThePost", 1.04f, 0.04f, 1.04f, 0.04f, true},
            CrossingCase{"BesideThePostByLessThanARadius", 1.07f, 0.04f, 1.07f, 0.04f, false},
            CrossingCase{"InsideThePostAtTheLineBesideItWhollyOver", 1.045f, 0.04f, 1.055f, 0.04f,
                         false},
            CrossingCase{"BesideThePostAtTheLineInsideItWhollyOver", 1.055f, 0.04f, 1.045f, 0.04f,
                         true},
            // Going sideways at 2 m/s: on the post's other side by the step's end.
            CrossingCase{"InsideThePostWhollyOverBesideItAtTheStepsEnd", 1.038f, 0.04f, 1.046f,
                         0.04f, true},
            CrossingCase{"BesideThePostWhollyOverInsideItAtTheStepsEnd", 1.062f, 0.04f, 1.054f,
                         0.04f, false}),
        ::testing::Values(TI_LEFT, TI_RIGHT)),
    RefereeCrossingTest::Name);

struct GoalLineCase {
    int kicker;  // 1 left, 2 right
    float startX, startY, velX;
    TPlayMode mode;
    float spotX, spotY;
};

class RefereeGoalLineTest : public RefereeTest,
                            public ::testing::WithParamInterface<GoalLineCase> {};

TEST_P(RefereeGoalLineTest, BallOverAGoalLineGivesCornerOrGoalKickAtItsSpot) {
    const GoalLineCase& c = GetParam();
    StartPlayOn();
    Kick(c.kicker, salt::Vector3f(c.startX, c.startY, 0.04f), salt::Vector3f(c.velX, 0, 0));
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON));
    EXPECT_EQ(mGameState->GetPlayMode(), c.mode);
    ExpectNear(mReferee->mFreeKickPos, salt::Vector3f(c.spotX, c.spotY, 0.04f), kTolerance);
    Step(60);
    ExpectNear(mBallBody->GetPosition(), salt::Vector3f(c.spotX, c.spotY, 0.04f), 0.01f);
    EXPECT_EQ(mGameState->GetPlayMode(), c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, RefereeGoalLineTest,
    ::testing::Values(GoalLineCase{2, 13, 5, 3, PM_CORNER_KICK_LEFT, 14.95f, 9.95f},
                      GoalLineCase{1, 13, 5, 3, PM_GOAL_KICK_RIGHT, 14, 0},
                      GoalLineCase{1, -13, -5, -3, PM_CORNER_KICK_RIGHT, -14.95f, -9.95f},
                      GoalLineCase{2, -13, -5, -3, PM_GOAL_KICK_LEFT, -14, 0},
                      // At rest on the line beside the posts: out at once.
                      GoalLineCase{2, 15, 3, 0, PM_CORNER_KICK_LEFT, 14.95f, 9.95f},
                      GoalLineCase{1, -15, -3, 0, PM_CORNER_KICK_RIGHT, -14.95f, -9.95f},
                      // At rest between the posts behind the goal: no goal volume meets it.
                      GoalLineCase{1, 16, 0.3f, 0, PM_GOAL_KICK_RIGHT, 14, 0},
                      GoalLineCase{2, -16, 0.3f, 0, PM_GOAL_KICK_LEFT, -14, 0}));

TEST_F(RefereeTest, PlayedGoalKickGoesOnOnceTheBallLeavesThePenaltyArea) {
    StartPlayOn();
    Kick(2, salt::Vector3f(-13, -5, 0.04f), salt::Vector3f(-3, 0, 0));
    ASSERT_TRUE(StepUntilModeLeaves(PM_PLAY_ON));
    ASSERT_EQ(mGameState->GetPlayMode(), PM_GOAL_KICK_LEFT);
    Step(60);
    // Played inside the area: the ball moves freely and the mode stays.
    mBall->SetKickForce(kPhysicsStepsPerCycle,
                        salt::Vector3f(0, 0.5f * mBallBody->GetMass() / 0.02f, 0),
                        salt::Vector3f(0, 0, 0), Aspect(1));
    Step(2);
    EXPECT_EQ(mGameState->GetPlayMode(), PM_GOAL_KICK_LEFT);
    EXPECT_GT(mBallBody->GetPosition().y(), 0.005f);
    mBall->SetKickForce(kPhysicsStepsPerCycle,
                        salt::Vector3f(4 * mBallBody->GetMass() / 0.02f, 0, 0),
                        salt::Vector3f(0, 0, 0), Aspect(2));
    ASSERT_TRUE(StepUntilModeLeaves(PM_GOAL_KICK_LEFT, 100));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_PLAY_ON);
    EXPECT_GT(mBallBody->GetPosition().x(), mReferee->mLeftPenaltyArea.maxVec.x());
}

TEST_F(RefereeTest, HalfTimeRestartsWithTheOtherSidesKickOffAndGameOverEndsTheRun) {
    SetSoccerVar("RuleHalfTime", 2.0f);
    SetSoccerVar("AutomaticKickOff", true);
    RefreshParameters();
    AddAgent(1, TI_NONE, salt::Vector3f(-3, 0, 0.1f));
    boost::shared_ptr<oxygen::SimulationServer> simulation =
        boost::dynamic_pointer_cast<oxygen::SimulationServer>(mCore->Get("/sys/server/simulation"));

    ASSERT_TRUE(StepUntilModeLeaves(PM_BEFORE_KICK_OFF));
    const TPlayMode firstKickOff = mGameState->GetPlayMode();
    EXPECT_TRUE(firstKickOff == PM_KICK_OFF_LEFT || firstKickOff == PM_KICK_OFF_RIGHT);
    // Nobody plays the ball: the half ends during the kick-off.
    ASSERT_TRUE(StepUntilModeLeaves(firstKickOff));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_BEFORE_KICK_OFF);
    EXPECT_EQ(mGameState->GetGameHalf(), 2);
    EXPECT_EQ(mGameState->GetTime(), 2.0f);
    ASSERT_TRUE(StepUntilModeLeaves(PM_BEFORE_KICK_OFF));
    const TPlayMode secondKickOff = mGameState->GetPlayMode();
    EXPECT_EQ(secondKickOff,
              firstKickOff == PM_KICK_OFF_LEFT ? PM_KICK_OFF_RIGHT : PM_KICK_OFF_LEFT);
    ASSERT_TRUE(StepUntilModeLeaves(secondKickOff));
    EXPECT_EQ(mGameState->GetPlayMode(), PM_GAME_OVER);
    EXPECT_EQ(mGameState->GetTime(), 4.0f);

    Step(9 * 50 - 1);
    EXPECT_FALSE(mGameState->mFinished);
    Step(1);
    EXPECT_TRUE(mGameState->mFinished);
    Step(49);
    EXPECT_FALSE(simulation->WantsToQuit());
    Step(1);
    EXPECT_TRUE(simulation->WantsToQuit());
}

}  // namespace
}  // namespace korvanti_test

namespace korvanti_test {
namespace {

/** A short scripted game: automatic kick-off, four pushes of the ball a half, both halves. */
class ScriptedGameTest : public SoccerFixture {
protected:
    /** The play-mode changes of one game from a fresh engine seeded with seed. */
    std::vector<std::string> PlayModeLog(unsigned seed) {
        salt::RandomEngine::instance().seed(seed);
        BuildField();
        SetSoccerVar("RuleHalfTime", 12.0f);
        SetSoccerVar("AutomaticKickOff", true);
        SetSoccerVar("WaitBeforeKickOff", 1.0f);
        SetSoccerVar("RuleDropBallTime", 3.0f);
        RefreshParameters();
        AddAgent(1, TI_LEFT, salt::Vector3f(-1.5f, 0.5f, 0.1f));
        AddAgent(2, TI_RIGHT, salt::Vector3f(1.5f, -0.5f, 0.1f));
        const salt::Vector3f pushes[] = {{-3, 0.2f, 0}, {0.5f, 3, 0}, {4, -0.3f, 0}, {0, -2, 0}};
        mNormal->Clear();
        for (int step = 0; step < 50 * 45 && !mGameState->mFinished; ++step) {
            if (step % 150 == 75) {
                const int k = (step / 150) % 4;
                mBall->SetKickForce(
                    kPhysicsStepsPerCycle, pushes[k] * (mBallBody->GetMass() / 0.02f),
                    salt::Vector3f(0, 0, 0), mGameControl->GetAgentAspect(1 + k % 2));
            }
            Step();
        }
        std::vector<std::string> log;
        for (const std::string& line : mNormal->Lines()) {
            if (line.find("playmode changed") != std::string::npos) log.push_back(line);
        }
        return log;
    }

    /** A fresh core for a second game. */
    void Restart() {
        SoccerFixture::TearDown();
        SoccerFixture::SetUp();
    }
};

TEST_F(ScriptedGameTest, SameSeedAndCommandsGiveTheSamePlayModeLog) {
    ExpectErrorLine("(SoccerRuleAspect) ");
    const std::vector<std::string> first = PlayModeLog(2026);
    Restart();
    ExpectErrorLine("(SoccerRuleAspect) ");
    const std::vector<std::string> second = PlayModeLog(2026);
    EXPECT_EQ(first, second);
    // The game went through its phases, not just a few of them.
    ASSERT_GE(first.size(), 8u);
    EXPECT_NE(first.front().find("KickOff_"), std::string::npos);
    EXPECT_NE(first.back().find("GameOver"), std::string::npos);
    int setPieces = 0;
    for (const std::string& line : first) {
        setPieces += line.find("KickIn") != std::string::npos ||
                     line.find("goal_kick") != std::string::npos ||
                     line.find("corner_kick") != std::string::npos ||
                     line.find("Goal_") != std::string::npos;
    }
    EXPECT_GE(setPieces, 2);
}

}  // namespace
}  // namespace korvanti_test
