// World model state, set-up, queries and script functions.
#include <cmath>
#include <limits>

#include "agent/worldmodel_testfixture.h"
#include "zeitgeist/scriptserver.h"

using salt::Vector2f;
using salt::Vector3f;

namespace {

void ExpectNear(const Vector3f& v, float x, float y, float z, float eps = 1e-4f) {
    EXPECT_NEAR(v.x(), x, eps);
    EXPECT_NEAR(v.y(), y, eps);
    EXPECT_NEAR(v.z(), z, eps);
}

}  // namespace

TEST_F(WorldModelTest, StartsWithNothingKnown) {
    WorldModel fresh;
    EXPECT_EQ(fresh.mCycle, -1);
    EXPECT_EQ(fresh.mUnum, 0);
    EXPECT_EQ(fresh.mTeamIndex, TI_NONE);
    EXPECT_EQ(fresh.mPlayMode, PM_UNKNOWN);
    EXPECT_EQ(fresh.mFieldLength, -1);
    EXPECT_EQ(fresh.mPenaltyWidth, -1);
    ExpectNear(fresh.mBallPos, -30, -30, -30);
    ASSERT_EQ(fresh.mPlayers.size(), 22u);
    for (const PlayerInfo& p : fresh.mPlayers) ExpectNear(p.mPos, -30, -30, -30);
    EXPECT_TRUE(fresh.mSeenObjects.empty());
    for (float f : fresh.mFeetForceHistory) EXPECT_FLOAT_EQ(f, 1.2f);
    // -2 marks a slot that holds no sample.
    for (const BodyPosSample& s : fresh.mBodyPosHistory) EXPECT_EQ(s.mCycle, -2);
    // Particles are drawn at random, so only their ranges can be checked: x and y in metres around
    // the centre, and the heading in degrees, which is kept in z.
    for (int i = 0; i < kParticleCount; ++i) {
        const Vector3f& p = fresh.mParticles[i];
        EXPECT_TRUE(p.x() >= -16 && p.x() < 16 && p.y() >= -11 && p.y() < 11);
        EXPECT_TRUE(p.z() >= -180 && p.z() < 180);
        EXPECT_EQ(fresh.mParticleWeights[i], 1.0);
    }
    for (const HearInfo& h : fresh.mHearInfo) {
        ASSERT_EQ(h.mRoles.size(), 11u);
        EXPECT_EQ(h.mRoles.begin()->first, 1);
        EXPECT_EQ(h.mRoles.rbegin()->first, 11);
        EXPECT_FLOAT_EQ(h.mBallBearing, 180);
    }
}

TEST_F(WorldModelTest, LinkBuildsTheNameTablesOnce) {
    EXPECT_TRUE(wm->mParser);
    // The fixture has already linked the model, so this second call must not add or renumber
    // entries.
    wm->OnLink();
    ASSERT_EQ(wm->mObjectIds.size(), 119u);
    ASSERT_EQ(wm->mJointIds.size(), 22u);
    ASSERT_EQ(wm->mPlayModes.size(), 18u);
    // Each player owns five consecutive ids, and the first nine belong to other objects: teammate
    // 3 starts at 9 + 2 * 5 = 19, so its LLA is 20. Opponents follow at 9 + 11 * 5 = 64.
    EXPECT_EQ(wm->mObjectIds["TEAMMATE3LLA"], 20);
    EXPECT_EQ(wm->mObjectIds["TEAMMATE3RLA"], 21);
    EXPECT_EQ(wm->mObjectIds["TEAMMATE11RF"], 63);
    EXPECT_EQ(wm->mObjectIds["OPPONENT1HEAD"], 64);
    EXPECT_EQ(wm->mObjectIds["OPPONENT11RF"], 118);
    EXPECT_EQ(wm->mObjectIds.count("TEAMMATE0HEAD"), 0u);
    EXPECT_EQ(wm->mObjectIds.count("TEAMMATE03HEAD"), 0u);
    bool used[OI_COUNT] = {};
    for (const auto& entry : wm->mObjectIds) {
        ASSERT_TRUE(entry.second >= 0 && entry.second < OI_COUNT);
        EXPECT_FALSE(used[entry.second]) << entry.first;
        used[entry.second] = true;
    }
    // The two head joints are numbered in the reverse order of their names.
    EXPECT_EQ(wm->mJointIds["hj1"], 2);
    EXPECT_EQ(wm->mJointIds["hj2"], 1);
    EXPECT_EQ(wm->mJointIds["laj1"], 3);
    EXPECT_EQ(wm->mJointIds["rlj6"], 22);
    EXPECT_EQ(wm->mPlayModes["PlayOn"], PM_PLAY_ON);
    EXPECT_EQ(wm->mPlayModes["unknown"], PM_UNKNOWN);
    EXPECT_EQ(wm->mPlayModes["corner_kick_left"], PM_CORNER_KICK_LEFT);
    ASSERT_EQ(wm->mRobotPartMatrix.size(), 23u);
    for (const auto& part : wm->mRobotPartMatrix) {
        EXPECT_TRUE(part.second == salt::Matrix::GetIdentity()) << part.first;
    }
}

TEST_F(WorldModelTest, FieldSizesComeFromTheScriptVariables) {
    boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    script->SetVariable("Soccer.FieldLength", 30.0f);
    script->SetVariable("Soccer.FieldWidth", 20.0f);
    script->SetVariable("Soccer.GoalWidth", 2.1f);
    script->SetVariable("Soccer.GoalHeight", 0.8f);
    WorldModel fresh;
    fresh.SetCore(mCore);
    fresh.InitFieldInfo();
    EXPECT_EQ(fresh.mFieldLength, 30);
    EXPECT_EQ(fresh.mGoalDepth, -1);
    // Marks are placed from the field centre: half of 30 gives x = 15, half of 20 gives y = 10,
    // and the goal marks stand at half of 2.1, y = 1.05, raised by the goal height.
    ExpectNear(fresh.mSeenObjects[OI_FLAG_1_L].mGlobalPos, -15, 10, 0);
    ExpectNear(fresh.mSeenObjects[OI_FLAG_2_R].mGlobalPos, 15, -10, 0);
    ExpectNear(fresh.mSeenObjects[OI_GOAL_1_R].mGlobalPos, 15, 1.05f, 0.8f);
    ExpectNear(fresh.mSeenObjects[OI_GOAL_2_L].mGlobalPos, -15, -1.05f, 0.8f);
    // count() is used because indexing a missing key would insert it and spoil the size check
    // below.
    EXPECT_EQ(fresh.mSeenObjects.count(OI_BALL), 0u);
    EXPECT_EQ(fresh.mSeenObjects.size(), 8u + 100u);
    EXPECT_EQ(fresh.mSeenObjects[108].mDistance, -1000);
}

TEST_F(WorldModelTest, MissingFieldVariablesLeaveTheSizesUnset) {
    WorldModel fresh;
    fresh.SetCore(mCore);
    fresh.InitFieldInfo();
    EXPECT_EQ(fresh.mFieldLength, -1);
    // Half of the unset -1 is -0.5, and the left side negates it for x, so the flag lands at (0.5,
    // -0.5). Mark positions mean nothing until the sizes are known.
    ExpectNear(fresh.mSeenObjects[OI_FLAG_1_L].mGlobalPos, 0.5f, -0.5f, 0);
}

TEST_F(WorldModelTest, BallHistoryLookups) {
    // An empty history answers index 0 with the unknown position, while the out-of-range indices
    // below give (0, 0, -100).
    EXPECT_EQ(wm->GetBallPos(0), Vector3f(-30, -30, -30));
    for (int i = 0; i < 4; ++i) wm->mBallHistory.push_back(Vector3f(i, 0, 0));
    EXPECT_EQ(wm->GetBallPos(3), Vector3f(3, 0, 0));
    EXPECT_EQ(wm->GetBallPos(4), Vector3f(0, 0, -100));
    EXPECT_EQ(wm->GetBallPos(-1), Vector3f(0, 0, -100));
    wm->mBallHistory.pop_back();
    EXPECT_EQ(wm->GetBallPos(3), Vector3f(0, 0, -100));
}

// The right team's frame is turned by 180 degrees: x and y change sign, z stays, and an angle
// gains 180 and is wrapped, so 170 becomes 350 and then -10.
TEST_F(WorldModelTest, TeamFrameTurnsOnlyForTheRightSide) {
    EXPECT_EQ(wm->ToTeamFrame(Vector2f(3, -2)), Vector2f(3, -2));
    EXPECT_EQ(wm->GetOppGoalPos(), Vector2f(15, 0));
    EXPECT_FLOAT_EQ(wm->ToTeamFrameAngle(170), 170);
    wm->mTeamIndex = TI_RIGHT;
    EXPECT_EQ(wm->ToTeamFrame(Vector2f(3, -2)), Vector2f(-3, 2));
    EXPECT_EQ(wm->ToTeamFrame3(Vector3f(3, -2, 1)), Vector3f(-3, 2, 1));
    EXPECT_EQ(wm->GetOppGoalPos(), Vector2f(-15, 0));
    EXPECT_FLOAT_EQ(wm->ToTeamFrameAngle(170), -10);
    EXPECT_FLOAT_EQ(wm->ToTeamFrameAngle(-90), 90);
    EXPECT_FLOAT_EQ(wm->ToTeamFrameAngle(890), -10);
    // Far beyond the range where one 360 step still changes a float.
    const float far = wm->ToTeamFrameAngle(1e20f);
    // Floats near 1e20 are about 8.8e12 apart, so a loop that subtracts 360 would never end. The
    // exact angle is meaningless there and just the range is checked.
    EXPECT_GE(far, -180);
    EXPECT_LE(far, 180);
}

TEST_F(WorldModelTest, HeadingConversions) {
    // Forward axis along the field's +x axis.
    wm->mOrientSin = 1;
    wm->mOrientCos = 0;
    wm->mMyPose = salt::Matrix::RotZ(-M_PI / 2);
    wm->mMyPose.SetPos(Vector3f(2, 1, 0.3431f));
    const Vector2f g = wm->RotateToGlobal(Vector2f(1, 0));
    EXPECT_NEAR(g.x(), 0, 1e-6);
    EXPECT_NEAR(g.y(), 1, 1e-6);
    const Vector2f l = wm->RotateToLocal(Vector2f(0, 1));
    EXPECT_NEAR(l.x(), 1, 1e-6);
    EXPECT_NEAR(l.y(), 0, 1e-6);
    const Vector2f d = wm->GetGlobalDirection(0);
    EXPECT_NEAR(d.x(), 0, 1e-5);
    EXPECT_NEAR(d.y(), 1, 1e-5);
    // One metre ahead of the robot is one metre further along +x on the field.
    const Vector2f ahead = wm->LocalToGlobal(Vector2f(0, 1));
    EXPECT_NEAR(ahead.x(), 3, 1e-5);
    EXPECT_NEAR(ahead.y(), 1, 1e-5);
    // The pose turned (0, 1) into (1, 0) and added (2, 1) to reach (3, 1); the inverse has to
    // subtract the position before it turns back.
    const Vector2f back = wm->GlobalToLocal(ahead);
    EXPECT_NEAR(back.x(), 0, 1e-5);
    EXPECT_NEAR(back.y(), 1, 1e-5);
}

TEST_F(WorldModelTest, BallStopPointAndItsZeroDeceleration) {
    wm->mBallPos = Vector3f(1, 2, 0.04f);
    wm->mBallVel = Vector3f(2, 0, 0);
    wm->mBallAcc = Vector3f(-1, 0, 0);
    const Vector2f stop = wm->GetBallStopPos();
    EXPECT_FLOAT_EQ(stop.x(), 3);  // 2^2 / (2 * 1)
    EXPECT_FLOAT_EQ(stop.y(), 2);
    // Speed squared over twice the deceleration would now divide by zero, so the ball's present
    // place is expected instead of infinity or NaN.
    wm->mBallAcc = Vector3f(0, 0, 0);
    const Vector2f still = wm->GetBallStopPos();
    EXPECT_TRUE(std::isfinite(still.x()) && std::isfinite(still.y()));
    EXPECT_EQ(still, Vector2f(1, 2));
}

TEST_F(WorldModelTest, FeetForceHistorySumsTenCycles) {
    // Ten entries start at 1.2. The first update replaces one with the present zero force, leaving
    // 9 * 1.2 = 10.8, and nine more clear the rest.
    EXPECT_FLOAT_EQ(wm->UpdateFeetForceHistory(), 10.8f);
    for (int i = 0; i < 9; ++i) wm->UpdateFeetForceHistory();
    EXPECT_FLOAT_EQ(wm->UpdateFeetForceHistory(), 0);
    wm->mLFForce = Vector3f(0, 0, 20);
    wm->mRFForce = Vector3f(0, 0, 3);
    EXPECT_FLOAT_EQ(wm->UpdateFeetForceHistory(), 23);
}

TEST_F(WorldModelTest, WalkOffsetChangeFlag) {
    wm->SetWalkOffset(Vector3f(0.1f, 0, 5));
    EXPECT_TRUE(wm->mWalkOffsetChanged);
    // The flag is rewritten by each of these calls, so repeating the same offset clears it.
    wm->SetWalkOffset(Vector3f(0.1f, 0, 5));
    EXPECT_FALSE(wm->mWalkOffsetChanged);
    EXPECT_EQ(wm->mWalkOffset, Vector3f(0.1f, 0, 5));
}

TEST_F(WorldModelTest, TeammateBallConfidenceAgesOverFortyCycles) {
    wm->mSimTime = 20.0f;  // cycle 1000
    HearInfo& h = wm->mHearInfo[3];
    h.mMsgCycle = 990;
    h.mSeesBall = true;
    EXPECT_NEAR(wm->GetTeammateBallConfidence(4), 0.75f, 1e-6);
    h.mMsgCycle = 950;
    // Confidence is 1 - age / 40: age 10 gave 0.75, and age 50 gives 1 - 1.25 = -0.25. It is not
    // cut off at zero, so callers can get negative values.
    EXPECT_NEAR(wm->GetTeammateBallConfidence(4), -0.25f, 1e-6);
    h.mSenderFallen = true;
    EXPECT_EQ(wm->GetTeammateBallConfidence(4), 0);
    EXPECT_EQ(wm->GetTeammateBallConfidence(5), 0);
}

TEST_F(WorldModelTest, OwnHearInfoRoundsTheBallBearing) {
    wm->mUnum = 3;
    std::map<int, int> roles{{1, 1}, {3, 2}};
    wm->mSeenObjects[OI_BALL].mLocalPos = Vector3f(0, 0.8f, 0);
    wm->UpdateOwnHearInfo(roles);
    const HearInfo& h = wm->mHearInfo[2];
    EXPECT_EQ(h.mSender, 3);
    EXPECT_EQ(h.mBallBearing, 0);
    EXPECT_EQ(h.mRoles, roles);
    const double a = 47 * M_PI / 180;
    // Negative x is to the robot's left and counts as a positive bearing; 47 degrees goes to the
    // nearest multiple of five, 45.
    wm->mSeenObjects[OI_BALL].mLocalPos = Vector3f(-3 * std::sin(a), 3 * std::cos(a), 0);
    wm->UpdateOwnHearInfo(roles);
    EXPECT_EQ(h.mBallBearing, 45);
    wm->mSeenObjects[OI_BALL].mLocalPos = Vector3f(3 * std::sin(a), 3 * std::cos(a), 0);
    wm->UpdateOwnHearInfo(roles);
    EXPECT_EQ(h.mBallBearing, -45);
    std::map<int, int> out;
    EXPECT_EQ(wm->GetHeardRoles(3, out), 1);
    EXPECT_EQ(out, roles);
}

TEST_F(WorldModelTest, BodyVelocityUsesTheOldestOfTheLastTenSamples) {
    wm->mCycle = 30;
    for (int c = 20; c <= 30; ++c) {
        // The history is a ring of 20 slots addressed by cycle, and the stored cycle tells whether
        // a slot still belongs to the wanted one. x grows by 0.01 per cycle, so the result is
        // (0.20 - 0.30) / 0.2 = -0.5.
        wm->mBodyPosHistory[c % 20].mCycle = c;
        wm->mBodyPosHistory[c % 20].mPos = Vector3f(c * 0.01f, 0, 0);
    }
    ExpectNear(wm->GetBodyVel(), -0.5f, 0, 0);  // older minus current over 0.2 s
    // Voiding cycles 20 to 28 leaves 29 as the only older sample: (0.29 - 0.30) / 0.02 is again
    // -0.5.
    for (int c = 20; c < 29; ++c) wm->mBodyPosHistory[c % 20].mCycle = -2;
    ExpectNear(wm->GetBodyVel(), -0.5f, 0, 0);  // n = 1
    // Cycle 31 has no sample of its own, so there is nothing to compare and the velocity is zero.
    wm->mCycle = 31;
    ExpectNear(wm->GetBodyVel(), 0, 0, 0);
}

TEST_F(WorldModelTest, RollPredictionAndGoalMouthPoint) {
    // A ball rolling towards the own goal at the left side.
    wm->mBallPos = Vector3f(-14.8f, 0.1f, 0.04f);
    // The newest position comes first. The path has to be predicted before the goal point is
    // computed, because that point is searched along it.
    wm->mBallHistory = {wm->mBallPos, Vector3f(-14.7f, 0.1f, 0.04f)};
    wm->PredictBallRoll();
    ASSERT_EQ(wm->mBallPath.size(), 2u);
    EXPECT_EQ(wm->mBallPath[0], wm->mBallPos);
    // 0.5 m/s for 0.2 s plus half of 2.5 m/s^2 times 0.04 s^2
    EXPECT_NEAR(wm->mBallPath[1].x(), -14.8f - 0.1f - 0.05f, 1e-4);
    wm->ComputeBreakGoalPoint();
    EXPECT_EQ(wm->mBreakGoalPoint, wm->mBallPos);  // the first path entry inside the goal mouth

    wm->mBallHistory[1] = wm->mBallPos;  // at rest
    wm->PredictBallRoll();
    EXPECT_TRUE(wm->mBallPath.empty());
    // With an empty path the ball's own position decides, and z = -1 separates this answer from a
    // point on the path.
    wm->ComputeBreakGoalPoint();
    EXPECT_EQ(wm->mBreakGoalPoint, Vector3f(0, 0.1f, -1));  // rest point near the own goal
    wm->mBallPos = Vector3f(5, 0.1f, 0.04f);
    wm->ComputeBreakGoalPoint();
    EXPECT_EQ(wm->mBreakGoalPoint, Vector3f(0, 0, -1));
}

TEST_F(WorldModelTest, PartRotationRejectsAnUnknownAxis) {
    // Capturing has to start before the call that prints. Axes run from 0 to 2, so 3 gives the
    // message and an angle of 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(wm->GetRobotPartRotation(RP_BODY, 3), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "(GetRobotPartRotation axis error)\n");
    wm->mRobotPartMatrix[RP_BODY] = salt::Matrix::RotZ(M_PI / 2);
    EXPECT_NEAR(wm->GetRobotPartRotation(RP_BODY, 2), 90, 1e-4);
}

TEST_F(WorldModelTest, JointHistoryLookups) {
    // The newest cycle comes first. An index past the end or below zero falls back to the oldest
    // entry, and a joint without a record reads as 0.
    wm->mJointHistory = {{{1, 3.0f}}, {{1, 2.0f}}, {{1, 1.0f}}};
    EXPECT_EQ(wm->GetPastJointAngle(1, 0), 3);
    EXPECT_EQ(wm->GetPastJointAngle(1, 7), 1);
    EXPECT_EQ(wm->GetPastJointAngle(1, -1), 1);
    EXPECT_EQ(wm->GetPrevJointAngle(1), 2);
    EXPECT_EQ(wm->GetPastJointAngle(5, 0), 0);
}

// Script functions: arguments, answer (-1000 for a bad request).
struct ScriptCase {
    const char* function;
    std::vector<zeitgeist::Value> args;
    float answer;
};

class WorldModelScriptTest : public WorldModelTest,
                             public testing::WithParamInterface<ScriptCase> {};

TEST_P(WorldModelScriptTest, Answers) {
    const ScriptCase& c = GetParam();
    // The fixture watches the error log, so the line must be announced before the call. Of the
    // functions in the table only this one is expected to log a refusal.
    if (c.answer == -1000 && std::string(c.function) == "getRobotPartMatrix") {
        ExpectErrorLine("(WorldModel) getRobotPartMatrix error!");
    }
    wm->mSimTime = 12.5f;
    wm->mUnum = 2;
    // Slots are number minus one: slot 1 is the robot itself, as mUnum is 2, and slot 11 is number
    // 12, the first after the eleven teammates.
    wm->mPlayers[1].mPos = Vector3f(4, 5, 0.3431f);
    wm->mPlayers[11].mPos = Vector3f(-7, 1, 0.3431f);
    wm->mRobotPartMatrix[RP_BODY].SetPos(Vector3f(1, 2, 3));
    wm->mBallPos = Vector3f(0.5f, 0.25f, 0.04f);
    wm->mBallHistory = {Vector3f(0.5f, 0.25f, 0.04f), Vector3f(0.75f, 0.25f, 0.04f)};
    wm->mLFForce = Vector3f(1, 2, 3);
    zeitgeist::ParameterList in;
    for (const zeitgeist::Value& a : c.args) in.AddValue(a);
    Class_WorldModel cls;
    zeitgeist::GCValue out;
    // A refused request still counts as a successful call: Invoke returns true and the refusal
    // shows in the value -1000.
    ASSERT_TRUE(cls.Invoke(wm.get(), c.function, in, out));
    float value = 0;
    ASSERT_TRUE(out.GetFloat(value));
    EXPECT_FLOAT_EQ(value, c.answer);
}

// Part numbers run from 1 to 23, and matrix column 3 holds the position, so {3, 2, 3} reads z = 3.
// getBallPos takes the axis first and the history index second: {0, 1} is x one entry back, 0.75.
// A number given as text is accepted, while getMyPos turns down the float 1.0. The surplus
// argument of getSimTime is ignored.
INSTANTIATE_TEST_SUITE_P(
    WorldModel, WorldModelScriptTest,
    testing::Values(
        ScriptCase{"getSimTime", {}, 12.5f}, ScriptCase{"getSimTime", {3}, 12.5f},
        ScriptCase{"getRobotPartMatrix", {3, 0, 3}, 1},
        ScriptCase{"getRobotPartMatrix", {3, 2, 3}, 3},
        ScriptCase{"getRobotPartMatrix", {3, 3, 3}, 1},
        ScriptCase{"getRobotPartMatrix", {0, 0, 0}, -1000},
        ScriptCase{"getRobotPartMatrix", {24, 0, 0}, -1000},
        ScriptCase{"getRobotPartMatrix", {3, 4, 0}, -1000},
        ScriptCase{"getRobotPartMatrix", {3, 0, -1}, -1000},
        ScriptCase{"getBallPos", {2, 0}, 0.04f}, ScriptCase{"getBallPos", {0, 1}, 0.75f},
        ScriptCase{"getBallPos", {3, 0}, -1000}, ScriptCase{"getBallPos", {0}, -1000},
        ScriptCase{"getTeammatePos", {12, 0}, -7},
        ScriptCase{"getTeammatePos", {std::string("2"), 1}, 5},
        ScriptCase{"getTeammatePos", {0, 0}, -1000}, ScriptCase{"getTeammatePos", {23, 0}, -1000},
        ScriptCase{"getTeammatePos", {1, 3}, -1000}, ScriptCase{"getMyPos", {1}, 5},
        ScriptCase{"getMyPos", {2}, -1000}, ScriptCase{"getMyPos", {1.0f}, -1000},
        ScriptCase{"getLFForce", {2}, 3}, ScriptCase{"getLFForce", {-1}, -1000},
        ScriptCase{"getRobotPartPos", {3, 1}, 2}, ScriptCase{"getRobotPartPos", {3, 3}, -1000},
        ScriptCase{"getRobotPartRotation", {3, 2}, 0},
        ScriptCase{"getHJointAngle", {std::string("7.9")}, 0}));
