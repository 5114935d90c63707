#ifndef KORVANTI_SKILL_WALK_H
#define KORVANTI_SKILL_WALK_H

#include "skill/action.h"
#include "zeitgeist/cachedpath.h"

class Trajectory;

// Gait phases.
enum TWalkPhase {
    WP_START = 0,       // hold the start pose until the knees have reached it
    WP_FIRST_STEP = 1,  // the start step
    WP_WALKING = 2,     // periodic walking steps
    WP_STOPPING = 4,    // the stop step
    WP_STOPPED = 5      // stopped; the skill reports that it has finished
};

// Whole cycles of 0.02 s in a duration (s), halves rounded away from zero.
int ToCycles(float duration);

// The gait engine: turns the hip and foot poses of the gait trajectory into leg joint
// velocities through the leg kinematics, and holds the arms in a walking pose with a swing.
// Where to go is decided by WalkTo, which sets the trajectory's step and calls Continue or
// Finish before every step.
class Walk : public Action {
public:
    Walk();

    void OnLink() override;
    void Execute() override;
    // The parameter is not read: restarts the gait from the start pose.
    void SetParam(const boost::any& param) override;

protected:
    // Keep walking: advances the phase machine.
    void Continue();
    // Bring the gait to a stop: completes the step under way, runs the stop step, finishes.
    void Finish();
    // Rebuilds the trajectory's curves from its last parameters.
    bool RebuildTrajectory();
    // The bound trajectory, or empty while the node is missing.
    boost::shared_ptr<Trajectory> GetTrajectory() const;

    // The sibling node "trajectory" of the agent directory.
    zeitgeist::CachedPath<Trajectory> mTrajectory;
    // Current TWalkPhase.
    int mPhase;
    // Trajectory time (s) of the last gait step of the current phase; read by WalkTo.
    double mStepTime;
    // Cycles counted in the current phase; in WP_WALKING it starts at the step length.
    int mStepCycle;
    // World-model cycle count (low 32 bits) when the current phase or step began.
    int mPhaseStartCycle;
    // Parity selector of the leg flag; true after OnLink and SetParam.
    bool mFirstLeg;
    // Steps begun since the last reset: each walking step and the stop step.
    int mStepCount;
    // Hip pose, pose of the foot named by the leg flag and of the other foot, walking frame.
    salt::Matrix mHipMatrix;
    salt::Matrix mFootMatrix;
    salt::Matrix mOtherFootMatrix;

private:
    int CurrentCycle() const;
    // Leg flag of the current step: true for the left leg.
    bool StepLeg() const;
    void HoldStartPose(Trajectory& trajectory);
    void StartStep(Trajectory& trajectory);
    void WalkStep(Trajectory& trajectory);
    void StopStep(Trajectory& trajectory);
    bool IsReadyToStart();
    bool IsStartStepDone() const;
    bool IsStepDone() const;
    bool IsStopDone() const;
    void BeginWalkingStep();
    void SolveLegs(bool left);
    void DriveLeg(bool left);
    void SwingArms(float stepPeriod);
};

DECLARE_CLASS(Walk)

#endif
