/*
 * Steps the robot through start, periodic walking and stop. Continue or Finish is called before
 * Execute in a cycle: they change the phase and stamp its first cycle, and Execute turns the
 * cycles elapsed since then into trajectory time. For that time the trajectory supplies a hip pose
 * and two foot poses, the leg kinematics turn them into joint angles, and DriveLeg makes
 * velocities of those. The parity of mStepCount picks the leg, so a new step and its count have to
 * stay together.
 */
#include "skill/walk.h"

#include <cmath>

#include "agent/agentdirectory.h"
#include "agent/worldmodel.h"
#include "utils/trajectory.h"

namespace {
constexpr float kCycleTime = 0.02f;
}  // namespace

int ToCycles(float duration) {
    // Rounding keeps a quotient such as 4.9999 from becoming 4 cycles: 0.11 s gives 5.5 and so 6,
    // -0.11 s gives -6, and 0 stays 0 through the second branch.
    const float q = duration / kCycleTime;
    return (q > 0.0f) ? static_cast<int>(q + 0.5f) : static_cast<int>(q - 0.5f);
}

Walk::Walk()
    : mPhase(WP_START),
      mStepTime(0.0),
      mStepCycle(0),
      mPhaseStartCycle(0),
      mFirstLeg(true),
      mStepCount(0) {}

void Walk::OnLink() {
    Action::OnLink();
    mPhase = WP_START;
    mFirstLeg = true;
    mStepCount = 0;
    mTrajectory.SetKey(GetCore(), DecisionAgentDirectory(*this) + "trajectory");
    if (!GetTrajectory()) {
        GetLog()->Error() << "(Walk) ERROR: Trajectory not found.\n";
    }
}

void Walk::SetParam(const boost::any& /*param*/) {
    mPhase = WP_START;
    mStepCycle = 0;
    mPhaseStartCycle = CurrentCycle();
    mFirstLeg = true;
    mStepCount = 0;
    RebuildTrajectory();
}

boost::shared_ptr<Trajectory> Walk::GetTrajectory() const {
    return mTrajectory.get();
}

bool Walk::RebuildTrajectory() {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (!trajectory) {
        GetLog()->Error() << "(Walk) ERROR: Trajectory not found.\n";
        return false;
    }
    if (!trajectory->general()) {
        GetLog()->Error() << "(Walk) ERROR: Trajectory general failed.\n";
        return false;
    }
    return true;
}

int Walk::CurrentCycle() const {
    return static_cast<int>(mWM->mCycle);
}

bool Walk::StepLeg() const {
    // The first walking step has count 1, so with mFirstLeg true it belongs to the left leg and
    // count 2 to the right; StartStep passes !mFirstLeg and so leads with the right.
    const bool odd = (mStepCount % 2) != 0;
    return mFirstLeg ? odd : !odd;
}

void Walk::Execute() {
    // without a trajectory there is no pose to reach: the legs stay at velocity 0
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (trajectory) {
        switch (mPhase) {
            case WP_START:
                HoldStartPose(*trajectory);
                break;
            case WP_FIRST_STEP:
                StartStep(*trajectory);
                break;
            case WP_WALKING:
                WalkStep(*trajectory);
                break;
            case WP_STOPPING:
                StopStep(*trajectory);
                break;
            default:
                break;
        }
    }

    MoveJointWalk(3, -70, 20);
    MoveJointWalk(4, -70, 20);
    MoveJointWalk(5, 5, 5);
    MoveJointWalk(6, -5, 5);
    MoveJointWalk(7, -100, 50);
    MoveJointWalk(8, 100, 50);
    MoveJointWalk(9, 0, 50);
    MoveJointWalk(10, 0, 50);

    // Has to follow the fixed arm pose, since it gives joints 3 and 4 new targets.
    if (mPhase == WP_WALKING && trajectory) {
        SwingArms(trajectory->mStepPeriod);
    }
}

void Walk::HoldStartPose(Trajectory& trajectory) {
    trajectory.getStartTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, true, 0.0f);
    SolveLegs(true);
}

void Walk::StartStep(Trajectory& trajectory) {
    mStepCycle = CurrentCycle() - mPhaseStartCycle;
    const float t = static_cast<float>(mStepCycle) * kCycleTime;
    mStepTime = t;
    // Outside the curve's time range the legs get no command this cycle, yet mStepCycle is already
    // updated, so IsStartStepDone still sees the step end.
    if (t < 0.0f || t > trajectory.mStartPeriod) {
        return;
    }
    trajectory.getStartTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, !mFirstLeg, t);
    SolveLegs(!mFirstLeg);
}

void Walk::WalkStep(Trajectory& trajectory) {
    const float period = trajectory.mStepPeriod;
    // Walking time covers the second period of the curve, from T to 2T. For T = 0.1 s ToCycles
    // gives 5, the step plays cycles 5 to 9, and IsStepDone ends it at 2 * 5 - 1 = 9, after five
    // cycles.
    mStepCycle = CurrentCycle() - mPhaseStartCycle + ToCycles(period);
    const float t = static_cast<float>(mStepCycle) * kCycleTime;
    mStepTime = t;
    if (t < period || t > 2.0f * period) {
        return;
    }
    const bool leg = StepLeg();
    trajectory.getTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, leg, t);
    SolveLegs(leg);
}

void Walk::StopStep(Trajectory& trajectory) {
    mStepCycle = CurrentCycle() - mPhaseStartCycle;
    float d = static_cast<float>(mStepCycle) * kCycleTime;
    mStepTime = d;
    const bool leg = StepLeg();
    if (d <= trajectory.mDoubleSupport) {
        // the rest of the current step for the double-support time
        trajectory.getTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, leg,
                                       d + trajectory.mStepPeriod);
        SolveLegs(leg);
        return;
    }
    d -= trajectory.mDoubleSupport;
    if (d >= 0.0f && d <= trajectory.mEndPeriod) {
        trajectory.getEndTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, leg, d);
        SolveLegs(leg);
    }
}

bool Walk::IsReadyToStart() {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (!trajectory) {
        // without a trajectory there is no pose to wait for, so a stop is not held up
        return true;
    }
    // Solving the start pose here overwrites the shared matrices and leg angles but sends no
    // velocity; HoldStartPose, which Execute runs in this phase, is what moves the legs there.
    trajectory->getStartTrajectoryMatrix(mHipMatrix, mFootMatrix, mOtherFootMatrix, true, 0.0f);
    if (!SolveLegIK(mHipMatrix, mFootMatrix, true) ||
        !SolveLegIK(mHipMatrix, mOtherFootMatrix, false)) {
        return false;
    }
    const double leftKnee = mLeftLegAngles[3] * 180.0 / kPi;
    const double rightKnee = mRightLegAngles[3] * 180.0 / kPi;
    return std::fabs(mJointAngle[17] - leftKnee) < 1.5 &&
           std::fabs(mJointAngle[18] - rightKnee) < 1.5;
}

// Without a trajectory no step is under way, so each of these tests counts as done.
bool Walk::IsStartStepDone() const {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    return !trajectory || mStepCycle >= ToCycles(trajectory->mStartPeriod);
}

bool Walk::IsStepDone() const {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    return !trajectory ||
           static_cast<float>(mStepCycle) >= 2 * ToCycles(trajectory->mStepPeriod) - 1;
}

bool Walk::IsStopDone() const {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    return !trajectory ||
           mStepCycle >= ToCycles(trajectory->mEndPeriod + trajectory->mDoubleSupport);
}

// The trajectory is used unchecked, so the caller must have made sure that it exists, as Continue
// does.
void Walk::BeginWalkingStep() {
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    mPhase = WP_WALKING;
    mPhaseStartCycle = CurrentCycle();
    mStepCycle = ToCycles(trajectory->mStepPeriod);
    ++mStepCount;
}

void Walk::Continue() {
    if (!GetTrajectory()) {
        GetLog()->Error() << "(Walk) ERROR: Trajectory not found.\n";
        return;
    }
    if (mPhase == WP_START) {
        if (!IsReadyToStart()) {
            return;
        }
        mPhase = WP_FIRST_STEP;
        mStepCycle = 0;
        mPhaseStartCycle = CurrentCycle();
    }
    if ((mPhase == WP_FIRST_STEP && IsStartStepDone()) || (mPhase == WP_WALKING && IsStepDone())) {
        BeginWalkingStep();
    }
}

void Walk::Finish() {
    if (mPhase == WP_START) {
        if (IsReadyToStart()) {
            // mFinished follows in the next call
            mPhase = WP_STOPPED;
        }
        return;
    }
    // A stop request during a step changes nothing until that step is done. Without a trajectory
    // both tests and IsStopDone are true, so one call runs through to mFinished.
    if ((mPhase == WP_FIRST_STEP && IsStartStepDone()) || (mPhase == WP_WALKING && IsStepDone())) {
        mPhase = WP_STOPPING;
        // Counting the stop step too keeps the legs alternating: after a walking step with count 3
        // it takes the leg of count 4.
        ++mStepCount;
        mStepCycle = 0;
        mPhaseStartCycle = CurrentCycle();
    }
    if (mPhase == WP_STOPPING) {
        if (IsStopDone()) {
            mPhase = WP_STOPPED;
            mStepCycle = 0;
            mPhaseStartCycle = CurrentCycle();
            mFinished = true;
        }
        return;
    }
    if (mPhase == WP_STOPPED) {
        mFinished = true;
    }
}

void Walk::SolveLegs(bool left) {
    // A failed solution ends the call: if the leg named by the flag has none, neither leg is
    // driven; if the other one fails, the first keeps its new velocities.
    if (!SolveLegIK(mHipMatrix, mFootMatrix, left)) {
        return;
    }
    DriveLeg(left);
    if (!SolveLegIK(mHipMatrix, mOtherFootMatrix, !left)) {
        return;
    }
    DriveLeg(!left);
}

void Walk::DriveLeg(bool left) {
    const float* angles = left ? mLeftLegAngles : mRightLegAngles;
    const int first = left ? JID_LLEG_1 : JID_RLEG_1;
    for (int i = 0; i < 6; ++i) {
        // Left and right joints alternate in the numbering, so the six joints of one leg lie two
        // ids apart.
        const int id = first + 2 * i;
        const float target = static_cast<float>(angles[i] * 180.0 / kPi);
        mJointVel[id] = CalculateVelWalk(id, mJointAngle[id], target, 100.0f);
    }
}

void Walk::SwingArms(float stepPeriod) {
    // s climbs from -60 at the start of a step to 0 at its end. On an even step joint 3 thus aims
    // from -10 to -70 and joint 4 from -130 to -70; on an odd step they swap.
    const float s =
        ((static_cast<float>(mStepCycle) * kCycleTime - stepPeriod) / stepPeriod) * 60.0f - 60.0f;
    if (mStepCount % 2 == 0) {
        MoveJointWalk(3, -70 - s, 80);
        MoveJointWalk(4, s - 70, 80);
    } else {
        MoveJointWalk(3, s - 70, 80);
        MoveJointWalk(4, -70 - s, 80);
    }
}

void CLASS(Walk)::DefineClass() {
    AddBaseClass("Action");
}
