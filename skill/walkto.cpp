/*
 * Plans a walk toward a target step by step. SetParam starts a new walk and UpdateParam moves the
 * goal of a running one. At most once per walking step, Execute lets Plan pick a step kind,
 * RunStep turn it into trajectory parameters and Decelerate adjust the speed count; then Walk's
 * phase machine continues or finishes and Walk::Execute plays the cycle. With mPlanByAngle the
 * target is a position compared with the robot's own; without it LocalStep reads it as a vector
 * from the robot. mWalkOffset holds a rate-limited copy of the step for the world model.
 */
#include "skill/walkto.h"

#include <algorithm>
#include <cmath>

#include "agent/worldmodel.h"
#include "utils/geometry.h"
#include "utils/trajectory.h"

namespace {

float Clamp(float v, float limit) {
    return std::clamp(v, -limit, limit);
}

// Angle (degrees) of a vector from the forward axis, positive toward -x; 0 for the zero vector,
// which has no direction.
float FacingAngle(const salt::Vector2f& v) {
    const float length = v.Length();
    if (length == 0.0f) {
        return 0.0f;
    }
    // For (-1, -1) the asin gives 45 and the rear branch 180 - 45 = 135; (1, -1) ends at -135. The
    // clamp keeps rounding from pushing the argument out of the domain of asin.
    float a = static_cast<float>(std::asin(std::clamp(-v.x() / length, -1.0f, 1.0f)) * 57.2958);
    if (v.y() < 0.0f) {
        a = ((a > 0.0f) ? 180.0f : -180.0f) - a;
    }
    return a;
}

// Sum of the terms v, v - step s, v - 2 step s, ... whose magnitude exceeds step (s the sign of
// v): the distance still covered while braking from v.
float BrakingDistance(float v, float step) {
    const float s = (v > 0.0f) ? 1.0f : -1.0f;
    float sum = 0.0f;
    // With v = 0.05 and step = 0.02 the terms 0.05 and 0.03 count and 0.01 does not, which gives
    // 0.08. A negative v gives a negative sum, which LocalStep squares.
    for (float term = v; std::fabs(term) > step; term -= step * s) {
        sum += term;
    }
    return sum;
}

bool IsStraightKind(int kind) {
    return kind == SK_FORWARD || kind == SK_BACKWARD || kind == SK_SIDE;
}

}  // namespace

WalkTo::WalkTo()
    : mStepForward(0.0f),
      mStepLateral(0.0f),
      mStepTurn(0.0f),
      mFacingAngle(0.0f),
      mFacingDir(0.0f, 1.0f),
      mWindowMin(-10.0f),
      mWindowMax(10.0f),
      mPlanByAngle(false),
      mArriving(false),
      mNearBall(false),
      mCloseToTarget(false),
      mAdjustCount(0),
      mPlanTurn(0.0f),
      mPlanLateral(0.0f),
      mStepKind(SK_DONE),
      mWalkMode(0),
      mSpeedCount(0.0f),
      mLastPlanStep(0),
      mDone(false),
      mWalkOffset(0.001f, 0.001f, 0.001f) {}

void WalkTo::SetParam(const boost::any& param) {
    const WalkToParam* p = boost::any_cast<WalkToParam>(&param);
    if (p == nullptr) {
        GetLog()->Error() << "ERROR:  (WalkTo) bad_any_cast!" << std::endl;
        return;
    }
    mFinished = false;
    mPhase = WP_START;
    mStepTime = 0.0;
    mTargetPos.Set(p->mTargetX, p->mTargetY);
    mFacingAngle = p->mAngle;
    mFacingDir.Set(p->mDirX, p->mDirY);
    mWindowMin = p->mAngleMin;
    mWindowMax = p->mAngleMax;
    mPlanByAngle = p->mUseAngle;
    mWalkMode = p->mMode;
    mFirstLeg = true;
    mStepCount = 0;
    mDone = false;
    mStopRequest = false;
    mArriving = false;
    // The start pose and start step use these values until a plan sets others; ForwardStep,
    // BackwardStep and SideStep set none during WP_START.
    SetStepParams(-0.02f, 0.0f, 0.0f);
    mSpeedCount = 0.0f;
    mStepKind = SK_DONE;
    mWalkOffset.Set(0.001f, 0.001f, 0.001f);
}

void WalkTo::UpdateParam(const boost::any& param) {
    const WalkToParam* p = boost::any_cast<WalkToParam>(&param);
    if (p == nullptr) {
        GetLog()->Error() << "ERROR:  (WalkTo) bad_any_cast!" << std::endl;
        return;
    }
    // Phase, step count and speed stay untouched, so the gait runs on and the new goal takes
    // effect at the next plan.
    mTargetPos.Set(p->mTargetX, p->mTargetY);
    if (p->mUseAngle) {
        mFacingDir.Set(p->mDirX, p->mDirY);
        mPlanByAngle = true;
        mWalkMode = p->mMode;
        // the approach behind the ball keeps the orientation it is already working toward
        const bool keepWindow = (p->mMode == 2 && std::fabs(mWindowMin * mWindowMax) >= 0.0001f);
        // A window of -10 to 10 has the product -100 and is kept, while ForwardStep leaves 0 to 0,
        // so the next update after walking forward takes the new orientation.
        if (!keepWindow) {
            mFacingAngle = p->mAngle;
            mWindowMin = p->mAngleMin;
            mWindowMax = p->mAngleMax;
        }
        return;
    }
    mFacingAngle = p->mAngle;
    mFacingDir.Set(p->mDirX, p->mDirY);
    mWindowMin = p->mAngleMin;
    mWindowMax = p->mAngleMax;
    mWalkMode = p->mMode;
    mPlanByAngle = false;
}

bool WalkTo::IsPlanCycle() const {
    if (mPhase == WP_START) {
        return true;
    }
    if (mPhase != WP_WALKING || mLastPlanStep == mStepCount) {
        return false;
    }
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (!trajectory) {
        return false;
    }
    // mStepTime runs from one to two periods within a walking step and still holds the value of
    // the previous Execute here. With 0.1 s, odd steps pass 0.121 at 0.14 and even ones 0.161 at
    // 0.18; mLastPlanStep blocks a second plan in the same step.
    const double period = trajectory->mStepPeriod;
    // once per step: in its third cycle when odd, in its fifth when even
    return (mStepCount % 2 != 0) ? (mStepTime > 1.21 * period) : (mStepTime > 1.61 * period);
}

void WalkTo::Execute() {
    // The order matters: RunStep acts on the kind Plan chose and may set mArriving, which
    // Decelerate reads. mDone latches, so once it is set planning ends and Finish is called until
    // the gait has stopped.
    if (!mDone && IsPlanCycle()) {
        mLastPlanStep = mStepCount;
        Plan();
        RunStep();
        Decelerate();
    }
    if (mDone) {
        Finish();
    } else {
        Continue();
    }
    mWM->SetWalkOffset(mWalkOffset);
    Walk::Execute();
    MoveHead(false, OI_BALL);
}

void WalkTo::RunStep() {
    switch (mStepKind) {
        case SK_ADJUST:
            AdjustStep();
            break;
        case SK_FORWARD:
            ForwardStep();
            break;
        case SK_BACKWARD:
            BackwardStep();
            break;
        case SK_TURN:
            TurnStep();
            break;
        case SK_LOCAL:
            LocalStep();
            break;
        case SK_SIDE:
            SideStep();
            break;
        default:
            mDone = true;
            break;
    }
}

void WalkTo::Decelerate() {
    if (mStopRequest) {
        if (mSpeedCount == 0.0f || mWalkOffset.Length() < 0.01f) {
            mDone = true;
        } else {
            mArriving = true;
        }
    }
    if (mArriving) {
        mSpeedCount -= 1.0f;
        RateLimitOffset(0.000001f, 0.000001f, 0.0000001f);
    } else if (mPlanByAngle) {
        mSpeedCount += 1.0f;
    }
}

void WalkTo::Plan() {
    if (!mPlanByAngle) {
        mStepKind = SK_LOCAL;
        return;
    }
    mPlanTurn = 0.0f;
    mPlanLateral = 0.0f;
    mSpeedCount = std::clamp(mSpeedCount, 0.0f, static_cast<float>(mLastPlanStep));

    const salt::Vector2f me = mWM->GetMyPos();
    const salt::Vector3f ball3 = mWM->GetBallPos(0);
    const salt::Vector2f ball(ball3.x(), ball3.y());
    const float heading = WrapAngle180(mWM->GetRobotPartRotation(RP_BODY, 2) + 90.0f);
    const float headingTeam = mWM->ToTeamFrameAngle(heading);
    float facing = mFacingAngle;
    const float lo = WrapAngle180(facing - mWindowMin);
    const float hi = WrapAngle180(mWindowMax + facing);
    float loTeam = mWM->ToTeamFrameAngle(lo);
    float hiTeam = mWM->ToTeamFrameAngle(hi);
    const bool windowAcrossRight = (mWM->mTeamIndex == TI_RIGHT && lo * hi < 0.0f);
    if (windowAcrossRight) {
        facing = WrapAngle180(facing + 180.0f);
    }
    const float headingError = WrapAngle180(heading - facing);
    const float bearingError = WrapAngle180(heading - GetVectorAngle(mTargetPos - me));
    const float ballRight = RotateByBodyYaw(ball - me).y();
    const salt::Vector2f ballInFrame = RotateByAngle(ball - me, facing);
    const float ballForward = ballInFrame.x();
    mTargetInFrame = RotateByAngle(mTargetPos - me, facing);
    const float targetRight = mTargetInFrame.y();

    // the ball is lost: turn on the spot looking for it
    if (!mObjectKnown && !mNearBall) {
        mStepKind = SK_TURN;
        // SetTurnParams caps this at 10 degrees, so 100 simply asks for the largest turn.
        mPlanTurn = 100.0f;
        return;
    }
    if (mWalkMode == 0 && mTargetInFrame.Length() < 0.65f && std::fabs(headingError) < 15.0f) {
        mStepKind = SK_DONE;
        return;
    }

    const int previous = mStepKind;
    const bool afterTurn = (previous == SK_TURN);
    int kind = SK_DONE;
    // Two thresholds keep the robot from switching back and forth: in mode 0 the target counts as
    // close from 0.15 inward and as far again beyond 0.25; in other modes the ball distance
    // decides, at 0.35 and 0.45.
    const bool go = !mCloseToTarget && ((mWalkMode != 0 && ballInFrame.Length() > 0.35f) ||
                                        (mWalkMode == 0 && mTargetInFrame.Length() > 0.15f));
    if (go) {
        mPlanTurn = bearingError;
        mPlanLateral = 0.0f;
        kind = (std::fabs(bearingError) > (afterTurn ? 10.0f : 20.0f)) ? SK_TURN : SK_FORWARD;
    } else {
        mCloseToTarget = true;
        if (windowAcrossRight) {
            loTeam = mWM->ToTeamFrameAngle(hi);
            hiTeam = mWM->ToTeamFrameAngle(lo);
        }
        if ((mWalkMode != 0 && ballInFrame.Length() > 0.45f) ||
            (mWalkMode == 0 && mTargetInFrame.Length() > 0.25f)) {
            mCloseToTarget = false;
        }
        mPlanTurn = headingError;
        mPlanLateral = targetRight;

        const float turnLimit = afterTurn ? 8.0f : 15.0f;
        const auto ballRightInFront = [&]() {
            // Has a side effect on mNearBall. Once near at 0.06, a ball at 0.08 still counts; at
            // 0.10 it counts one last time while mNearBall is cleared, and the next plan sees it
            // as out ahead.
            if (ballForward < 0.07f || (mNearBall && ballForward > 0.07f)) {
                mNearBall = (ballForward <= 0.09f);
                return true;
            }
            return false;
        };
        const float sideLateral = (ballRight > 0.0f) ? 0.4f - ballRight : ballRight + 0.4f;
        const bool nearerLeft = std::fabs(ballRight - 0.055f) <= std::fabs(ballRight + 0.055f);

        switch (mWalkMode) {
            case 0:
                kind = (std::fabs(headingError) > (afterTurn ? 10.0f : 20.0f)) ? SK_TURN : SK_DONE;
                break;
            case 1:
            case 2:
                if (ballRightInFront()) {
                    if (std::fabs(ballRight) > 0.1f) {
                        // the ball lies off to the side: face it, or step back from it
                        mPlanLateral = 0.0f;
                        kind = SK_TURN;
                        if (std::fabs(headingError) < turnLimit) {
                            mPlanTurn = 0.0f;
                            mTargetInFrame.x() = -0.09f;
                            kind = SK_ADJUST;
                        }
                    } else if (mWalkMode == 2) {
                        kind = SK_DONE;
                    }
                    // Overrides the branch above between 0.1 and 0.13. At 0.12 with a small
                    // heading error the plain step back of 0.09 gains a sideways part; mode 1
                    // keeps the backward part, mode 2 clears it below.
                    if (std::fabs(ballRight) < 0.13f) {
                        mPlanLateral = sideLateral;
                        kind = (std::fabs(headingError) > turnLimit) ? SK_TURN : SK_ADJUST;
                        if (mWalkMode == 2 && kind == SK_ADJUST) {
                            mTargetInFrame.x() = 0.0f;
                        }
                    }
                } else if (mWalkMode == 1) {
                    kind = SK_ADJUST;
                    mPlanLateral = nearerLeft ? ballRight - 0.055f : ballRight + 0.055f;
                } else {
                    bool haveMargin = false;
                    float margin = 0.0f;
                    // Sidestepping is easier to keep than to start. For team angles 40 and -20 the
                    // margin is 15 when continuing and 20 when starting, so the heading must lie
                    // between -5 and 25 or between 0 and 20.
                    if (previous == SK_SIDE && std::fabs(ballRight) < 0.055f) {
                        haveMargin = true;
                        margin = (loTeam - hiTeam) * 0.25f;
                    } else if (previous != SK_SIDE && std::fabs(ballRight) < 0.045f) {
                        haveMargin = true;
                        margin = (loTeam - hiTeam) / 3.0f;
                    }
                    if (haveMargin && loTeam - margin > headingTeam &&
                        headingTeam > hiTeam + margin) {
                        kind = SK_SIDE;
                        mPlanLateral = nearerLeft ? ballRight - 0.04f : ballRight + 0.04f;
                    } else {
                        kind = SK_ADJUST;
                        mPlanLateral = ballRight;
                    }
                }
                break;
            default:
                kind = SK_DONE;
                break;
        }
    }

    // a pause step between walking forward and backward
    if (((previous == SK_FORWARD || previous == SK_SIDE) && kind == SK_BACKWARD) ||
        (previous == SK_BACKWARD && (kind == SK_FORWARD || kind == SK_SIDE))) {
        kind = SK_ADJUST;
        mPlanLateral = 0.0f;
        mPlanTurn = 0.0f;
        mTargetInFrame.x() = 0.001f;
    }
    // keep going while slowing down
    if (IsStraightKind(previous) && mSpeedCount >= 4.0f &&
        (kind == SK_DONE || kind == SK_ADJUST || kind == SK_TURN)) {
        // Such a plan takes 3 from the count, and Decelerate one more while arriving: 10 falls to
        // 6, then to 2, and the new kind is let through.
        mSpeedCount -= 3.0f;
        kind = previous;
    }
    const bool forwardSide =
        (kind == SK_FORWARD && previous == SK_SIDE) || (kind == SK_SIDE && previous == SK_FORWARD);
    // Changing between forward and side keeps the speed; another change of kind starts again from
    // the shortest step.
    if (kind != previous && !forwardSide) {
        mSpeedCount = 0.0f;
    }
    mStepKind = kind;
}

void WalkTo::LocalStep() {
    const salt::Vector2f target = mTargetPos;
    const float distance = target.Length();

    float facingError = FacingAngle(mFacingDir);
    if (mWindowMin < facingError && facingError < mWindowMax) {
        facingError = 0.0f;
    }
    const float bearing = FacingAngle(target);

    float u = 1.0f;
    float v = 0.0f;
    float g = 1.0f;
    // In the far approach the bearing replaces the facing error, since u is 0 and v cancels out of
    // c. What v still sets is the turn gain g: 0.5 at distance 1.1, 5 at distance 2.
    if (mWalkMode == 2 && distance > 1.0f && target.y() > 0.0f) {
        u = 0.0f;
        v = 5.0f * (distance - 1.0f);
        g = v;
    }

    float x = 0.0f;
    // Tiny but not zero, so that e stays above zero and the ratios below are defined even right on
    // the target.
    float turn0 = 0.000001f;
    if (!(mWalkMode == 2 && std::fabs(target.x()) < 0.01f)) {
        x = target.x();
        // the facing error, or far away in the approach mode the bearing, with a dead band
        const float c = (v * bearing + u * facingError) / std::sqrt(v * v + u * u);
        if (std::fabs(c) > 5.0f) {
            turn0 = (c > 0.0f) ? c - 5.0f : c + 5.0f;
        }
    }

    const float e = std::sqrt(turn0 * turn0 + x * x + target.y() * target.y());
    // Scales the direction until the first of the limits 0.16 forward, 0.06 sideways or 20 degrees
    // is met, keeping the proportions. Target (1, 1) with almost no turn has ratios of 0.707, a
    // scale of 0.085 and a step of 0.06 both ways. A zero component gives infinity, which min
    // passes over.
    const float scale =
        std::min({std::fabs(0.16f / (target.y() / e)),
                  static_cast<float>(std::fabs(0.06 / static_cast<double>(x / e))),
                  static_cast<float>(std::fabs(20.0 / static_cast<double>(turn0 / e)))});
    float lateral = x / e * scale;
    float forward = target.y() / e * scale;
    float turn = turn0 / e * scale;

    if (mWalkMode != 2) {
        const float sf = BrakingDistance(mWalkOffset.y(), 0.02f);
        const float sl = BrakingDistance(mWalkOffset.x(), 0.01f);
        const float brake = std::sqrt(sf * sf + sl * sl);
        // Once the distance left is about what slowing down takes, short direct steps replace the
        // scaled ones: with a forward offset of 0.05 and none sideways, below 0.08 + 0.06 = 0.14.
        if (distance < brake + 0.06f) {
            lateral = Clamp(target.x(), 0.02f);
            forward = Clamp(target.y(), 0.03f);
            turn = turn0;
        }
        // The dead band has already taken 5 degrees off, so the turn test means an error under 10.
        mWM->SetTargetReached(std::fabs(turn0) < 5.0f && distance < 0.08f);
    }

    // Limiting comes first here, so the trajectory gets the smoothed step; AdjustStep and
    // AcceleratedStep hand it the full one.
    RateLimitOffset(forward, lateral, g * turn);
    SetStepParams(mWalkOffset.y(), mWalkOffset.x(), mWalkOffset.z());
}

void WalkTo::AdjustStep() {
    const float lateralLimit =
        (mAdjustCount <= 1 || std::fabs(mPlanLateral) < 0.08f) ? 0.02f : 0.04f;
    const float lateral = Clamp(mPlanLateral, lateralLimit);
    const float ahead = mTargetInFrame.x();
    const float forward = Clamp(ahead, (std::fabs(ahead) > 0.08f) ? 0.04f : 0.02f);
    const float turn = std::clamp(mPlanTurn, -5.0f, 5.0f);
    // mPlanTurn is heading minus goal, so the turn that reduces it has the opposite sign.
    SetStepParams(forward, lateral, -turn);
    RateLimitOffset(forward, lateral, -turn);
    ++mAdjustCount;
}

void WalkTo::ForwardStep() {
    const float distance = (mWM->GetMyPos() - mTargetPos).Length();
    if (mPhase == WP_START) {
        return;
    }
    mPlanLateral = Clamp(mPlanLateral, 0.02f);
    mPlanTurn = Clamp(mPlanTurn, 3.0f);
    // With both ends at 0 the SK_SIDE test in Plan fails, and UpdateParam may replace the
    // orientation in mode 2.
    mWindowMin = 0.0f;
    mWindowMax = 0.0f;
    AcceleratedStep(false, distance);
}

void WalkTo::BackwardStep() {
    const float distance = (mWM->GetMyPos() - mTargetPos).Length();
    if (mPhase == WP_START) {
        return;
    }
    mPlanLateral = Clamp(mPlanLateral, 0.01f);
    mPlanTurn = Clamp(mPlanTurn, 2.0f);
    AcceleratedStep(true, distance);
}

void WalkTo::SideStep() {
    const salt::Vector3f ball = mWM->GetBallPos(0);
    // The extra 1.0 holds back the arrival test: up to count 10 its threshold is at most 0.96, so
    // braking does not begin even at the ball.
    const float distance = (mWM->GetMyPos() - salt::Vector2f(ball.x(), ball.y())).Length() + 1.0f;
    if (mPhase == WP_START) {
        return;
    }
    mPlanLateral = Clamp(mPlanLateral, 0.02f);
    mPlanTurn = Clamp(mPlanTurn, 3.0f);
    AcceleratedStep(false, distance);
}

void WalkTo::TurnStep() {
    SetTurnParams(-mPlanTurn);
}

void WalkTo::AcceleratedStep(bool backward, float distance) {
    const float count = std::clamp(mSpeedCount, 0.0f, backward ? 12.0f : 14.0f);
    mSpeedCount = count;
    // Count 0 gives a step of 0.03 and an arrival distance of 0.06; count 10 gives 0.13 and 0.16 *
    // 6 = 0.96. At 14 the step of 0.17 is cut to 0.16 by SetStepParams.
    const double growth = count * 0.5 * 0.02;
    const float step = static_cast<float>(backward ? -(0.03 + growth) : 0.03 + growth);
    // within the braking distance of the target
    mArriving = distance <= (0.03 + 0.03 + growth) * (count * 0.5 + 1.0);
    SetStepParams(step, mPlanLateral, -mPlanTurn);
    RateLimitOffset(step, mPlanLateral, -mPlanTurn);
}

void WalkTo::SetStepParams(float forward, float lateral, float turn) {
    // the trajectory is not rebuilt for turn changes under 10 degrees
    if (std::fabs(mStepForward - forward) < 0.001f && std::fabs(mStepLateral - lateral) < 0.001f &&
        std::fabs(mStepTurn - turn) < 10.0f) {
        // The stored values stay as they are, so slow turn changes add up: from 0, turns of 4 and
        // 8 degrees are skipped and 12 is applied.
        return;
    }
    mStepForward = std::clamp(forward, -0.16f, 0.16f);
    float h = mStepForward;
    if (mWM->mPlayMode == PM_KICK_OFF_LEFT || mWM->mPlayMode == PM_KICK_OFF_RIGHT) {
        h = std::clamp(forward, -0.08f, 0.08f);
        mStepForward = h;
    }
    mStepLateral = lateral;
    mStepTurn = turn;

    const double length = std::fabs(static_cast<double>(h));
    const float hipRear = static_cast<float>(0.72 * length);
    const float hipFront = static_cast<float>(0.3 * length);
    const float topHeight = (h < 0.0f) ? 0.09f : 0.14f;
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (trajectory) {
        trajectory->setParams(lateral, h, 0.11f, 0.022f, 0.055f, hipRear, hipFront, 0.23f,
                              topHeight, turn);
    }
    RebuildTrajectory();
}

void WalkTo::SetTurnParams(float turn) {
    if (std::fabs(mStepTurn - turn) < 1.0f) {
        return;
    }
    // 25 becomes 10, 3 becomes 7, -2 becomes -7, and exactly 0 stays 0.
    float t = std::clamp(turn, -10.0f, 10.0f);
    // small turns are not worth a step: at least 7 degrees
    if (t > 0.0f && t < 7.0f) {
        t = 7.0f;
    } else if (t < 0.0f && t > -7.0f) {
        t = -7.0f;
    }
    mStepTurn = t;
    mStepForward = 0.00001f;
    mStepLateral = 0.0f;
    const boost::shared_ptr<Trajectory> trajectory = GetTrajectory();
    if (trajectory) {
        trajectory->setParams(0.0f, 0.00001f, 0.11f, 0.044f, 0.099f, 0.0f, 0.0f, 0.23f, 0.1f,
                              mStepTurn);
    }
    RebuildTrajectory();
}

void WalkTo::RateLimitOffset(float forward, float lateral, float turn) {
    // A NaN added to the offset would stay in it through later additions, so such a step is
    // dropped whole.
    if (std::isnan(forward) || std::isnan(lateral) || std::isnan(turn)) {
        return;
    }
    if (forward == mWalkOffset.y() && lateral == mWalkOffset.x() && turn == mWalkOffset.z()) {
        return;
    }
    mWalkOffset.y() += Clamp(forward - mWalkOffset.y(), 0.02f);
    mWalkOffset.x() += Clamp(lateral - mWalkOffset.x(), 0.01f);
    mWalkOffset.z() += Clamp(turn - mWalkOffset.z(), 3.0f);
}

void CLASS(WalkTo)::DefineClass() {
    AddBaseClass("Walk");
}
