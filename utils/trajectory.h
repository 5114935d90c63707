#ifndef KORVANTI_UTILS_TRAJECTORY_H
#define KORVANTI_UTILS_TRAJECTORY_H

#include "salt/matrix.h"
#include "utils/spline.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

/** Gait generator: time curves of hip and swing foot, sampled into hip and foot poses.
 *
 * Three windows: the start step (t in [0, Ts]), the periodic window of two steps
 * (t in [nT, (n+2)T]) and the end step (t in [0, Te]). All poses are in the walking frame:
 * x to the robot's right, y forward, z up; lengths in metres, times in seconds.
 */
class Trajectory : public zeitgeist::Leaf {
public:
    Trajectory();

    /** Stores the step parameters (turn in degrees); the curves are rebuilt by general().
        Refused (false, nothing changed) when a value is not finite or the step vector has no
        length, which would leave the step direction undefined. */
    bool setParams(float sx, float sy, float T, float Td, float Tm, float xed, float xsd, float H,
                   float Hao, float turn);
    /** Rebuilds every curve from the parameters; false as soon as one curve cannot be built. */
    bool general();

    /** Hip progress along the step in the periodic window, metres. */
    float getHipX(float t);
    /** Value (der 0), first (1) or second (2) derivative of the named curve at time t. */
    float getHipZ(int der, float t);
    float getFootX(int der, float t);
    float getFootZ(int der, float t);
    /** Swing-foot pitch, radians. */
    float getFootTheta(int der, float t);

    /** Raw poses (translations only) for time t of the periodic window, start and end step. */
    void calTrajectoryMatrix(float t);
    void calStartTrajectoryMatrix(float t);
    void calEndTrajectoryMatrix(float t);
    /** Output poses from the raw poses; foot B goes to the side named by `left`. */
    void calOutputMatrices(bool left);

    /** Hip pose, the pose of the foot on the side named by `left` (first) and of the other foot
        (second) at time t; false and outputs untouched when t is outside the window. */
    bool getTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first, salt::Matrix& second,
                             bool left, float t);
    bool getStartTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first, salt::Matrix& second,
                                  bool left, float t);
    bool getEndTrajectoryMatrix(salt::Matrix& hip, salt::Matrix& first, salt::Matrix& second,
                                bool left, float t);

    // Step parameters, written by setParams (or fixed): metres, seconds, radians unless marked.
    /** sx: step vector x component (to the right) */
    float mStepX;
    /** sy: step vector y component (forward) */
    float mStepY;
    /** n: index of the periodic step window */
    int mStepIndex;
    /** L = |(sx, sy)| */
    float mStepLength;
    /** T: duration of one step */
    float mStepPeriod;
    /** Td: double-support time */
    float mDoubleSupport;
    /** Tm: time of the swing foot's highest point after the step start */
    float mTopTime;
    /** qs: foot pitch at the step start */
    float mFootAngleStart;
    /** qb: foot pitch at take-off */
    float mTakeOffAngle;
    /** qf: foot pitch at touch-down */
    float mTouchDownAngle;
    /** qe: foot pitch after touch-down */
    float mFootAngleEnd;
    /** xed: hip ahead of the rear foot at the start of double support */
    float mHipRearDist;
    /** xsd: hip behind the front foot at the end of double support */
    float mHipFrontDist;
    /** H: hip height */
    float mHipHeight;
    /** la: ankle joint above the sole */
    float mAnkleHeight;
    /** laf: ankle to toe */
    float mAnkleToToe;
    /** lab: ankle to heel */
    float mAnkleToHeel;
    /** Lao = L / 2: swing-foot progress at its highest point */
    float mTopProgress;
    /** hgs: ground height under the foot at take-off */
    float mStartGround;
    /** hge: ground height under the foot at touch-down */
    float mEndGround;
    /** Hao: ankle height at the highest point */
    float mTopHeight;
    /** Ts: duration of the start step */
    float mStartPeriod;
    /** Te: duration of the end step */
    float mEndPeriod;
    /** turn of the feet per step, degrees */
    float mTurnAngle;

    // Curves, rebuilt by general(): periodic step, start step, end step.
    Spline mFootX;
    Spline mFootZ;
    Spline mFootPitch;
    Spline mHipZ;
    Spline mStartFootX;
    Spline mStartFootZ;
    Spline mStartFootPitch;
    Spline mStartHipX;
    Spline mStartHipZ;
    Spline mEndFootX;
    Spline mEndFootZ;
    Spline mEndHipX;
    Spline mEndHipZ;

    // Raw poses written by the cal operations (translations only, rotations identity).
    salt::Matrix mFootBPose;
    salt::Matrix mFootAPose;
    salt::Matrix mHipPose;
    // Output poses written by calOutputMatrices: hip at the torso centre, feet at the soles.
    salt::Matrix mFootBOut;
    salt::Matrix mFootAOut;
    salt::Matrix mHipOut;

private:
    /** The point at progress s along the step direction, at height z. */
    salt::Vector3f StepPoint(float s, float z) const;
    /** Value of a curve on the ground after touch-down; der < 0 logs `derError`. */
    float GroundValue(int der, float value, const char* derError);
};

DECLARE_CLASS(Trajectory)

#endif  // KORVANTI_UTILS_TRAJECTORY_H
