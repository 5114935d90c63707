// Ball and player tracking: one scalar Kalman filter per field axis.
#include <cmath>

#include "agent/worldmodel.h"

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

namespace {

const float kPlayerHeight = 0.3431f;  // m, z of a tracked player
const float kBallHeight = 0.0403f;    // m, z of the tracked ball
const float kJumpLimit = 5.0f;        // m, a larger jump restarts a track
const float kGapLimit = 1.0f;         // s, a longer silence restarts a track (x axis)

}  // namespace

// Leaves mA as the transition matrix for a step of 0.02 s, with 0.0002 = 0.02 * 0.02 / 2; Step
// overwrites those time terms on each call.
template <int N>
AxisFilter<N>::AxisFilter() {
    for (int i = 0; i < N * N; ++i) {
        mP[i] = 0;
        mA[i] = 0;
    }
    Reset(0);
    // Undoes the false that Reset has just stored, so that the first measurement restarts the
    // track instead of being blended with the zero state.
    mReset = true;
    mQ[0] = 0.0001f;
    mQ[1] = 0.0001f;
    for (int i = 0; i < N; ++i) mA[i * N + i] = 1;
    mA[1] = 0.02f;
    // Only the 3x3 filter has these elements: with N = 2, index 5 would lie outside mA.
    if constexpr (N == 3) {
        mQ[2] = 0.001f;
        mA[2] = 0.0002f;
        mA[5] = 0.02f;
    }
}

// Starts the state at z with zero rates. The huge variances mark the rates as unknown: a step of
// 0.02 s then predicts a position variance of about 0.02 * 0.02 * 100000 = 40, so the next
// measurement can move the rate strongly.
template <int N>
void AxisFilter<N>::Reset(float z) {
    for (int i = 0; i < N; ++i) mX[i] = 0;
    mX[0] = z;
    mReset = false;
    for (int i = 0; i < N * N; ++i) mP[i] = 0;
    mP[0] = 0.02f;
    for (int i = 1; i < N; ++i) mP[i * N + i] = 100000;
}

// Predicts from state s over dt seconds, then corrects with measurement z. The caller's state
// replaces mX, but the covariance mP carries over from the call before, so measurements must come
// in order of time. Returns false if a state value is not finite; the callers then store the raw
// measurement.
template <int N>
bool AxisFilter<N>::Step(float z, float dt, const float (&s)[N]) {
    for (int i = 0; i < N; ++i) mX[i] = s[i];
    mA[1] = dt;
    if constexpr (N == 3) {
        mA[5] = dt;
        mA[2] = dt * dt * 0.5f;
    }

    for (int i = 0; i < N; ++i) {
        float v = mU[i];
        for (int j = 0; j < N; ++j) v += mA[i * N + j] * mX[j];
        mXPred[i] = v;
    }
    float ap[N * N];
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            float v = 0;
            for (int k = 0; k < N; ++k) v += mA[i * N + k] * mP[k * N + j];
            ap[i * N + j] = v;
        }
    }
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            float v = 0;
            for (int k = 0; k < N; ++k) v += ap[i * N + k] * mA[j * N + k];
            mPPred[i * N + j] = v;
        }
        mPPred[i * N + i] += mQ[i];
    }

    // Only the position is measured, so the innovation variance is one number and the gain is the
    // first column of mPPred divided by it, without a matrix inverse.
    mS = mPPred[0] + mR;
    for (int i = 0; i < N; ++i) mK[i] = mPPred[i * N] / mS;
    const float innovation = z - mXPred[0];
    for (int i = 0; i < N; ++i) mX[i] = mXPred[i] + mK[i] * innovation;
    for (int j = 0; j < N; ++j) mP[j] = (1 - mK[0]) * mPPred[j];
    for (int i = 1; i < N; ++i) {
        for (int j = 0; j < N; ++j) mP[i * N + j] = mPPred[i * N + j] - mK[i] * mPPred[j];
    }
    for (int i = 0; i < N; ++i) {
        if (!std::isfinite(mX[i])) return false;
    }
    return true;
}

template struct AxisFilter<2>;
template struct AxisFilter<3>;

// Updates the other players' tracks from sight or, failing that, from a heard position; a player
// with neither keeps its old track. Seen positions are added to OwnPlayer().mPos, which must
// therefore be current.
void WorldModel::UpdatePlayers() {
    const int own = (mUnum >= 1 && mUnum <= 11) ? mUnum : 1;
    const Matrix& body = mRobotPartMatrix[RP_BODY];
    const Vector3f self = OwnPlayer().mPos;

    for (int k = 1; k <= 22; ++k) {
        if (k == own) continue;
        // Numbers 12 to 22 are opponents: k = 14 reads the parts from OI_OPPONENT_BASE + 2 *
        // PP_COUNT and updates mPlayers[13].
        const int base = k <= 11 ? OI_TEAMMATE_BASE + PP_COUNT * (k - 1)
                                 : OI_OPPONENT_BASE + PP_COUNT * (k - 12);
        const SeenObject& leftArm = mSeenObjects[base + PP_LLA];
        const SeenObject& rightArm = mSeenObjects[base + PP_RLA];
        bool seen = false;
        for (int part = base; part < base + PP_COUNT; ++part) seen = seen || mSeen[part];

        Vector2f measured;
        Vector3f local;
        if (seen && !mIsFallen) {
            const Vector3f offset =
                (body.Rotate(leftArm.mLocalPos) + body.Rotate(rightArm.mLocalPos)) / 2;
            measured = Vector2f(self.x() + offset.x(), self.y() + offset.y());
            local = (leftArm.mLocalPos + rightArm.mLocalPos) / 2;
        } else if (mHeardSender == k) {
            const Vector3f& heard = mSeenObjects[base + PP_HEAD].mGlobalPos;
            measured = Vector2f(heard.x(), heard.y());
            const Vector2f l = GlobalToLocal(measured);
            local = Vector3f(l.x(), l.y(), 0);
        } else {
            continue;
        }

        PlayerInfo& player = mPlayers[k - 1];
        const float dt = mSimTime - player.mTime;
        const bool sighted = mVisionUpdated && !mIsFallen && seen;
        // A second call at the same mSimTime gives dt = 0 and changes nothing, which keeps one
        // measurement from being counted twice.
        if (!(dt > 0.01f && (sighted || mHeardSender == k))) continue;

        player.mTime = mSimTime;
        AxisFilter<2>& fx = mPlayerFilterX[k - 1];
        AxisFilter<2>& fy = mPlayerFilterY[k - 1];
        bool filtered = false;
        // A new track needs three measurements without a gap or jump: the first restarts x, the
        // second steps x but restarts y, the third steps both. Until then the raw position and
        // zero velocity are stored.
        if (fx.mReset || dt > kGapLimit || std::fabs(measured.x() - player.mPos.x()) > kJumpLimit) {
            fx.Reset(measured.x());
        } else if (fx.Step(measured.x(), dt, {player.mPos.x(), player.mVel.x()})) {
            if (fy.mReset || std::fabs(measured.y() - player.mPos.y()) > kJumpLimit) {
                fy.Reset(measured.y());
            } else {
                filtered = fy.Step(measured.y(), dt, {player.mPos.y(), player.mVel.y()});
            }
        }
        if (filtered) {
            player.mPos = Vector3f(fx.mX[0], fy.mX[0], kPlayerHeight);
            player.mVel = Vector3f(fx.mX[1], fy.mX[1], 0);
        } else {
            player.mPos = Vector3f(measured.x(), measured.y(), kPlayerHeight);
            player.mVel = Vector3f(0, 0, 0);
        }
        player.mLocalPos = local;
    }
}

void WorldModel::UpdateBall() {
    SeenObject& ball = mSeenObjects[OI_BALL];
    const Matrix& body = mRobotPartMatrix[RP_BODY];

    Vector3f z;
    if (mSeen[OI_BALL] && !mIsFallen) {
        z = body.Pos() + body.Rotate(ball.mLocalPos);
    } else if (mBallHeard) {
        z = ball.mGlobalPos;
    } else {
        // The last estimate stands in as the measurement. If vision was updated, the filter still
        // steps: at 1 m/s, no acceleration and dt = 0.02 s, the innovation is -0.02 m, which pulls
        // the prediction back.
        z = mBallPos;
    }

    const float dt = mSimTime - mBallUpdateTime;
    if (dt > 0.01f && (mVisionUpdated || mBallHeard)) {
        mBallUpdateTime = mSimTime;
        bool filtered = false;
        AxisFilter<3>& fx = mBallFilterX;
        AxisFilter<3>& fy = mBallFilterY;
        if (fx.mReset || dt > kGapLimit || std::fabs(z.x() - mBallPos.x()) > kJumpLimit) {
            fx.Reset(z.x());
        } else if (fx.Step(z.x(), dt, {mBallPos.x(), mBallVel.x(), mBallAcc.x()})) {
            if (fy.mReset || std::fabs(z.y() - mBallPos.y()) > kJumpLimit) {
                fy.Reset(z.y());
            } else {
                filtered = fy.Step(z.y(), dt, {mBallPos.y(), mBallVel.y(), mBallAcc.y()});
            }
        }
        if (filtered) {
            mBallPos = Vector3f(fx.mX[0], fy.mX[0], kBallHeight);
            mBallVel = Vector3f(fx.mX[1], fy.mX[1], 0);
            mBallAcc = Vector3f(fx.mX[2], fy.mX[2], 0);
        } else {
            mBallPos = Vector3f(z.x(), z.y(), kBallHeight);
            mBallVel = Vector3f(0, 0, 0);
            mBallAcc = Vector3f(0, 0, 0);
        }
    }

    mBallLocalPos = ball.mLocalPos;
    if (mSeen[OI_BALL]) ball.mGlobalPos = Vector3f(mBallPos.x(), mBallPos.y(), kBallHeight);

    if (mBallHistory.size() >= 2 && (mBallHistory.front() - mBallPos).Length() > 2.0f) {
        mBallHistory.clear();
    }
    mBallHistory.insert(mBallHistory.begin(), mBallPos);
    // The newest position is already at the front and the trim comes later, so the history can
    // hold eleven entries during these calls.
    if (mUnum == 0 || mUnum == 1) {
        PredictBallRoll();
        ComputeBreakGoalPoint();
    }
    if (mBallHistory.size() > 10) mBallHistory.pop_back();

    if (mVisionUpdated) {
        mLocalBallHistory.insert(mLocalBallHistory.begin(), mBallLocalPos);
        if (mLocalBallHistory.size() > 6) mLocalBallHistory.pop_back();
    }
}
