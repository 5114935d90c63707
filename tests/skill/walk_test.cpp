#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "skill/walkto.h"
#include "skillfixture.h"
#include "utils/trajectory.h"

namespace skill_test {
namespace {

class WalkToProbe : public WalkTo {
public:
    using Action::mObjectKnown;
    using Walk::mPhase;
    using Walk::mStepCount;
    using Walk::mStepCycle;
    using Walk::mStepTime;
    using WalkTo::AcceleratedStep;
    using WalkTo::mArriving;
    using WalkTo::mDone;
    using WalkTo::mFacingAngle;
    using WalkTo::mFacingDir;
    using WalkTo::mLastPlanStep;
    using WalkTo::mPlanByAngle;
    using WalkTo::mPlanTurn;
    using WalkTo::mSpeedCount;
    using WalkTo::mStepForward;
    using WalkTo::mStepKind;
    using WalkTo::mStepLateral;
    using WalkTo::mStepTurn;
    using WalkTo::mTargetInFrame;
    using WalkTo::mTargetPos;
    using WalkTo::mWalkMode;
    using WalkTo::mWalkOffset;
    using WalkTo::mWindowMax;
    using WalkTo::mWindowMin;
    using WalkTo::Plan;
    using WalkTo::SetStepParams;
    using WalkTo::SetTurnParams;
    // Solved leg angles in degrees, by TJointId.
    float Solved(int id) const {
        const bool left = (id % 2) != 0;
        const float* angles = left ? mLeftLegAngles : mRightLegAngles;
        const float rad = angles[(id - (left ? 11 : 12)) / 2];
        return static_cast<float>(rad * 180.0 / M_PI);
    }
    float Vel(int id) const { return mJointVel[id]; }
};

WalkToParam LocalTarget(float x, float y, float dirX = 0.0f, float dirY = 1.0f, float lo = -10.0f,
                        float hi = 10.0f, int mode = 0) {
    return WalkToParam{x, y, 0.0f, dirX, dirY, mode, false, lo, hi};
}

class WalkTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        mWalk = Install<WalkToProbe>("walkto");
    }
    // A perfect robot: the legs reach the angles the last cycle solved for.
    void FollowLegs() {
        for (int id = 11; id <= 22; ++id) SetJoint(id, mWalk->Solved(id));
    }
    std::string Step() {
        const std::string text = Cycle(*mWalk);
        FollowLegs();
        return text;
    }

    boost::shared_ptr<WalkToProbe> mWalk;
};

// Cycle (1-based, from SetParam) in which the phase of each cycle is recorded.
TEST_F(WalkTest, PhasesRunTheirCycleCountsAndAStopRequestEndsAfterTheStopStep) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    std::vector<int> phases;
    std::vector<int> counts;
    int finished = 0;
    for (int cycle = 1; cycle <= 40 && finished == 0; ++cycle) {
        if (cycle == 21) mWalk->mStopRequest = true;
        Step();
        phases.push_back(mWalk->mPhase);
        counts.push_back(mWalk->mStepCount);
        if (mWalk->IsFinished()) finished = cycle;
    }
    // start pose in cycle 1 (knees not there yet), start step 2..8, walking steps of six cycles
    // from 9; the stop request is taken at the plan of step 3 (its third cycle, 23), the step is
    // completed (26), the stop step runs 27..34 and the walk finishes in cycle 35
    std::vector<int> expected;
    expected.push_back(WP_START);
    expected.insert(expected.end(), 7, WP_FIRST_STEP);
    expected.insert(expected.end(), 18, WP_WALKING);
    expected.insert(expected.end(), 8, WP_STOPPING);
    expected.push_back(WP_STOPPED);
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(finished, 35);
    EXPECT_EQ(counts[8], 1);   // cycle 9: the first walking step
    EXPECT_EQ(counts[14], 2);  // cycle 15: the second
    EXPECT_EQ(counts[26], 4);  // the stop step counts as a step
    EXPECT_TRUE(mWalk->mDone);
}

TEST_F(WalkTest, PlansOncePerStepInTheThirdOrFifthCycle) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 1; cycle <= 8; ++cycle) Step();
    // the walk offset moves only when a plan runs
    std::vector<int> planCycles;
    float forward = mWalk->mWalkOffset.y();
    for (int cycle = 9; cycle <= 20; ++cycle) {
        Step();
        if (mWalk->mWalkOffset.y() != forward) planCycles.push_back(cycle);
        forward = mWalk->mWalkOffset.y();
    }
    EXPECT_EQ(planCycles, (std::vector<int>{11, 19}));
}

TEST_F(WalkTest, StoppedGaitDrivesNoLegButHoldsTheArms) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    Step();
    mWalk->mStopRequest = true;
    Step();  // the knees are in the start pose: stopped without a step
    EXPECT_EQ(mWalk->mPhase, WP_STOPPED);
    EXPECT_FALSE(mWalk->IsFinished());
    for (int id = 11; id <= 22; ++id) SetJoint(id, 5.0f);
    Step();
    EXPECT_TRUE(mWalk->IsFinished());
    for (int id = 11; id <= 22; ++id) EXPECT_EQ(mWalk->Vel(id), 0.0f) << id;
    EXPECT_NE(mWalk->Vel(3), 0.0f);
}

TEST_F(WalkTest, ArmsSwingAlternatelyFromStepToStep) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 1; cycle <= 8; ++cycle) Step();
    Step();  // first cycle of step 1 (odd): the left shoulder swings back
    EXPECT_LT(mWalk->Vel(3), mWalk->Vel(4));
    for (int cycle = 10; cycle <= 15; ++cycle) Step();  // first cycle of step 2
    EXPECT_GT(mWalk->Vel(3), mWalk->Vel(4));
}

TEST_F(WalkTest, SwingLegAlternatesFromTheStartStepOn) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    Step();  // start pose
    // For the start step and the four walking steps after it: whether the left knee (17)
    // bent further than the right one (18) at some point of the step, as the swing leg does.
    std::vector<int> leftSwings;
    int step = -1;
    for (int cycle = 2; cycle <= 32; ++cycle) {
        Step();
        if (mWalk->mStepCount != step) {
            step = mWalk->mStepCount;
            leftSwings.push_back(0);
        }
        const float left = mWalk->Solved(17);
        const float right = mWalk->Solved(18);
        if (std::fabs(left - right) > 20.0f) leftSwings.back() = left < right ? 1 : -1;
    }
    ASSERT_EQ(leftSwings.size(), 5u);
    for (size_t k = 1; k < leftSwings.size(); ++k) {
        EXPECT_NE(leftSwings[k], 0) << "no swing in step " << k;
        EXPECT_EQ(leftSwings[k], -leftSwings[k - 1]) << "step " << k;
    }
}

TEST_F(WalkTest, WalkOffsetIsReportedToTheWorldModelEveryCycle) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 1; cycle <= 12; ++cycle) {
        Step();
        EXPECT_EQ(mWM->mWalkOffset, mWalk->mWalkOffset) << cycle;
    }
}

// In the start pose the planner runs every cycle: the offset approaches the planned step.
struct LocalCase {
    WalkToParam param;
    int plans;
    float lateral, forward, turn;
};
class LocalStepTest : public WalkTest, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(LocalStepTest, OffsetApproachesThePlannedStep) {
    const LocalCase& c = GetParam();
    mWalk->SetParam(boost::any(c.param));
    for (int i = 0; i < c.plans; ++i) Cycle(*mWalk);  // legs never reach the start pose
    ASSERT_EQ(mWalk->mPhase, WP_START);
    EXPECT_NEAR(mWalk->mWalkOffset.x(), c.lateral, 1e-4);
    EXPECT_NEAR(mWalk->mWalkOffset.y(), c.forward, 1e-4);
    EXPECT_NEAR(mWalk->mWalkOffset.z(), c.turn, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LocalStepTest,
    ::testing::Values(
        // straight ahead: 0.16 m forward, reached by 0.02 m per plan
        LocalCase{LocalTarget(0.0f, 1.0f), 1, 0.0f, 0.021f, 0.0f},
        LocalCase{LocalTarget(0.0f, 1.0f), 20, 0.0f, 0.16f, 0.0f},
        // to the right: 0.06 m sideways, by 0.01 m per plan
        LocalCase{LocalTarget(0.3f, 0.0f), 1, 0.011f, 0.0f, 0.0f},
        LocalCase{LocalTarget(0.3f, 0.0f), 20, 0.06f, 0.0f, 0.0f},
        // facing 30 degrees off with a window of 4: a turn of 25 degrees, scaled with the step
        LocalCase{LocalTarget(0.0f, 1.0f, -0.5f, 0.8660254f, -4.0f, 4.0f), 20, 0.0f, 0.16f, 3.997f},
        // inside a window of 40 the error counts as 0
        LocalCase{LocalTarget(0.0f, 1.0f, -0.5f, 0.8660254f, -40.0f, 40.0f), 20, 0.0f, 0.16f, 0.0f},
        // near the target the step brakes to a few centimetres
        LocalCase{LocalTarget(0.01f, 0.05f), 20, 0.01f, 0.03f, 0.0f}));

TEST_F(WalkTest, TargetReachedNeedsEightCentimetresAndTheFacing) {
    mWalk->SetParam(boost::any(LocalTarget(0.05f, 0.05f)));
    Cycle(*mWalk);
    EXPECT_TRUE(mWM->mTargetReached);
    mWalk->UpdateParam(boost::any(LocalTarget(0.1f, 0.0f)));
    Cycle(*mWalk);
    EXPECT_FALSE(mWM->mTargetReached);
    mWalk->UpdateParam(boost::any(LocalTarget(0.05f, 0.05f, -0.5f, 0.8660254f, -4.0f, 4.0f)));
    Cycle(*mWalk);
    EXPECT_FALSE(mWM->mTargetReached);
    // the approach behind the ball leaves the flag alone
    mWM->mTargetReached = true;
    mWalk->UpdateParam(boost::any(LocalTarget(0.1f, 0.0f, 0.0f, 1.0f, -10.0f, 10.0f, 2)));
    Cycle(*mWalk);
    EXPECT_TRUE(mWM->mTargetReached);
}

TEST_F(WalkTest, ZeroTargetAndDirectionGiveNoNotANumber) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 0.0f, 0.0f, 0.0f)));
    const std::string text = Cycle(*mWalk);
    EXPECT_TRUE(std::isfinite(mWalk->mWalkOffset.x()) && std::isfinite(mWalk->mWalkOffset.y()) &&
                std::isfinite(mWalk->mWalkOffset.z()));
    EXPECT_TRUE(mWM->mTargetReached);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST_F(WalkTest, UpdateParamTakesTheNewTargetWithoutRestarting) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 1; cycle <= 10; ++cycle) Step();
    const int phase = mWalk->mPhase;
    const int count = mWalk->mStepCount;
    mWalk->UpdateParam(boost::any(LocalTarget(0.4f, 2.0f, 1.0f, 0.0f, -40.0f, 40.0f, 1)));
    EXPECT_EQ(mWalk->mTargetPos, salt::Vector2f(0.4f, 2.0f));
    EXPECT_EQ(mWalk->mFacingDir, salt::Vector2f(1.0f, 0.0f));
    EXPECT_EQ(mWalk->mWindowMin, -40.0f);
    EXPECT_EQ(mWalk->mWindowMax, 40.0f);
    EXPECT_EQ(mWalk->mWalkMode, 1);
    EXPECT_EQ(mWalk->mPhase, phase);
    EXPECT_EQ(mWalk->mStepCount, count);
}

TEST_F(WalkTest, ApproachBehindTheBallKeepsItsOrientationWindow) {
    WalkToParam byAngle{1.0f, 2.0f, 30.0f, 0.0f, 1.0f, 2, true, -10.0f, 10.0f};
    mWalk->SetParam(boost::any(byAngle));
    WalkToParam next{3.0f, 4.0f, 90.0f, 1.0f, 0.0f, 2, true, -2.0f, 2.0f};
    mWalk->UpdateParam(boost::any(next));
    EXPECT_EQ(mWalk->mTargetPos, salt::Vector2f(3.0f, 4.0f));
    EXPECT_EQ(mWalk->mFacingDir, salt::Vector2f(1.0f, 0.0f));
    EXPECT_EQ(mWalk->mFacingAngle, 30.0f);
    EXPECT_EQ(mWalk->mWindowMin, -10.0f);
    // an empty window takes the new one
    WalkToParam empty{1.0f, 2.0f, 30.0f, 0.0f, 1.0f, 0, true, 0.0f, 0.0f};
    mWalk->SetParam(boost::any(empty));
    mWalk->UpdateParam(boost::any(next));
    EXPECT_EQ(mWalk->mFacingAngle, 90.0f);
    EXPECT_EQ(mWalk->mWindowMin, -2.0f);
    EXPECT_EQ(mWalk->mWindowMax, 2.0f);
    EXPECT_TRUE(mWalk->mPlanByAngle);
}

TEST_F(WalkTest, ParameterOfAnotherTypeIsRefusedAndTheStateKept) {
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 1; cycle <= 10; ++cycle) Step();
    ExpectErrorLine("ERROR:  (WalkTo) bad_any_cast!");
    mWalk->mStopRequest = true;
    mWalk->SetParam(boost::any(1));
    mWalk->UpdateParam(boost::any(1.0f));
    EXPECT_EQ(mErrors->Lines(), (std::vector<std::string>{"ERROR:  (WalkTo) bad_any_cast!",
                                                          "ERROR:  (WalkTo) bad_any_cast!"}));
    EXPECT_EQ(mWalk->mPhase, WP_WALKING);
    EXPECT_EQ(mWalk->mStepCount, 1);
    EXPECT_TRUE(mWalk->mStopRequest);
    EXPECT_EQ(mWalk->mTargetPos, salt::Vector2f(0.0f, 1.0f));
}

TEST_F(WalkTest, TurnOnTheSpotIsAtLeastSevenAndAtMostTenDegrees) {
    mWalk->SetTurnParams(3.0f);
    EXPECT_EQ(mWalk->mStepTurn, 7.0f);
    EXPECT_EQ(mTrajectory->mTurnAngle, 7.0f);
    EXPECT_EQ(mWalk->mStepForward, 0.00001f);
    mWalk->SetTurnParams(-100.0f);
    EXPECT_EQ(mWalk->mStepTurn, -10.0f);
    mWalk->SetTurnParams(-10.5f);  // within a degree: unchanged
    EXPECT_EQ(mWalk->mStepTurn, -10.0f);
    mWalk->SetTurnParams(-3.0f);
    EXPECT_EQ(mWalk->mStepTurn, -7.0f);
}

TEST_F(WalkTest, StepParametersFollowPlayModeAndDirection) {
    mWM->mPlayMode = PM_KICK_OFF_RIGHT;
    mWalk->SetStepParams(0.12f, 0.01f, 5.0f);
    EXPECT_EQ(mWalk->mStepForward, 0.08f);
    EXPECT_FLOAT_EQ(mTrajectory->mStepY, 0.08f);
    EXPECT_FLOAT_EQ(mTrajectory->mStepX, 0.01f);
    EXPECT_FLOAT_EQ(mTrajectory->mTopHeight, 0.14f);
    mWM->mPlayMode = PM_PLAY_ON;
    mWalk->SetStepParams(-0.05f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(mTrajectory->mStepY, -0.05f);
    EXPECT_FLOAT_EQ(mTrajectory->mTopHeight, 0.09f);
    EXPECT_FLOAT_EQ(mTrajectory->mHipRearDist, 0.036f);
    EXPECT_FLOAT_EQ(mTrajectory->mHipFrontDist, 0.015f);
    // a turn change under 10 degrees alone does not rebuild the step
    mWalk->SetStepParams(-0.05f, 0.0f, 9.0f);
    EXPECT_EQ(mTrajectory->mTurnAngle, 0.0f);
    mWalk->SetStepParams(0.5f, 0.0f, 0.0f);
    EXPECT_EQ(mWalk->mStepForward, 0.16f);
}

struct AccelCase {
    bool backward;
    float count;
    float step;
};
class AcceleratedStepTest : public WalkTest, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(AcceleratedStepTest, StepGrowsWithTheCount) {
    mWalk->mSpeedCount = GetParam().count;
    mWalk->AcceleratedStep(GetParam().backward, 10.0f);
    EXPECT_FLOAT_EQ(mWalk->mStepForward, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Counts, AcceleratedStepTest,
                         ::testing::Values(AccelCase{false, 0, 0.03f}, AccelCase{false, 2, 0.05f},
                                           AccelCase{false, 14, 0.16f}, AccelCase{false, 30, 0.16f},
                                           AccelCase{true, 20, -0.15f}));

// Planning by position and orientation on the field (the walk challenge's fixed walk).
class AnglePlanTest : public WalkTest {
protected:
    // Own position on the field and heading (degrees, 0 along the field's +x axis).
    void Place(float x, float y, float heading) {
        mWM->mPlayers[0].mPos = salt::Vector3f(x, y, 0.3431f);
        mWM->mRobotPartMatrix[RP_BODY] =
            salt::Matrix::RotZ((heading - 90.0f) * static_cast<float>(M_PI) / 180.0f);
    }
    void Start() {
        mWalk->SetParam(
            boost::any(WalkToParam{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, true, 0.0f, 0.0f}));
    }
};

TEST_F(AnglePlanTest, TargetBehindTurnsOnTheSpot) {
    Place(0.0f, 0.0f, 0.0f);
    Start();
    Cycle(*mWalk);
    EXPECT_EQ(mWalk->mStepKind, SK_TURN);
    EXPECT_EQ(mWalk->mStepTurn, 10.0f);
    EXPECT_FALSE(mWalk->mDone);
}

TEST_F(AnglePlanTest, TargetAheadWalksForward) {
    Place(1.0f, 0.0f, 180.0f);
    Start();
    Cycle(*mWalk);
    EXPECT_EQ(mWalk->mStepKind, SK_FORWARD);
}

TEST_F(AnglePlanTest, ArrivalWithTheOrientationEndsTheWalk) {
    Place(-0.8f, 0.1f, 5.0f);
    Start();
    Cycle(*mWalk);
    EXPECT_EQ(mWalk->mStepKind, SK_DONE);
    EXPECT_TRUE(mWalk->mDone);
}

TEST_F(AnglePlanTest, LostBallTurnsToLookForIt) {
    Place(0.0f, 0.0f, 0.0f);
    Start();
    mWalk->mObjectKnown = false;
    Cycle(*mWalk);
    EXPECT_EQ(mWalk->mStepKind, SK_TURN);
    EXPECT_EQ(mWalk->mStepTurn, -10.0f);
}

TEST_F(AnglePlanTest, FastStraightStepKeepsGoingWhileSlowingDown) {
    Place(-1.0f, 0.0f, 90.0f);  // at the target, facing 90 degrees off: a turn is wanted
    Start();
    mWalk->mLastPlanStep = 10;
    mWalk->mStepKind = SK_FORWARD;
    mWalk->mSpeedCount = 5.0f;
    mWalk->Plan();
    EXPECT_EQ(mWalk->mStepKind, SK_FORWARD);
    EXPECT_EQ(mWalk->mSpeedCount, 2.0f);
    mWalk->mSpeedCount = 3.0f;
    mWalk->Plan();
    EXPECT_EQ(mWalk->mStepKind, SK_TURN);
    EXPECT_EQ(mWalk->mSpeedCount, 0.0f);
}

TEST_F(AnglePlanTest, ReversingDirectionPausesWithAnAdjustStep) {
    Place(1.0f, 0.0f, 180.0f);
    Start();
    mWalk->mStepKind = SK_BACKWARD;
    mWalk->Plan();
    EXPECT_EQ(mWalk->mStepKind, SK_ADJUST);
    EXPECT_EQ(mWalk->mTargetInFrame.x(), 0.001f);
    EXPECT_EQ(mWalk->mPlanTurn, 0.0f);
}

TEST_F(AnglePlanTest, StopRequestAtSpeedSlowsDownBeforeEnding) {
    Place(0.0f, 0.0f, 0.0f);
    mWalk->SetParam(boost::any(WalkToParam{5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, true, 0.0f, 0.0f}));
    // walking forward, each plan counts the speed up
    int cycle = 0;
    while (cycle < 200 && mWalk->mSpeedCount < 3.0f) {
        Step();
        ++cycle;
    }
    ASSERT_EQ(mWalk->mStepKind, SK_FORWARD);
    ASSERT_EQ(mWalk->mSpeedCount, 3.0f);
    mWalk->mStopRequest = true;
    std::vector<float> counts;
    while (cycle < 400 && !mWalk->mDone) {
        const int plannedStep = mWalk->mLastPlanStep;
        Step();
        ++cycle;
        if (mWalk->mLastPlanStep != plannedStep) counts.push_back(mWalk->mSpeedCount);
    }
    // each plan after the request slows down by one count; the plan that finds the count at 0
    // ends the walk (and, no longer arriving, counts up once more)
    ASSERT_TRUE(mWalk->mDone);
    EXPECT_EQ(counts, (std::vector<float>{2.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(mWalk->IsFinished());
    while (cycle < 400 && !mWalk->IsFinished()) {
        Step();
        ++cycle;
    }
    EXPECT_TRUE(mWalk->IsFinished());
    EXPECT_EQ(mWalk->mPhase, WP_STOPPED);
}

class MissingTrajectoryTest : public WalkTest {
protected:
    void SetUp() override {
        mWithTrajectory = false;
        WalkTest::SetUp();
    }
};

TEST_F(MissingTrajectoryTest, LegsStayStillAndEveryStepReportsIt) {
    ExpectErrorLine("(Walk) ERROR: Trajectory not found.");
    EXPECT_TRUE(mErrors->Contains("(Walk) ERROR: Trajectory not found.\n"));
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::string text = Step();
        EXPECT_EQ(text.substr(0, 96),
                  "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 0)(rle3 0)(lle4 0)(rle4 0)(lle5 0)(rle5 0)"
                  "(lle6 0)(rle6 0)");
        EXPECT_EQ(mWalk->mPhase, WP_START);
    }
    EXPECT_GE(mErrors->Lines().size(), 4u);
}

TEST_F(MissingTrajectoryTest, StopRequestStillEndsTheWalk) {
    ExpectErrorLine("(Walk) ERROR: Trajectory");
    mWalk->SetParam(boost::any(LocalTarget(0.0f, 1.0f)));
    Step();
    mWalk->mStopRequest = true;
    Step();
    EXPECT_EQ(mWalk->mPhase, WP_STOPPED);
    Step();
    EXPECT_TRUE(mWalk->IsFinished());
}

}  // namespace
}  // namespace skill_test
