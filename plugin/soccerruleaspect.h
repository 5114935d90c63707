#ifndef KORVANTI_PLUGIN_SOCCERRULEASPECT_H
#define KORVANTI_PLUGIN_SOCCERRULEASPECT_H

#include "agent/worldmodelids.h"
#include "plugin/soccercontrolaspect.h"
#include "salt/aabb.h"
#include "salt/vector.h"

namespace oxygen {
class Body;
class Transform;
}  // namespace oxygen

class BallStateAspect;
class GameStateAspect;

/**
 * The referee of the local simulation: once per simulation step it ends halves and the game by
 * game time and runs the rule of the current play mode, reading the ball state, changing the game
 * state and placing the ball and the agents.
 *
 * Field frame: x along the field towards the right goal, y across, z up, metres. The left team
 * defends the goal at x = -L/2. Times are seconds of game time.
 */
class SoccerRuleAspect : public SoccerControlAspect {
public:
    SoccerRuleAspect() = default;

    /** Reads the soccer parameters and rebuilds the field areas. */
    void UpdateCached() override;
    /** Binds the game state, the ball state and the ball body. */
    void OnLink() override;
    void OnUnlink() override;
    /** The referee's step. */
    void Update(float deltaTime) override;

protected:
    /** Ends a half or the game by game time. */
    void CheckHalfTime();

    // Rules, one per play mode (team: the side that takes the kick).
    void HandleBeforeKickOff();
    void HandleKickOff(TTeamIndex team);
    void HandlePlayOn();
    void HandleKickIn(TTeamIndex team);
    void HandleCornerKick(TTeamIndex team);
    void HandleGoalKick(TTeamIndex team);
    void HandleFreeKick(TTeamIndex team);
    void HandleGoal();
    void HandleGameOver();
    /** Scores a ball in a goal; true when it did. */
    bool CheckGoalScored();
    /** Follows a ball that left the field with the set piece. */
    void CheckBallOut();

    /** Puts the ball at rest at the position. */
    void MoveBall(const salt::Vector3f& pos);
    /** Restarts play with the ball at pos (out of the penalty areas, inside the lines). */
    void DropBall(salt::Vector3f pos);
    /** Moves the team's agents within radius of the point towards their own goal. */
    void ClearTeamNearPoint(const salt::Vector3f& pos, float radius, float minDist,
                            TTeamIndex team);
    /** Moves the team's agents that reach into the area out of it along x. */
    void ClearTeamFromArea(const salt::AABB2& area, float minDist, TTeamIndex team);
    /** Arranges both teams for the kick-off of team. */
    void ClearForKickOff(TTeamIndex team);

    boost::shared_ptr<oxygen::Body> mBallBody;
    zeitgeist::CachedPath<GameStateAspect> mGameState;
    zeitgeist::CachedPath<BallStateAspect> mBallState;
    // Height of a placed ball, m.
    float mBallRadius = 0.111f;
    float mGoalPauseTime = 3.0f;
    // Pause at the start of every set piece before its rule acts.
    float mKickInPauseTime = 1.0f;
    // Length of one half.
    float mHalfTime = 135.0f;
    // Time after which a set piece or kick-off ends in a drop ball; <= 0: never.
    float mDropBallTime = 15.0f;
    // Field length (x) and width (y), goal width, m; the current league's field until read.
    float mFieldLength = 30.0f;
    float mFieldWidth = 20.0f;
    float mGoalWidth = 2.1f;
    // Goal height (the crossbar's underside above the ground), m; the league's goal until read.
    float mGoalHeight = 0.8f;
    // Restart spot of the current or next set piece; during play on the last valid ball position.
    salt::Vector3f mFreeKickPos = salt::Vector3f(0, 0, 0.111f);
    // Where the ball began the step being simulated, field frame, m (written at each update's
    // end): tells a ball that got wholly over a goal line in the step just simulated, and where.
    salt::Vector3f mBallAtStepStart = salt::Vector3f(0, 0, 0);
    // Radius opponents must leave around the ball at a set piece; centre circle radius, m.
    float mFreeKickDist = 9.15f;
    // Least distance by which a cleared agent is moved, m; never negative.
    float mFreeKickMoveDist = 15.15f;
    // Distance of the goal-kick spot from the goal line, m.
    float mGoalKickDist = 1.0f;
    bool mAutomaticKickOff = false;
    float mWaitBeforeKickOff = 1.0f;
    bool mSingleHalfTime = false;
    // Halves with a 10 m margin on their outer sides, and the penalty areas.
    salt::AABB2 mRightHalf;
    salt::AABB2 mLeftHalf;
    salt::AABB2 mRightPenaltyArea;
    salt::AABB2 mLeftPenaltyArea;
    // Read and kept; no rule consults it.
    bool mUseOffside = true;

private:
    /** Common body of kick-in, corner and free kick. */
    void HandleSetPiece(TTeamIndex team, bool freeKick, bool logPlayOn);
    /** True when an agent touched the ball after the last play-mode change. */
    bool BallPlayedSinceModeChange() const;
    /** True when a restart has waited longer than the drop-ball time (0: never drop). */
    bool DropBallDue(const GameStateAspect& gameState) const;
    /** Where the ball got wholly over a goal line: into the goal (between the posts and under
        the crossbar), or beside or over it. */
    enum class GoalLineCrossing { kNone, kIntoGoal, kOutsideGoal };
    /** How the ball got wholly over the goal line it is now wholly over (kNone while it is not);
        written at the start of each update, from where the ball began and ended the step. */
    GoalLineCrossing mGoalLineCrossing = GoalLineCrossing::kNone;
    /** Judges where the ball got wholly over a goal line, if it did in the step just simulated. */
    void UpdateGoalLineCrossing(const salt::Vector3f& ball);
    /** True when the ball, over a goal line, may still become a goal: it is not yet wholly over
        the line and between the posts, or it got wholly over into the goal within the step just
        simulated. */
    bool BallMayBeAGoal(const salt::Vector3f& ball) const;
    /** The rule of the current play mode, with the half-time check before it. */
    void ApplyRule(GameStateAspect& gameState);
    /** pos moved to the field-side corner of the penalty area it lies in. */
    salt::Vector3f OutOfPenaltyArea(salt::Vector3f pos) const;
    /** The next uniform draw over [lo, hi) of the process-wide random engine. */
    static float DrawDistance(float lo, float hi);
    /** Moves the agent to pos kept within the field's lines; false when it was not moved. */
    bool MoveAgentOnField(const boost::shared_ptr<oxygen::Transform>& agent,
                          salt::Vector3f pos) const;
    /** Resets a ball the physics sent to non-finite values; true when it had to. */
    bool ResetNonFiniteBall();
};

DECLARE_CLASS(SoccerRuleAspect)

#endif
