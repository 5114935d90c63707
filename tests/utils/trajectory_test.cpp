/*
 * Tests a walking trajectory that turns step parameters into poses of the hip and both feet over
 * time. setParams stores the parameters, general builds the curves from them, and the matrix
 * queries then sample the start, periodic and end phases, each within its own time window. The
 * periodic window runs from T to 3T, 0.16 to 0.48 by default, and the expected positions follow
 * from the step length of 0.1. Queries outside a window must log an error and leave the output
 * matrices alone, and refused parameters must leave the old ones in force.
 */
#include "utils/trajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/logcapture.h"
#include "zeitgeist/scriptserver.h"

namespace {

using korvanti_test::CoreFixture;

// Default foot geometry: ankle height, ankle-to-heel/toe, ground height, foot pitches.
constexpr float kLa = 0.035f;
constexpr float kLab = 0.08f;
constexpr float kHg = 0.015f;
constexpr float kQ = 0.2f;

// Ankle progress and height at touch-down (heel first) and take-off (toe last).
const float kTouchDownX = kLa * std::sin(kQ) + kLab * (1 - std::cos(kQ));
// With the pitch of 0.2 the two values come to about 0.0085 and 0.0652. With no pitch they would
// be 0 and 0.05, the ankle height of a foot flat on the ground.
const float kTouchDownZ = kLab * std::sin(kQ) + kHg + kLa * std::cos(kQ);

void ExpectPos(const salt::Matrix& m, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(m.Pos().x(), x, 1e-5f) << what;
    EXPECT_NEAR(m.Pos().y(), y, 1e-5f) << what;
    EXPECT_NEAR(m.Pos().z(), z, 1e-5f) << what;
}

bool IsFinite(const salt::Matrix& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

class TrajectoryTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The class object is kept as a member because Call invokes script functions through it.
        mClass.reset(new Class_Trajectory);
        mCore->RegisterClassObject(mClass, "korvan/");
        mTraj = boost::dynamic_pointer_cast<Trajectory>(
            mCore->CreateNode("korvan/Trajectory", "/sys/server/korvan1/trajectory"));
        ASSERT_TRUE(mTraj);
        // Builds the curves for the default parameters; a test that changes parameters has to call
        // general again before it asks for foot poses.
        ASSERT_TRUE(mTraj->general());
    }

    zeitgeist::GCValue Call(const std::string& name, const zeitgeist::ParameterList& args) {
        zeitgeist::GCValue out;
        // Invoke reports whether the function could be called, not what it answered. A refused
        // setParams still passes here and puts its false into out.
        EXPECT_TRUE(mClass->Invoke(mTraj.get(), name, args, out)) << name;
        return out;
    }

    boost::shared_ptr<zeitgeist::Class> mClass;
    boost::shared_ptr<Trajectory> mTraj;
    salt::Matrix mHip;
    // The matrix queries return the hip, then foot B, then foot A, so mFirst holds B and mSecond
    // holds A.
    salt::Matrix mFirst;
    salt::Matrix mSecond;
};

TEST_F(TrajectoryTest, DefaultHipStandsStillInDoubleSupportAndMovesInSingleSupport) {
    // With L = 0.1 and margins of 0.05, the hip starts at L + 0.05 = 0.15, ends double support at
    // 2L - 0.05 = 0.15 and reaches 2L + 0.05 = 0.25 at 0.32.
    EXPECT_NEAR(mTraj->getHipX(0.16f), 0.15f, 1e-6f);
    EXPECT_NEAR(mTraj->getHipX(0.192f), 0.15f, 1e-6f);
    EXPECT_NEAR(mTraj->getHipX(0.32f), 0.25f, 1e-6f);
    EXPECT_NEAR(mTraj->getHipX(0.176f), 0.15f, 1e-6f);
    // Single support lasts 0.32 - 0.192 = 0.128, in which the hip covers 0.1; that is a speed of
    // 0.78125.
    EXPECT_NEAR((mTraj->getHipX(0.3f) - mTraj->getHipX(0.25f)) / 0.05f, 0.78125f, 1e-3f);

    ExpectErrorLine("(Trajectory getHipX error)");
    EXPECT_EQ(mTraj->getHipX(0.15f), 0.0f);
    EXPECT_TRUE(mErrors->Contains("(Trajectory getHipX error)\n"));
}

TEST_F(TrajectoryTest, HipCurvePassesItsThreeEventsWithUnequalMargins) {
    // xed != xsd: the hip passes nT at nL + xed, the end of double support at (n+1)L - xsd
    // and the next step start at (n+1)L + xed, whatever the shape in between.
    ASSERT_TRUE(mTraj->setParams(0.0f, 0.1f, 0.16f, 0.032f, 0.08f, 0.03f, 0.06f, 0.23f, 0.1f, 0));
    // Here xed is 0.03 and xsd is 0.06, so the three events are 0.1 + 0.03, 0.2 - 0.06 and 0.2 +
    // 0.03. The hip now also moves by 0.01 during double support. The hip progress follows the new
    // parameters without another call of general.
    EXPECT_NEAR(mTraj->getHipX(0.16f), 0.13f, 1e-5f);
    EXPECT_NEAR(mTraj->getHipX(0.192f), 0.14f, 1e-5f);
    EXPECT_NEAR(mTraj->getHipX(0.32f), 0.23f, 1e-5f);
    const float eps = 1e-4f;
    EXPECT_NEAR(mTraj->getHipX(0.192f - eps), mTraj->getHipX(0.192f + eps), 5e-4f);
}

TEST_F(TrajectoryTest, SwingFootPassesItsKnotsAndLandsSmoothly) {
    // Take-off, highest point and touch-down of foot A in the default periodic window.
    EXPECT_NEAR(mTraj->getFootX(0, 0.16f), 0.1f, 1e-6f);
    EXPECT_NEAR(mTraj->getFootZ(0, 0.16f), kLa + kHg, 1e-6f);
    EXPECT_NEAR(mTraj->getFootX(0, 0.24f), 0.15f, 1e-6f);
    EXPECT_NEAR(mTraj->getFootZ(0, 0.24f), 0.1f, 1e-6f);
    // The heel touches down at 0.32 with the foot still pitched, so the ankle is short of its
    // final 0.3 by kTouchDownX. It reaches 0.3 when the foot is flat, at 0.32 + 0.032 = 0.352.
    EXPECT_NEAR(mTraj->getFootX(0, 0.32f), 0.3f - kTouchDownX, 1e-6f);
    EXPECT_NEAR(mTraj->getFootZ(0, 0.32f), kTouchDownZ, 1e-6f);
    EXPECT_NEAR(mTraj->getFootTheta(0, 0.32f), kQ, 1e-6f);

    // On the ground after touch-down: exact values, no motion; the curves meet them smoothly.
    EXPECT_EQ(mTraj->getFootX(0, 0.4f), 0.3f);
    EXPECT_EQ(mTraj->getFootX(1, 0.4f), 0.0f);
    EXPECT_EQ(mTraj->getFootZ(0, 0.4f), kHg + kLa);
    // Negative zero compares equal to zero, so the sign plays no part in this check.
    EXPECT_EQ(mTraj->getFootTheta(0, 0.4f), -0.0f);
    const float landed = 0.352f;
    const float eps = 1e-4f;
    EXPECT_NEAR(mTraj->getFootX(0, landed - eps), mTraj->getFootX(0, landed + eps), 1e-5f);
    EXPECT_NEAR(mTraj->getFootZ(0, landed - eps), mTraj->getFootZ(0, landed + eps), 1e-5f);
    EXPECT_NEAR(mTraj->getFootX(1, landed - eps), 0.0f, 0.01f);
    EXPECT_NEAR(mTraj->getFootZ(1, landed - eps), 0.0f, 0.01f);
}

TEST_F(TrajectoryTest, CurveQueriesOutsideTheirWindowsAreErrors) {
    ExpectErrorLine("(Trajectory) getFootX error");
    ExpectErrorLine("(Trajectory) getFootZ error");
    ExpectErrorLine("(Trajectory getHipZ error)");
    ExpectErrorLine("(Trajectory getFootX der error)");
    ExpectErrorLine("(Trajectory getFootZ der error)");
    ExpectErrorLine("(Trajectory getFootTheta der error)");
    EXPECT_EQ(mTraj->getFootX(0, 0.5f), 0.0f);
    EXPECT_EQ(mTraj->getFootZ(0, 0.1f), 0.0f);
    // The hip height curve starts later than the hip progress curve: 0.17 is refused here, while
    // getHipX already answers at 0.16.
    EXPECT_EQ(mTraj->getHipZ(0, 0.17f), 0.0f);
    // Past its window the foot pitch is zero without any message, which is why these seven calls
    // leave six error lines.
    EXPECT_EQ(mTraj->getFootTheta(0, 0.5f), 0.0f);
    EXPECT_EQ(mTraj->getFootX(-1, 0.4f), 0.0f);
    EXPECT_EQ(mTraj->getFootZ(-1, 0.4f), 0.0f);
    EXPECT_EQ(mTraj->getFootTheta(-1, 0.4f), 0.0f);
    EXPECT_EQ(mErrors->Lines().size(), 6u);
    // Within the slack of a window end the query still counts.
    EXPECT_NEAR(mTraj->getFootX(0, 0.16f - 0.000005f), 0.1f, 1e-5f);
}

TEST_F(TrajectoryTest, PeriodicWindowEdgesGiveTheStepPoses) {
    // The flag picks the sides: true puts foot A at x = 0.055 and foot B at -0.055, false swaps
    // them.
    ASSERT_TRUE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.16f));
    ExpectPos(mHip, 0.0f, 0.15f, 0.345f, "hip at nT");
    ExpectPos(mSecond, 0.055f, 0.1f, kHg, "foot A at nT");
    // Foot poses describe the foot's centre, which is kLa below the ankle, so foot B at touch-down
    // has z = 0.0652 - 0.035 = 0.0302.
    ExpectPos(mFirst, -0.055f, 0.2f - kTouchDownX, kTouchDownZ - kLa, "foot B at nT");

    // The torso leans forward by 10 degrees; the feet keep their orientation.
    EXPECT_NEAR(mHip.El(1, 1), 0.9848077f, 1e-6f);
    // The sine and cosine of 10 degrees, with signs that belong to a rotation about x by -10
    // degrees; this tips the torso's up axis towards +y, the walking direction.
    EXPECT_NEAR(mHip.El(2, 1), -0.1736482f, 1e-6f);
    EXPECT_NEAR(mHip.El(1, 2), 0.1736482f, 1e-6f);
    EXPECT_EQ(mFirst.El(0, 0), 1.0f);
    EXPECT_EQ(mSecond.El(1, 1), 1.0f);

    // Two steps later the picture repeats, two step lengths ahead, with the feet swapped roles.
    ASSERT_TRUE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, false, 0.48f));
    ExpectPos(mHip, 0.0f, 0.35f, 0.345f, "hip at (n+2)T");
    ExpectPos(mSecond, -0.055f, 0.3f, kHg, "foot A at (n+2)T");
    ExpectPos(mFirst, 0.055f, 0.4f - kTouchDownX, kTouchDownZ - kLa, "foot B at (n+2)T");
}

TEST_F(TrajectoryTest, PosesAreContinuousAcrossTheMiddleOfTheWindow) {
    // At t = (n+1)T the hip and foot B switch formulas; foot A lands shortly after.
    salt::Matrix hip2, first2, second2;
    // These are the step boundary 2T and the end of the double support that follows it, 2T +
    // 0.032.
    for (float t : {0.32f, 0.352f}) {
        ASSERT_TRUE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, true, t - 1e-4f));
        ASSERT_TRUE(mTraj->getTrajectoryMatrix(hip2, first2, second2, true, t + 1e-4f));
        // The two samples are 2e-4 apart in time, so a jump of more than 1e-3 would mean a speed
        // above 5.
        EXPECT_LT((mHip.Pos() - hip2.Pos()).Length(), 1e-3f) << t;
        EXPECT_LT((mFirst.Pos() - first2.Pos()).Length(), 1e-3f) << t;
        EXPECT_LT((mSecond.Pos() - second2.Pos()).Length(), 1e-3f) << t;
    }
}

TEST_F(TrajectoryTest, QueriesOutsideTheWindowsLeaveTheOutputsAlone) {
    ExpectErrorLine("Trajectory getTrajectoryMatrix error");
    ExpectErrorLine("Trajectory getStartTrajectoryMatrix error");
    ExpectErrorLine("Trajectory getEndTrajectoryMatrix error");
    // No real pose contains (7, 7, 7), so a write to an output would be noticed even if the call
    // returned false.
    const salt::Matrix marker = salt::Matrix::Translate(salt::Vector3f(7, 7, 7));
    mHip = mFirst = mSecond = marker;
    // 0.1599 misses the window by 1e-4, which is more than the slack granted at its edges.
    EXPECT_FALSE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.1599f));
    EXPECT_FALSE(mTraj->getStartTrajectoryMatrix(mHip, mFirst, mSecond, true, -0.001f));
    EXPECT_FALSE(mTraj->getEndTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.161f));
    EXPECT_TRUE(mHip == marker && mFirst == marker && mSecond == marker);
    EXPECT_EQ(mErrors->Lines().size(), 3u);
}

TEST_F(TrajectoryTest, StartStepLeavesFootBAndLiftsFootA) {
    ASSERT_TRUE(mTraj->getStartTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.0f));
    ExpectPos(mHip, 0.0f, 0.0f, 0.345f, "hip at 0");
    ExpectPos(mSecond, 0.055f, 0.0f, kHg, "foot A at 0");
    ExpectPos(mFirst, -0.055f, 0.0f, kHg, "foot B at 0");

    ASSERT_TRUE(mTraj->getStartTrajectoryMatrix(mHip, mFirst, mSecond, false, 0.16f));
    // This matches the start of the periodic window with the feet in swapped roles: the hip is
    // 0.05 ahead of the standing foot, and the other foot is touching down 0.1 - kTouchDownX
    // ahead.
    ExpectPos(mHip, 0.0f, 0.05f, 0.345f, "hip at Ts");
    ExpectPos(mSecond, -0.055f, 0.1f - kTouchDownX, kTouchDownZ - kLa, "foot A at Ts");
    ExpectPos(mFirst, 0.055f, 0.0f, kHg, "foot B at Ts");
}

TEST_F(TrajectoryTest, EndStepBringsBothFeetTogether) {
    ASSERT_TRUE(mTraj->getEndTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.0f));
    // Progress is counted anew in this phase: foot B already stands at its final 0.1, the hip has
    // 0.05 left to go and foot A is brought up beside B.
    ExpectPos(mHip, 0.0f, 0.05f, 0.345f, "hip at 0");
    ExpectPos(mFirst, -0.055f, 0.1f, kHg, "foot B at 0");

    ASSERT_TRUE(mTraj->getEndTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.16f));
    ExpectPos(mHip, 0.0f, 0.1f, 0.345f, "hip at Te");
    ExpectPos(mSecond, 0.055f, 0.1f, kHg, "foot A at Te");
    ExpectPos(mFirst, -0.055f, 0.1f, kHg, "foot B at Te");
}

TEST_F(TrajectoryTest, DiagonalStepMovesEveryPoseAlongTheStepDirection) {
    ASSERT_TRUE(
        mTraj->setParams(0.03f, 0.04f, 0.16f, 0.032f, 0.08f, 0.0125f, 0.0125f, 0.23f, 0.1f, 0.0f));
    // The step (0.03, 0.04) has length sqrt(0.0009 + 0.0016) = 0.05 and points along (0.6, 0.8).
    EXPECT_FLOAT_EQ(mTraj->mStepLength, 0.05f);
    EXPECT_FLOAT_EQ(mTraj->mTopProgress, 0.025f);
    ASSERT_TRUE(mTraj->general());
    for (float t : {0.16f, 0.2f, 0.25f, 0.33f, 0.41f, 0.48f}) {
        // Fills the pose members directly. They do not yet contain the sideways offset of 0.055
        // for each foot, so all three have to lie on the line of the step.
        mTraj->calTrajectoryMatrix(t);
        for (const salt::Matrix* pose :
             {&mTraj->mHipPose, &mTraj->mFootAPose, &mTraj->mFootBPose}) {
            const salt::Vector3f p = pose->Pos();
            // The first check is the distance from that line, the second the progress along it.
            EXPECT_NEAR(p.x() * 0.8f - p.y() * 0.6f, 0.0f, 1e-6f) << t;
            EXPECT_GE(p.x() * 0.6f + p.y() * 0.8f, 0.0f) << t;
        }
    }
}

TEST_F(TrajectoryTest, TurnTurnsTheFeetInOppositeSenses) {
    ASSERT_TRUE(
        mTraj->setParams(0.0f, 0.1f, 0.16f, 0.032f, 0.08f, 0.05f, 0.05f, 0.23f, 0.1f, 20.0f));
    ASSERT_TRUE(mTraj->general());
    ASSERT_TRUE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, true, 0.25f));
    // The turn of 20 degrees is shared out: foot B turns by +10 and foot A by -10, so 20 lie
    // between them.
    const float a = 10.0f * static_cast<float>(M_PI) / 180.0f;
    EXPECT_NEAR(mFirst.El(1, 0), std::sin(a), 1e-6f);
    EXPECT_NEAR(mFirst.El(0, 0), std::cos(a), 1e-6f);
    EXPECT_NEAR(mSecond.El(1, 0), -std::sin(a), 1e-6f);
    // The turn does not move the feet.
    EXPECT_NEAR(mFirst.Pos().x(), mTraj->mFootBPose.Pos().x() - 0.055f, 1e-6f);
}

TEST_F(TrajectoryTest, StepWithoutLengthIsRefused) {
    // The remaining arguments are usable and differ from the current values, so a refusal that
    // came after some of them were stored would show below.
    EXPECT_FALSE(mTraj->setParams(0.0f, 0.0f, 0.2f, 0.04f, 0.1f, 0.05f, 0.05f, 0.2f, 0.08f, 5.0f));
    EXPECT_FALSE(mTraj->setParams(0.0f, NAN, 0.2f, 0.04f, 0.1f, 0.05f, 0.05f, 0.2f, 0.08f, 5.0f));
    EXPECT_FLOAT_EQ(mTraj->mStepY, 0.1f);
    EXPECT_FLOAT_EQ(mTraj->mStepLength, 0.1f);
    EXPECT_FLOAT_EQ(mTraj->mStepPeriod, 0.16f);
    EXPECT_FLOAT_EQ(mTraj->mTurnAngle, 0.0f);
}

TEST_F(TrajectoryTest, FailedCurvesStillGiveFinitePoses) {
    // No double support: the pitch curve has two equal knot times and general stops there.
    ASSERT_TRUE(mTraj->setParams(0.0f, 0.1f, 0.16f, 0.0f, 0.08f, 0.05f, 0.05f, 0.23f, 0.1f, 0));
    EXPECT_FALSE(mTraj->general());
    ExpectErrorLine("(Trajectory getHipX error)");
    // Lookups between equal knot times may print a message on each pass; the output is captured
    // and dropped.
    testing::internal::CaptureStdout();
    for (float t = 0.16f; t <= 0.48f; t += 0.01f) {
        // The queries must still succeed although general returned false; only finite poses are
        // demanded, not particular ones.
        ASSERT_TRUE(mTraj->getTrajectoryMatrix(mHip, mFirst, mSecond, true, t));
        EXPECT_TRUE(IsFinite(mHip) && IsFinite(mFirst) && IsFinite(mSecond)) << t;
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(TrajectoryTest, ScriptFunctionsTakeTenNumbers) {
    zeitgeist::ParameterList args;
    args.AddValue(0.03f);
    args.AddValue(0.04f);
    args.AddValue(0.2f);
    args.AddValue(0.04f);
    args.AddValue(0.1f);
    args.AddValue(0.02f);
    args.AddValue(0.02f);
    // A string that holds a number is accepted in place of the number, as mHipHeight shows below.
    args.AddValue(std::string("0.21"));
    args.AddValue(0.09f);
    // Nine values: refused, nothing changes.
    bool result = true;
    EXPECT_TRUE(Call("setParams", args).GetBool(result));
    EXPECT_FALSE(result);
    EXPECT_FLOAT_EQ(mTraj->mStepPeriod, 0.16f);

    // The same list gets its missing tenth value, this time an integer, and is now accepted.
    args.AddValue(15);
    EXPECT_TRUE(Call("setParams", args).GetBool(result));
    EXPECT_TRUE(result);
    EXPECT_FLOAT_EQ(mTraj->mStepLength, 0.05f);
    EXPECT_FLOAT_EQ(mTraj->mStepPeriod, 0.2f);
    // The script function takes one period and uses it for the start and end steps as well.
    EXPECT_FLOAT_EQ(mTraj->mStartPeriod, 0.2f);
    EXPECT_FLOAT_EQ(mTraj->mEndPeriod, 0.2f);
    EXPECT_FLOAT_EQ(mTraj->mHipHeight, 0.21f);
    EXPECT_FLOAT_EQ(mTraj->mTurnAngle, 15.0f);

    EXPECT_TRUE(Call("general", zeitgeist::ParameterList()).GetBool(result));
    EXPECT_TRUE(result);

    // A value that is not a number: refused.
    zeitgeist::ParameterList bad;
    for (int i = 0; i < 9; ++i) bad.AddValue(0.1f);
    // The count is right this time, so the boolean alone causes the refusal.
    bad.AddValue(true);
    EXPECT_TRUE(Call("setParams", bad).GetBool(result));
    EXPECT_FALSE(result);
    EXPECT_FLOAT_EQ(mTraj->mTurnAngle, 15.0f);
}

TEST_F(TrajectoryTest, ScriptFunctionsWorkFromRuby) {
    const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    ASSERT_TRUE(script);
    // Each answer is stored in a script variable, as Eval only tells whether the script ran. The
    // call with two arguments must answer false without stopping the script, or the later lines
    // would not run.
    ASSERT_TRUE(script->Eval(
        "t = get('/sys/server/korvan1/trajectory')\n"
        "setVar('Test.Short', t.setParams(0.03, 0.04))\n"
        "setVar('Test.Set', t.setParams(0.03, 0.04, 0.2, 0.04, 0.1, 0.02, 0.02, 0.21, 0.09, 15))\n"
        "setVar('Test.General', t.general)\n"
        "setVar('Test.Zero', t.setParams(0, 0, 0.2, 0.04, 0.1, 0.02, 0.02, 0.21, 0.09, 15))\n"));
    bool value = true;
    ASSERT_TRUE(script->GetVariable("Test.Short", value));
    EXPECT_FALSE(value);
    ASSERT_TRUE(script->GetVariable("Test.Set", value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(script->GetVariable("Test.General", value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(script->GetVariable("Test.Zero", value));
    EXPECT_FALSE(value);
    // The zero step came last and was refused, so the values of the accepted call are still in
    // force.
    EXPECT_FLOAT_EQ(mTraj->mStepLength, 0.05f);
    EXPECT_FLOAT_EQ(mTraj->mTurnAngle, 15.0f);
}

}  // namespace
