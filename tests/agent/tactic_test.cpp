/*
 * Checks which action Tactic picks and which parameter it hands over. Each test sets a world model
 * state, where needed also the role, home position or attack counters in the opponent model, calls
 * one tactic and inspects the returned decision; the skills themselves are not run. Many tests
 * write agent-frame positions directly, with x to the right and y ahead, so the field-frame
 * positions need not match them. Some tactics remember state between calls, so the order of calls
 * within a test matters.
 */
#include "agent/tactic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "agent/teammessage.h"
#include "agent/worldmodelids.h"
#include "decisionfixture.h"
#include "skill/walkto.h"

using salt::Vector2f;

namespace {

class TacticTest : public decision_test::DecisionFixture {
protected:
    static WalkToParam Walk(const ActionDecision& d) {
        EXPECT_EQ(d.mName, "walkto");
        // The cast needs the exact stored type and throws boost::bad_any_cast otherwise, so it
        // also checks the parameter's type.
        return boost::any_cast<WalkToParam>(d.mParam);
    }

    void SetLocal(int id, float x, float y) {
        // Changes only the agent-frame position. A later PlaceAgent overwrites landmarks set this
        // way, and a later PlaceBall overwrites the ball.
        mWM->mSeenObjects[id].mLocalPos = salt::Vector3f(x, y, 0.0f);
    }

    // The agent faces the opponent goal 10 m ahead; corner flags 10 m to each side of it.
    void FaceOpponentGoal() {
        SetLocal(OI_GOAL_1_R, -1.05f, 10.0f);
        SetLocal(OI_GOAL_2_R, 1.05f, 10.0f);
        SetLocal(OI_FLAG_1_R, -10.0f, 10.0f);
        SetLocal(OI_FLAG_2_R, 10.0f, 10.0f);
    }

    void SetLocalBall(float x, float y) { SetLocal(OI_BALL, x, y); }

    void Attacking(bool attacking) {
        // Sets directly the two counters that ComputeFormation otherwise moves step by step, so a
        // test can choose the state without repeated calls.
        mOpp->mBallUpCount = attacking ? 5 : 0;
        mOpp->mBallDeepCount = attacking ? 0 : 5;
    }

    static void ExpectFinite(const WalkToParam& p) {
        EXPECT_TRUE(std::isfinite(p.mTargetX) && std::isfinite(p.mTargetY));
        EXPECT_TRUE(std::isfinite(p.mDirX) && std::isfinite(p.mDirY));
    }
};

TEST_F(TacticTest, KeepPositionCarriesTheFloatOne) {
    const ActionDecision d = mTactic->KeepPosTactic();
    EXPECT_EQ(d.mName, "keeppos");
    EXPECT_FLOAT_EQ(boost::any_cast<float>(d.mParam), 1.0f);
}

TEST_F(TacticTest, GoalkeeperNearItsHomeFacingAheadKeepsItsPositionAFieldPlayerWalks) {
    PlaceAgent(-14.0f, 0.0f);
    PlaceBall(5.0f, 5.0f);
    // Set after PlaceAgent, which resets the orientation.
    mWM->mOrientSin = 1.0f;  // the opponent goal lies along the agent frame's +y axis
    mWM->mOrientCos = 0.0f;
    mOpp->mHomePos[GK] = Vector2f(-14.2f, 0.1f);
    mOpp->mHomePos[CBL] = Vector2f(-14.2f, 0.1f);
    mOpp->mUnumRoles[1] = GK;
    EXPECT_EQ(mTactic->FormationTactic().mName, "keeppos");
    // Place and home are unchanged and only the role differs, so the walk is due to the role. The
    // target is the home minus the agent's place: -14.2 + 14 = -0.2.
    mOpp->mUnumRoles[1] = CBL;
    const WalkToParam p = Walk(mTactic->FormationTactic());
    EXPECT_NEAR(p.mTargetX, -0.2f, 1e-4f);
    EXPECT_NEAR(p.mTargetY, 0.1f, 1e-4f);
    EXPECT_NEAR(p.mDirX, 0.0f, 1e-6f);
    EXPECT_NEAR(p.mDirY, 1.0f, 1e-6f);
    EXPECT_EQ(p.mMode, 0);
    EXPECT_FALSE(p.mUseAngle);
    EXPECT_FLOAT_EQ(p.mAngleMin, -40.0f);
    EXPECT_FLOAT_EQ(p.mAngleMax, 40.0f);
    EXPECT_EQ(mTactic->CBTactic().mName, "walkto");
}

TEST_F(TacticTest, FormationGoesAroundATeammateInTheWay) {
    mOpp->mUnumRoles[1] = CBL;
    mOpp->mHomePos[CBL] = Vector2f(4.0f, 0.0f);
    PlaceBall(0.0f, 8.0f);
    PlaceTeammate(3, 2.0f, 0.0f);
    const WalkToParam p = Walk(mTactic->FormationTactic());
    // The direct way to (4, 0) runs through the teammate, so the target becomes a point 1 m from
    // him instead of the home.
    EXPECT_NEAR(Vector2f(p.mTargetX - 2.0f, p.mTargetY).Length(), 1.0f, 1e-4f);
}

TEST_F(TacticTest, SideForwardMakesRoomBesideTheBallOnlyWhileAttacking) {
    mOpp->mUnumRoles[1] = SFL;
    mOpp->mHomePos[SFL] = Vector2f(-3.0f, -3.0f);
    PlaceAgent(1.0f, 1.0f);
    PlaceBall(0.0f, 0.0f);
    Attacking(true);
    WalkToParam p = Walk(mTactic->SFTactic());
    EXPECT_NEAR(p.mTargetX, -1.0f, 1e-3f);  // (0, 3) seen from (1, 1)
    EXPECT_NEAR(p.mTargetY, 2.0f, 1e-3f);
    EXPECT_NEAR(Vector2f(p.mDirX, p.mDirY).Length(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.mAngleMax, 4.0f);

    // The role is unchanged, but the agent is now on the other side of the ball, and the free spot
    // changes sides with it. The ball is placed again because its relative position depends on the
    // agent's.
    PlaceAgent(1.0f, -1.0f);
    PlaceBall(0.0f, 0.0f);
    p = Walk(mTactic->SFTactic());
    EXPECT_NEAR(p.mTargetX, -1.0f, 1e-3f);  // (0, -3) seen from (1, -1)
    EXPECT_NEAR(p.mTargetY, -2.0f, 1e-3f);

    Attacking(false);
    p = Walk(mTactic->SFTactic());
    EXPECT_NEAR(p.mTargetX, -4.0f, 1e-3f);  // home (-3, -3)
    EXPECT_NEAR(p.mTargetY, -2.0f, 1e-3f);
}

TEST_F(TacticTest, SideForwardStaysWhenATeammateIsInItsWayAndFacesAheadWithTheBallAtItsFeet) {
    mOpp->mUnumRoles[1] = SFR;
    mOpp->mHomePos[SFR] = Vector2f(4.0f, 0.0f);
    PlaceBall(0.0f, 0.0f);
    PlaceTeammate(3, 2.0f, 0.1f);
    const WalkToParam p = Walk(mTactic->SFTactic());
    // Staying is expressed as a tiny target offset instead of exactly zero. The ball is at the
    // agent's own position, so the direction to it has no length and must be replaced by a finite
    // one.
    EXPECT_FLOAT_EQ(p.mTargetX, 0.001f);
    EXPECT_FLOAT_EQ(p.mTargetY, 0.001f);
    ExpectFinite(p);
}

TEST_F(TacticTest, GoalkeeperBlocksABallRollingInWithTheSideOfItsMotion) {
    PlaceBall(-12.0f, 0.0f);
    mWM->mBallVel = salt::Vector3f(-3.0f, 0.0f, 0.0f);
    ActionDecision d = mTactic->GKTactic();
    EXPECT_EQ(d.mName, "block");
    EXPECT_FLOAT_EQ(boost::any_cast<float>(d.mParam), 1.0f);

    // Rolling straight on, this ball would reach the goal line after 1 s at y = -0.4, still
    // between the posts.
    PlaceBall(-12.0f, -0.5f);
    mWM->mBallVel = salt::Vector3f(-3.0f, 0.1f, 0.0f);
    d = mTactic->GKTactic();
    EXPECT_EQ(d.mName, "block");
    EXPECT_FLOAT_EQ(boost::any_cast<float>(d.mParam), -1.0f);
}

TEST_F(TacticTest, GoalkeeperGuardsWhenTheBallIsCloseToTheGoalOrAtRest) {
    Attacking(false);
    PlaceAgent(-14.0f, 0.0f);
    PlaceBall(-13.0f, 0.5f);
    // The ball rolls in as fast as in the block test, but it is already only 2 m from the goal
    // line, so the goalkeeper walks to guard instead.
    mWM->mBallVel = salt::Vector3f(-3.0f, 0.0f, 0.0f);
    WalkToParam p = Walk(mTactic->GKTactic());
    EXPECT_FLOAT_EQ(p.mDirX, 1.0f);  // the ball's agent-frame position, not normalised
    EXPECT_FLOAT_EQ(p.mDirY, 0.5f);
    EXPECT_FLOAT_EQ(p.mAngleMin, -4.0f);

    Attacking(true);
    PlaceBall(0.0f, 0.0f);
    mWM->mBallVel = salt::Vector3f(0.0f, 0.0f, 0.0f);
    mOpp->mUnumRoles[1] = GK;
    // The home is 4 m away, so the formation tactic walks rather than keeping its position. The
    // range of 40 degrees tells this walk from the guard walk with its 4.
    mOpp->mHomePos[GK] = Vector2f(-10.0f, 0.0f);
    p = Walk(mTactic->GKTactic());
    EXPECT_FLOAT_EQ(p.mAngleMax, 40.0f);  // the formation tactic
}

TEST_F(TacticTest, KickOffAimsStraightAheadAndLinesUpBehindTheBall) {
    mWM->mPlayMode = PM_KICK_OFF_LEFT;
    FaceOpponentGoal();
    SetLocalBall(0.3f, 0.5f);
    const WalkToParam p = Walk(mTactic->CFTactic());
    // The kick position is 0.184 m behind the ball along the aim and 0.065 m to the side where the
    // agent stands, which gives (0.235, 0.316).
    EXPECT_NEAR(p.mTargetX, 0.3f - 0.065f, 1e-5f);
    EXPECT_NEAR(p.mTargetY, 0.5f - 0.184f, 1e-5f);
    EXPECT_FLOAT_EQ(p.mDirX, 0.0f);
    EXPECT_FLOAT_EQ(p.mDirY, 1.0f);
    EXPECT_EQ(p.mMode, 1);
    EXPECT_FLOAT_EQ(p.mAngleMax, 1.0f);
}

TEST_F(TacticTest, AgentOnTheAimLineShiftsAlongTheDiagonal) {
    mWM->mPlayMode = PM_KICK_OFF_LEFT;
    FaceOpponentGoal();
    SetLocalBall(0.0f, 0.5f);
    const WalkToParam p = Walk(mTactic->AttackTactic());
    // The agent is exactly on the line through the ball, so neither side is preferred. The 0.065 m
    // shift is split evenly over both axes, about 0.046 m each, ending near (-0.046, 0.270).
    EXPECT_NEAR(p.mTargetX, -0.065f * 0.70710678f, 1e-5f);
    EXPECT_NEAR(p.mTargetY, 0.5f - 0.184f - 0.065f * 0.70710678f, 1e-5f);
}

TEST_F(TacticTest, AimOfZeroLengthGivesAFiniteKickPosition) {
    const Vector2f k = GetKickPosition(Vector2f(0.3f, 0.5f), Vector2f(0.0f, 0.0f), 0.184f);
    EXPECT_TRUE(std::isfinite(k.x()) && std::isfinite(k.y()));
    mWM->mPlayMode = PM_PLAY_ON;
    // The posts are placed evenly to both sides of the agent, so the goal centre falls on the
    // agent itself.
    SetLocal(OI_GOAL_1_R, -1.0f, 0.0f);
    SetLocal(OI_GOAL_2_R, 1.0f, 0.0f);
    SetLocalBall(0.3f, 0.5f);
    ExpectFinite(Walk(mTactic->AttackTactic()));
}

TEST_F(TacticTest, KickReadyDecidesShotsUntilThePositionDrifts) {
    mWM->mPlayMode = PM_KICK_OFF_LEFT;
    FaceOpponentGoal();
    // With the ball here the kick position is the agent's own place, (0, 0). Even so, the tactic
    // keeps walking until the world model reports the target as reached.
    SetLocalBall(0.065f, 0.184f);
    mWM->mTargetReached = false;
    EXPECT_EQ(mTactic->AttackTactic().mName, "walkto");
    mWM->mTargetReached = true;
    ActionDecision d = mTactic->AttackTactic();
    EXPECT_EQ(d.mName, "shoot");
    EXPECT_EQ(boost::any_cast<int>(d.mParam), 0);

    // Being ready is remembered, so the cleared flag does not matter at first. The opponent about
    // 0.7 m away turns the shot into a kick.
    mWM->mTargetReached = false;
    PlaceOpponent(3, 0.5f, 0.5f);
    SetLocalBall(0.065f, 0.224f);  // 0.04 m off: still ready
    d = mTactic->AttackTactic();
    EXPECT_EQ(d.mName, "kick");

    // The position is now 0.116 m off, which ends the ready state. Returning to 0.04 m does not
    // restore it while mTargetReached is false.
    SetLocalBall(0.065f, 0.3f);  // beyond 0.05 m: walk again, and stay walking
    EXPECT_EQ(mTactic->AttackTactic().mName, "walkto");
    SetLocalBall(0.065f, 0.224f);
    EXPECT_EQ(mTactic->AttackTactic().mName, "walkto");
}

TEST_F(TacticTest, BallOnTheLeftIsShotWithTheMirroredLeg) {
    mWM->mPlayMode = PM_KICK_OFF_LEFT;
    mWM->mTargetReached = true;
    FaceOpponentGoal();
    // Mirror image of the ball in the test above: the agent is now to the right of the ball, and
    // the parameter is -1 instead of 0.
    SetLocalBall(-0.065f, 0.184f);
    const ActionDecision d = mTactic->AttackTactic();
    EXPECT_EQ(d.mName, "shoot");
    EXPECT_EQ(boost::any_cast<int>(d.mParam), -1);
}

struct NearGoalCase {
    float d1;
    float d2;
    bool expected;
};

class NearOppGoalTest : public TacticTest, public ::testing::WithParamInterface<NearGoalCase> {};

TEST_P(NearOppGoalTest, NeedsShootingDistance) {
    // Both posts are put straight ahead, so the y value is the distance itself.
    SetLocal(OI_GOAL_1_R, 0.0f, GetParam().d1);
    SetLocal(OI_GOAL_2_R, 0.0f, GetParam().d2);
    EXPECT_EQ(mTactic->IsNearOppGoal(), GetParam().expected);
}

// A nearer post at 2.2 m is refused when the other is at 2.4 m but accepted when it is at 6 m, so
// the nearer distance alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Distances, NearOppGoalTest,
    ::testing::Values(NearGoalCase{3.0f, 3.5f, true}, NearGoalCase{1.9f, 3.0f, false},
                      NearGoalCase{5.0f, 6.0f, false}, NearGoalCase{2.2f, 2.4f, false},
                      NearGoalCase{2.2f, 6.0f, true}, NearGoalCase{2.6f, 6.0f, true}));

TEST_F(TacticTest, CentreForwardBreaksThroughFarFromTheGoalAndAttacksNearIt) {
    mWM->mPlayMode = PM_PLAY_ON;
    FaceOpponentGoal();
    PlaceBall(0.0f, 0.0f);
    // Must follow PlaceBall, which also writes the agent-frame ball. The field position stays at
    // the centre, far from the own goal.
    SetLocalBall(0.02f, 0.03f);
    WalkToParam p = Walk(mTactic->CFTactic());
    EXPECT_EQ(p.mMode, 2);
    EXPECT_FLOAT_EQ(p.mAngleMax, 10.0f);
    EXPECT_FLOAT_EQ(p.mDirX, 0.0f);  // adjusted ball below 0.06: straight ahead
    EXPECT_FLOAT_EQ(p.mDirY, 1.0f);
    ExpectFinite(p);

    // Both posts are now about 3.18 m away, within shooting distance, so mode 1 replaces mode 2.
    SetLocal(OI_GOAL_1_R, -1.05f, 3.0f);
    SetLocal(OI_GOAL_2_R, 1.05f, 3.0f);
    p = Walk(mTactic->CFTactic());
    EXPECT_EQ(p.mMode, 1);

    // The opponent goal is far again, so only the ball, 2 m from the own goal centre, can bring
    // back mode 1.
    FaceOpponentGoal();
    PlaceBall(-13.0f, 0.0f);  // within 5.5 m of the own goal
    p = Walk(mTactic->CFTactic());
    EXPECT_EQ(p.mMode, 1);
}

}  // namespace
