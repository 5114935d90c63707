/*
 * Plans a walking step as splines over time and samples them into poses for the hip and both feet.
 * setParams stores the step and general turns it into curves, so general has to run after
 * construction and after a parameter change, before sampling. The three methods that hand out
 * poses share one path: check the time window, write the raw poses, let calOutputMatrices derive
 * the output poses, then copy those out. Both sets of poses are members, so a new sample
 * overwrites the last one. Progress is a distance along the step vector and becomes x and y in
 * StepPoint.
 */
#include "utils/trajectory.h"

#include <cmath>

#include "zeitgeist/logserver.h"

namespace {
// Times this far outside a window still count as inside it.
constexpr float kWindowSlack = 0.00001f;
// Lateral distance of each foot from the middle line, metres.
constexpr float kFootSideOffset = 0.055f;
// Torso centre above the hip joints, metres.
constexpr float kTorsoAboveHip = 0.115f;
// The torso leans forward by 10 degrees.
constexpr float kLeanCos = 0.9848077f;
// Belongs to the same angle as kLeanCos; the two must change together or the lean matrix stops
// being a rotation.
constexpr float kLeanSin = 0.1736482f;

// A NaN time fails both comparisons and so counts as outside.
bool InWindow(float t, float from, float to) {
    return t >= from - kWindowSlack && t <= to + kWindowSlack;
}

/** Builds a curve with zero slope at both ends. */
template <int N>
bool BuildCurve(Spline& curve, const float (&x)[N], const float (&y)[N]) {
    // Slopes of 0 lie below the natural-end mark, so both ends are clamped and the motion starts
    // and stops at rest.
    curve.SetData(x, y, N, 0.0f, 0.0f);
    return curve.ComputeSecondDerivatives();
}

/** The pose turned about its own z axis by `deg` degrees. */
salt::Matrix TurnedAboutZ(const salt::Matrix& pose, float deg) {
    // Multiplying on the right turns the pose about its own axis and leaves its position as it is.
    return pose * salt::Matrix::RotZ(static_cast<float>(deg * M_PI / 180.0));
}
}  // namespace

// The defaults describe a 0.1 m step straight forward with n = 1, so the periodic window runs from
// 0.16 s to 0.48 s. No curve is built here: until general() runs, the splines have no knots and
// return 0.
Trajectory::Trajectory()
    : mStepX(0.0f),
      mStepY(0.1f),
      mStepIndex(1),
      mStepLength(0.1f),
      mStepPeriod(0.16f),
      mDoubleSupport(0.032f),
      mTopTime(0.08f),
      mFootAngleStart(0.0f),
      mTakeOffAngle(0.2f),
      mTouchDownAngle(0.2f),
      mFootAngleEnd(0.0f),
      mHipRearDist(0.05f),
      mHipFrontDist(0.05f),
      mHipHeight(0.23f),
      mAnkleHeight(0.035f),
      mAnkleToToe(0.08f),
      mAnkleToHeel(0.08f),
      mTopProgress(0.05f),
      mStartGround(0.015f),
      mEndGround(0.015f),
      mTopHeight(0.1f),
      mStartPeriod(0.16f),
      mEndPeriod(0.16f),
      mTurnAngle(0.0f),
      mFootBPose(salt::Matrix::GetIdentity()),
      mFootAPose(salt::Matrix::GetIdentity()),
      mHipPose(salt::Matrix::GetIdentity()),
      mFootBOut(salt::Matrix::GetIdentity()),
      mFootAOut(salt::Matrix::GetIdentity()),
      mHipOut(salt::Matrix::GetIdentity()) {}

bool Trajectory::setParams(float sx, float sy, float T, float Td, float Tm, float xed, float xsd,
                           float H, float Hao, float turn) {
    const float values[] = {sx, sy, T, Td, Tm, xed, xsd, H, Hao, turn};
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    // Finite components can still square to infinity or to zero, so the length is checked too. The
    // checks come before the first assignment, so a refused call leaves the old step whole.
    const float length = std::sqrt(sx * sx + sy * sy);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    mStepX = sx;
    mStepY = sy;
    mStepPeriod = T;
    mDoubleSupport = Td;
    mTopTime = Tm;
    mHipRearDist = xed;
    mHipFrontDist = xsd;
    mHipHeight = H;
    mTopHeight = Hao;
    mTurnAngle = turn;
    mStepLength = length;
    mTopProgress = length / 2.0f;
    mStartPeriod = T;
    mEndPeriod = T;
    return true;
}

// Stops at the first curve that fails; those before it are already new and those after it still
// old, so the set must not be sampled after false. The knot times need 0 < Td < Tm < T, and the
// hip height curve also needs T > 2 * Td; coinciding neighbours make the build fail.
bool Trajectory::general() {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupport;
    const float L = mStepLength;
    const float H = mHipHeight;
    const float la = mAnkleHeight;
    const float qb = mTakeOffAngle;
    const float qf = mTouchDownAngle;
    const float hgs = mStartGround;
    const float hge = mEndGround;
    const float Ts = mStartPeriod;
    const float Te = mEndPeriod;

    // Ankle progress and height when the foot rolls over its toe (take-off) or heel (touch-down).
    const float takeOffX = la * std::sin(qb) + mAnkleToToe * (1.0f - std::cos(qb));
    const float touchDownX = la * std::sin(qf) + mAnkleToHeel * (1.0f - std::cos(qf));
    // With the defaults (0.2 rad, ankle 0.035 m, toe 0.08 m) the roll over the toe moves the ankle
    // 0.0085 m forward and lifts it to 0.065 m, against 0.05 m with the foot flat.
    const float takeOffZ = mAnkleToToe * std::sin(qb) + hgs + la * std::cos(qb);
    const float touchDownZ = mAnkleToHeel * std::sin(qf) + hge + la * std::cos(qf);

    const float stepStart = n * T;
    const float stepEnd = (n + 1) * T;
    // With the defaults the knots lie at 0.16, 0.192, 0.24, 0.32 and 0.352 s.
    const float footTimes[] = {stepStart, stepStart + Td, stepStart + mTopTime, stepEnd,
                               stepEnd + Td};

    const float pitchTimes[] = {stepStart, stepStart + Td, stepEnd, stepEnd + Td};
    const float pitch[] = {mFootAngleStart, -qb, qf, -mFootAngleEnd};
    if (!BuildCurve(mFootPitch, pitchTimes, pitch)) return false;

    // The swing foot covers two step lengths, since it starts one step behind the standing foot
    // and lands one ahead of it: 0.1 m to 0.3 m with the defaults.
    const float footX[] = {n * L, n * L + takeOffX, n * L + mTopProgress, (n + 2) * L - touchDownX,
                           (n + 2) * L};
    if (!BuildCurve(mFootX, footTimes, footX)) return false;

    const float footZ[] = {hgs + la, takeOffZ, mTopHeight, touchDownZ, la + hge};
    if (!BuildCurve(mFootZ, footTimes, footZ)) return false;

    const float hipZTimes[] = {stepStart + Td / 2, stepStart + (T - Td) / 2, stepEnd + Td / 2};
    // Equal heights and flat ends make every second derivative 0, so the hip stays at H. The start
    // and end curves below reuse this array, so they need three knots as well.
    const float hipZ[] = {H, H, H};
    if (!BuildCurve(mHipZ, hipZTimes, hipZ)) return false;

    const float startTimes[] = {0.0f, Ts};
    const float startPitch[] = {0.0f, qf};
    if (!BuildCurve(mStartFootPitch, startTimes, startPitch)) return false;

    // The start step covers one step length instead of two and stops short of L by the heel roll.
    const float startFootX[] = {0.0f, L - touchDownX};
    if (!BuildCurve(mStartFootX, startTimes, startFootX)) return false;

    const float startFootZTimes[] = {0.0f, Td, Ts};
    const float startFootZ[] = {la + hgs, takeOffZ, touchDownZ};
    if (!BuildCurve(mStartFootZ, startFootZTimes, startFootZ)) return false;

    const float startHipX[] = {0.0f, mHipRearDist};
    if (!BuildCurve(mStartHipX, startTimes, startHipX)) return false;

    const float startHipZTimes[] = {0.0f, Td / 2, Ts};
    if (!BuildCurve(mStartHipZ, startHipZTimes, hipZ)) return false;

    const float endTimes[] = {0.0f, Te};
    // The end step begins with the foot already rolled onto its toe, hence takeOffX rather than 0,
    // and finishes at L beside the standing foot.
    const float endFootX[] = {takeOffX, L};
    if (!BuildCurve(mEndFootX, endTimes, endFootX)) return false;

    const float endFootZ[] = {takeOffZ, la + hge};
    if (!BuildCurve(mEndFootZ, endTimes, endFootZ)) return false;

    const float endHipX[] = {L - mHipFrontDist, L};
    if (!BuildCurve(mEndHipX, endTimes, endHipX)) return false;

    const float endHipZTimes[] = {0.0f, Td / 2, Te};
    return BuildCurve(mEndHipZ, endHipZTimes, hipZ);
}

// Two cubic pieces that meet at the end of double support: the hip is at n * L + xed at n * T, at
// (n + 1) * L - xsd at n * T + Td, and at (n + 1) * L + xed at (n + 1) * T. It gains one L per
// step, which lets calTrajectoryMatrix reuse the curve for the second step. With the defaults k is
// 0: the hip stays at 0.15 m through double support, then moves evenly to 0.25 m.
float Trajectory::getHipX(float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupport;
    const float L = mStepLength;
    const float xed = mHipRearDist;
    const float xsd = mHipFrontDist;

    float result = 0.0f;
    if (InWindow(t, n * T, (n + 1) * T)) {
        const float d = T - Td;
        const float k = L - xed - xsd;
        const float g = n * T - t;
        if (t < n * T + Td) {
            const float h = g + Td;
            result = n * L +
                     k / (d * Td * Td) * (h * h * h + g * g * g - h * Td * Td - g * Td * Td) +
                     (xed / Td) * h + ((L - xsd) / Td) * (-g);
        } else {
            const float h = -g - Td;
            const float a = T + g;
            result = n * L + k / (Td * d * d) * (h * h * h - a * a * a + d * d * a - d * d * h) +
                     ((L - xsd) / d) * a + ((L + xed) / d) * h;
        }
        // A step without double or single support has no hip curve.
        if (std::isfinite(result)) {
            return result;
        }
    }
    GetLog()->Error() << "(Trajectory getHipX error)\n";
    return 0.0f;
}

// The window lies Td / 2 later than the step because the knots of mHipZ do; calTrajectoryMatrix
// shifts t into it.
float Trajectory::getHipZ(int der, float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupport;
    if (!InWindow(t, n * T + Td / 2, (n + 1) * T + Td / 2)) {
        GetLog()->Error() << "(Trajectory getHipZ error)\n";
        return 0.0f;
    }
    return mHipZ.GetYGivenX(der, t);
}

// After touch-down the foot rests, so its value is constant and its derivatives are 0.
float Trajectory::GroundValue(int der, float value, const char* derError) {
    if (der < 0) {
        GetLog()->Error() << derError;
        return 0.0f;
    }
    return der == 0 ? value : 0.0f;
}

float Trajectory::getFootX(int der, float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, n * T, (n + 2) * T)) {
        GetLog()->Error() << "(Trajectory) getFootX error\n";
        return 0.0f;
    }
    // The curve ends Td after the step, at 0.352 s with the defaults, and the foot then rests
    // until 0.48 s. Asking the spline beyond its last knot would extend the cubic instead of
    // holding the foot still.
    if (t < (n + 1) * T + mDoubleSupport) {
        return mFootX.GetYGivenX(der, t);
    }
    return GroundValue(der, (n + 2) * mStepLength, "(Trajectory getFootX der error)\n");
}

float Trajectory::getFootZ(int der, float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, n * T, (n + 2) * T)) {
        GetLog()->Error() << "(Trajectory) getFootZ error\n";
        return 0.0f;
    }
    if (t < (n + 1) * T + mDoubleSupport) {
        return mFootZ.GetYGivenX(der, t);
    }
    return GroundValue(der, mEndGround + mAnkleHeight, "(Trajectory getFootZ der error)\n");
}

float Trajectory::getFootTheta(int der, float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    if (!InWindow(t, n * T, (n + 2) * T)) {
        // Unlike getFootX and getFootZ, this returns 0 without a log entry.
        return 0.0f;
    }
    if (t < (n + 1) * T + mDoubleSupport) {
        return mFootPitch.GetYGivenX(der, t);
    }
    return GroundValue(der, -mFootAngleEnd, "(Trajectory getFootTheta der error)\n");
}

// Scales the unit step direction by s. The division relies on setParams refusing a step of zero
// length.
salt::Vector3f Trajectory::StepPoint(float s, float z) const {
    return salt::Vector3f(s * mStepX / mStepLength, s * mStepY / mStepLength, z);
}

void Trajectory::calTrajectoryMatrix(float t) {
    const float n = static_cast<float>(mStepIndex);
    const float T = mStepPeriod;
    const float Td = mDoubleSupport;
    const float L = mStepLength;
    if (!InWindow(t, n * T, (n + 2) * T)) {
        GetLog()->Error() << "Trajectory calTrajectoryMatrix error\n";
    }

    // getHipX covers a single step; the second one is the same curve, T later and L further on.
    const float hipProgress = t < (n + 1) * T ? getHipX(t) : getHipX(t - T) + L;

    // mHipZ covers one period, 0.176 s to 0.336 s with the defaults, so a time outside it is moved
    // by T: 0.165 reads the curve at 0.325, and 0.40 reads it at 0.24.
    float hipTime = t - T;
    if (t < n * T + Td / 2) {
        hipTime = t + T;
    } else if (t < (n + 1) * T + Td / 2) {
        hipTime = t;
    }
    const float hipHeight = getHipZ(0, hipTime);

    float footAProgress = (n + 2) * L;
    float footAHeight = mEndGround + mAnkleHeight;
    if (t < (n + 1) * T + Td) {
        footAProgress = getFootX(0, t);
        footAHeight = getFootZ(0, t);
    }

    // Foot B ends its previous swing during the first step and swings in the second.
    const float footBTime = t < (n + 1) * T ? t + T : t - T;
    // Foot B follows the curve of foot A one step apart in time and distance. With the defaults, t
    // = 0.16 reads the curve at 0.32, which gives 0.2915 - 0.1 = 0.1915 m, just short of its
    // resting place at 0.2 m.
    const float footBShift = t < (n + 1) * T ? -L : L;
    const float footBProgress = getFootX(0, footBTime) + footBShift;
    const float footBHeight = getFootZ(0, footBTime);

    mHipPose.SetPos(StepPoint(hipProgress, hipHeight));
    mFootAPose.SetPos(StepPoint(footAProgress, footAHeight));
    mFootBPose.SetPos(StepPoint(footBProgress, footBHeight));
}

void Trajectory::calStartTrajectoryMatrix(float t) {
    if (!InWindow(t, 0.0f, mStartPeriod)) {
        GetLog()->Error() << "Trajectory calStartTrajectoryMatrix error\n";
        return;
    }
    mHipPose.SetPos(StepPoint(mStartHipX.GetYGivenX(0, t), mStartHipZ.GetYGivenX(0, t)));
    mFootAPose.SetPos(StepPoint(mStartFootX.GetYGivenX(0, t), mStartFootZ.GetYGivenX(0, t)));
    // Foot B stands at the origin for the whole start step while foot A moves.
    mFootBPose.SetPos(salt::Vector3f(0.0f, 0.0f, mEndGround + mAnkleHeight));
}

void Trajectory::calEndTrajectoryMatrix(float t) {
    if (!InWindow(t, 0.0f, mEndPeriod)) {
        GetLog()->Error() << "Trajectory calEndTrajectoryMatrix error\n";
        return;
    }
    mHipPose.SetPos(StepPoint(mEndHipX.GetYGivenX(0, t), mEndHipZ.GetYGivenX(0, t)));
    mFootAPose.SetPos(StepPoint(mEndFootX.GetYGivenX(0, t), mEndFootZ.GetYGivenX(0, t)));
    // The standing foot waits one step length ahead, where foot A and the hip arrive at Te.
    mFootBPose.SetPos(StepPoint(mStepLength, mEndGround + mAnkleHeight));
}

void Trajectory::calOutputMatrices(bool left) {
    // x points to the right, so with left set foot B goes to -0.055 m and foot A to +0.055 m.
    const float side = left ? kFootSideOffset : -kFootSideOffset;

    const salt::Matrix lean(1.0f, 0.0f, 0.0f, 0.0f,           //
                            0.0f, kLeanCos, kLeanSin, 0.0f,   //
                            0.0f, -kLeanSin, kLeanCos, 0.0f,  //
                            0.0f, 0.0f, 0.0f, 1.0f);
    // The lean has no translation, so the product keeps the hip position. The torso offset is then
    // added straight up, not along the leaned axis: 0.23 + 0.115 = 0.345 m with the defaults.
    mHipOut = mHipPose * lean;
    mHipOut.El(2, 3) = mHipPose.El(2, 3) + kTorsoAboveHip;

    // The offsets go onto copies, so the raw poses stay unchanged and a repeated call does not add
    // them twice.
    mFootBOut = mFootBPose;
    mFootBOut.El(0, 3) -= side;
    mFootBOut.El(2, 3) -= mAnkleHeight;

    mFootAOut = mFootAPose;
    mFootAOut.El(0, 3) += side;
    mFootAOut.El(2, 3) -= mAnkleHeight;
}

bool Trajectory::getTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first, salt::Matrix& second,
                                     bool left, float t) {
    const float n = static_cast<float>(mStepIndex);
    if (!InWindow(t, n * mStepPeriod, (n + 2) * mStepPeriod)) {
        GetLog()->Error() << "Trajectory getTrajectoryMatrix error\n";
        return false;
    }
    calTrajectoryMatrix(t);
    calOutputMatrices(left);
    hip = mHipOut;
    // The turn is split between the feet: 20 degrees gives -10 here and +10 for first, whichever
    // side `left` names.
    second = TurnedAboutZ(mFootAOut, -mTurnAngle / 2);
    first = TurnedAboutZ(mFootBOut, mTurnAngle / 2);
    return true;
}

bool Trajectory::getStartTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first,
                                          salt::Matrix& second, bool left, float t) {
    if (!InWindow(t, 0.0f, mStartPeriod)) {
        GetLog()->Error() << "Trajectory getStartTrajectoryMatrix error\n";
        return false;
    }
    // The window check above has to come first, because this call returns on a bad time and would
    // leave the poses of an earlier sample to be copied out.
    calStartTrajectoryMatrix(t);
    calOutputMatrices(left);
    hip = mHipOut;
    second = mFootAOut;
    first = mFootBOut;
    return true;
}

bool Trajectory::getEndTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first,
                                        salt::Matrix& second, bool left, float t) {
    if (!InWindow(t, 0.0f, mEndPeriod)) {
        GetLog()->Error() << "Trajectory getEndTrajectoryMatrix error\n";
        return false;
    }
    calEndTrajectoryMatrix(t);
    calOutputMatrices(left);
    hip = mHipOut;
    second = mFootAOut;
    first = mFootBOut;
    return true;
}

FUNCTION(Trajectory, setParams) {
    // The ten values must come in the parameter order of setParams. A wrong count, or a value that
    // cannot be read as a float, returns false before the object is touched.
    if (in.GetSize() != 10) {
        return false;
    }
    float v[10];
    zeitgeist::ParameterList::TIterator it = in.begin();
    for (float& value : v) {
        if (!in.AdvanceValue(it, value)) {
            return false;
        }
    }
    return obj->setParams(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

FUNCTION(Trajectory, general) {
    return obj->general();
}

void CLASS(Trajectory)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    // Scripts must call general after setParams, since setParams rebuilds no curve.
    DEFINE_FUNCTION(Trajectory, setParams);
    DEFINE_FUNCTION(Trajectory, general);
}
