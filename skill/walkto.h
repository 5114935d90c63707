#ifndef KORVANTI_SKILL_WALKTO_H
#define KORVANTI_SKILL_WALKTO_H

#include "skill/walk.h"

// Parameter of the walk-to skill, filled by the decision step.
struct WalkToParam {
    // Target (m): agent frame when mUseAngle is false, field frame when it is true.
    float mTargetX;
    float mTargetY;
    // Wanted orientation in field coordinates (degrees); used only when mUseAngle is true.
    float mAngle;
    // Wanted facing direction in the agent frame; used only when mUseAngle is false.
    float mDirX;
    float mDirY;
    // 0 plain walk, 1 walk with the ball, 2 approach behind the ball.
    int mMode;
    // false: plan in the agent frame; true: plan by position and orientation on the field.
    bool mUseAngle;
    // Tolerance window of the facing error (degrees).
    float mAngleMin;
    float mAngleMax;
};

// Kinds of the next step chosen by the planner.
enum TStepKind {
    SK_DONE = 0,
    SK_ADJUST = 1,
    SK_FORWARD = 2,
    SK_BACKWARD = 3,
    SK_TURN = 4,
    SK_LOCAL = 5,
    SK_SIDE = 6
};

// Walks to a target with a wanted facing: plans each step's length, side step and turn,
// reports the step and the arrival to the world model, keeps the head on the ball, and ends
// the walk when asked to stop or, planning by angle, when it has arrived.
class WalkTo : public Walk {
public:
    WalkTo();

    void SetParam(const boost::any& param) override;
    void UpdateParam(const boost::any& param) override;
    void Execute() override;

protected:
    void Plan();
    void LocalStep();
    void AdjustStep();
    void ForwardStep();
    void BackwardStep();
    void SideStep();
    void TurnStep();
    void AcceleratedStep(bool backward, float distance);
    // Gives the trajectory a step of forward and lateral length (m) and a turn (degrees).
    void SetStepParams(float forward, float lateral, float turn);
    // Gives the trajectory a turn on the spot (degrees).
    void SetTurnParams(float turn);
    // Moves mWalkOffset toward the step by a bounded amount per call.
    void RateLimitOffset(float forward, float lateral, float turn);

    // Step last given to the trajectory: forward m, lateral m (+ right), turn degrees (+ ccw).
    float mStepForward;
    float mStepLateral;
    float mStepTurn;
    // Target (m) in the frame named by mPlanByAngle.
    salt::Vector2f mTargetPos;
    // Wanted orientation on the field (degrees).
    float mFacingAngle;
    // Wanted facing direction in the agent frame.
    salt::Vector2f mFacingDir;
    // Tolerance window of the facing error (degrees).
    float mWindowMin;
    float mWindowMax;
    bool mPlanByAngle;
    // The planner decelerates toward the end.
    bool mArriving;
    // Angle planner latches: the ball lies close in front; the final approach has begun.
    bool mNearBall;
    bool mCloseToTarget;
    // SK_ADJUST steps taken since the skill was created.
    int mAdjustCount;
    // Orientation error (degrees) chosen by the planner; the step turns by its negation.
    float mPlanTurn;
    // Lateral value (m) chosen by the planner.
    float mPlanLateral;
    // Target minus own position in the frame of the wanted orientation (forward, right), m;
    // its first component is the forward value of SK_ADJUST.
    salt::Vector2f mTargetInFrame;
    // TStepKind of the last plan.
    int mStepKind;
    int mWalkMode;
    // Acceleration count of the accelerating steps.
    float mSpeedCount;
    // mStepCount at the last plan.
    int mLastPlanStep;
    // The walk is to end: Execute then calls Finish.
    bool mDone;
    // Rate-limited step (lateral m, forward m, turn degrees), reported to the world model.
    salt::Vector3f mWalkOffset;

private:
    bool IsPlanCycle() const;
    void RunStep();
    void Decelerate();
};

DECLARE_CLASS(WalkTo)

#endif
