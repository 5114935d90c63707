// Self-localisation: a particle filter over the landmark distances for the position, a
// three-landmark matrix fit or the integrated gyro for the orientation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "agent/worldmodel.h"
#include "agent/worldmodelrandom.h"
#include "utils/geometry.h"
#include "zeitgeist/logserver.h"

using salt::Matrix;
using salt::Vector3f;

namespace {

// Height of the torso above the ground that the distance model assumes (m).
const float kTorsoHeight = 0.3431f;
const double kSqrtTwoPi = 2.5066282746310002;

// The second Box-Muller value, kept for the next draw.
bool gNormalCached = false;
double gNormalValue = 0;

// Makes the rotation block orthonormal again, keeping the forward axis (column 1) and the
// plane it spans with the up axis. False when the block is too degenerate to repair.
bool Orthonormalize(Matrix& m) {
    Vector3f forward(m.El(0, 1), m.El(1, 1), m.El(2, 1));
    Vector3f up(m.El(0, 2), m.El(1, 2), m.El(2, 2));
    if (!(forward.Normalize() > 1e-6f)) return false;
    up -= forward * up.Dot(forward);
    if (!(up.Normalize() > 1e-6f)) return false;
    const Vector3f right = forward.Cross(up);
    for (int r = 0; r < 3; ++r) {
        m.El(r, 0) = right[r];
        m.El(r, 1) = forward[r];
        m.El(r, 2) = up[r];
    }
    return true;
}

}  // namespace

double UniformDraw() {
    return rand() / 2147483647.0;
}

double NormalDraw() {
    if (gNormalCached) {
        gNormalCached = false;
        return gNormalValue;
    }
    double u1 = UniformDraw();
    // ln(0) would make the sample infinite.
    while (u1 <= 0) u1 = UniformDraw();
    const double u2 = UniformDraw();
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double phi = 2.0 * M_PI * u2;
    gNormalValue = r * std::cos(phi);
    gNormalCached = true;
    return r * std::sin(phi);
}

salt::Vector3f DrawUniformParticle() {
    const float kScale = 1.0f / 2147483648.0f;
    const float x = rand() * kScale * 32 - 16;
    const float y = rand() * kScale * 22 - 11;
    const float angle = rand() * kScale * 360 - 180;
    return Vector3f(x, y, angle);
}

void WorldModel::RunParticleFilter() {
    int seenLandmarks = 0;
    for (int id = 0; id < 8; ++id) seenLandmarks += (mSeen[id] != 0);

    PlayerInfo& self = OwnPlayer();

    if (mVisionUpdated && !mIsFallen) {
        // Motion update from the odometry model (field axes, not turned by the particle angle).
        float* model = mOdometryModel;
        for (int i = 0; i < 4; ++i) model[4 + i] = (mGaitParams[i] - model[23 + i]) / model[27 + i];
        for (int out = 0; out < 3; ++out) {
            const float* w = model + 8 + 5 * out;
            float sum = w[0] * model[3];
            for (int i = 0; i < 4; ++i) sum += w[1 + i] * model[4 + i];
            model[out] = sum;
        }
        for (int i = 0; i < kParticleCount; ++i) {
            Vector3f& p = mParticles[i];
            p.x() += model[0] + static_cast<float>(NormalDraw()) * mMotionNoise[0];
            p.y() += model[1] + static_cast<float>(NormalDraw()) * mMotionNoise[1];
            p.z() += model[2] + static_cast<float>(NormalDraw()) * mMotionNoise[2];
            mParticleWeights[i] = 1.0;
        }

        // Measurement update: distances to the seen landmarks only.
        for (int l = 0; l < 8; ++l) {
            if (!mSeen[l]) continue;
            const SeenObject& mark = mSeenObjects[l];
            const double measured = mark.mLocalPos.Length();
            for (int i = 0; i < kParticleCount; ++i) {
                const Vector3f& p = mParticles[i];
                const double expected =
                    Vector3f(mark.mGlobalPos.x() - p.x(), mark.mGlobalPos.y() - p.y(),
                             mark.mGlobalPos.z() - kTorsoHeight)
                        .Length();
                // A particle on the landmark itself would give a zero spread.
                const double sigma = std::max(mSensorNoise[0] * expected / 100.0, 1e-6);
                const double diff = expected - measured;
                // sqrt(2 pi sigma^2) taken as sqrt(2 pi) sigma, sigma being positive.
                mParticleWeights[i] *=
                    std::exp(-0.5 * diff * diff / (sigma * sigma)) / (kSqrtTwoPi * sigma);
            }
        }

        if (seenLandmarks > 0) {
            double total = 0;
            for (double w : mParticleWeights) total += w;
            // When every likelihood underflowed the set carries no information this cycle.
            if (total > 0 && std::isfinite(total)) {
                const double mean = total / kParticleCount;
                mWeightSlow += (mean - mWeightSlow) * mSlowRate;
                mWeightFast += (mean - mWeightFast) * mFastRate;
                double wmax = 0;
                for (double& w : mParticleWeights) {
                    w /= total;
                    wmax = std::max(wmax, w);
                }
                double inject = 1.0 - mWeightFast / mWeightSlow;
                if (inject < 0.1) inject = 0;

                int index =
                    std::min(static_cast<int>(UniformDraw() * kParticleCount), kParticleCount - 1);
                double beta = 0;
                std::array<Vector3f, kParticleCount> drawn;
                for (int slot = 0; slot < kParticleCount; ++slot) {
                    // Without injection the draw could only say no; it is not taken.
                    if (inject > 0 && inject > UniformDraw()) {
                        drawn[slot] = DrawUniformParticle();
                        continue;
                    }
                    beta += UniformDraw() * 2.0 * wmax;
                    while (beta > mParticleWeights[index]) {
                        beta -= mParticleWeights[index];
                        index = (index + 1) % kParticleCount;
                    }
                    drawn[slot] = mParticles[index];
                }
                mParticles = drawn;
            }
        }

        double sumX = 0, sumY = 0;
        for (const Vector3f& p : mParticles) {
            sumX += p.x();
            sumY += p.y();
        }
        self.mLocalPos = Vector3f(0, 0, 0);
        self.mPos = Vector3f(static_cast<float>(sumX / kParticleCount),
                             static_cast<float>(sumY / kParticleCount), kTorsoHeight);
    }

    Matrix& body = mRobotPartMatrix[RP_BODY];
    bool fitted = false;
    if (mVisionUpdated && seenLandmarks > 2) {
        int ids[3], found = 0;
        for (int id = 0; id < 8 && found < 3; ++id) {
            if (mSeen[id]) ids[found++] = id;
        }
        Matrix pose = Localize(ids[0], ids[1], ids[2]);
        if (Orthonormalize(pose)) {
            body = pose;
            fitted = true;
        }
    }
    if (!fitted) {
        const float k = static_cast<float>(M_PI / 180.0 * 0.02);
        const float wx = mGyroAngularVel.x() * k;
        const float wy = mGyroAngularVel.y() * k;
        const float wz = mGyroAngularVel.z() * k;
        Matrix turn;
        turn.Identity();
        turn.El(0, 1) = -wz;
        turn.El(0, 2) = wy;
        turn.El(1, 0) = wz;
        turn.El(1, 2) = -wx;
        turn.El(2, 0) = -wy;
        turn.El(2, 1) = wx;
        Matrix rotation = body;
        rotation.SetPos(Vector3f(0, 0, 0));
        Matrix turned = turn * rotation;
        // The first-order step stretches the rotation a little every cycle.
        if (Orthonormalize(turned)) body = turned;
        body.SetPos(self.mPos);
    }

    mMyPose = body;
    const float fx = body(4), fy = body(5);
    const float len = std::sqrt(fx * fx + fy * fy);
    // A forward axis straight up or down has no heading; keep the last one.
    if (len > 1e-6f) {
        mOrientSin = fx / len;
        mOrientCos = fy / len;
    }
}

Matrix WorldModel::Localize(int a, int b, int c) {
    const Vector3f self = OwnPlayer().mPos;
    Matrix local, global;
    local.Identity();
    global.Identity();
    const int ids[3] = {a, b, c};
    for (int row = 0; row < 3; ++row) {
        const SeenObject& mark = mSeenObjects[ids[row]];
        const Vector3f g = mark.mGlobalPos - self;
        for (int col = 0; col < 3; ++col) {
            local.El(row, col) = mark.mLocalPos[col];
            global.El(row, col) = g[col];
        }
    }
    Matrix localInv = local, globalInv = global;
    const bool localOk = InvertRotation(localInv);
    if (!localOk) GetLog()->Error() << "(WorldModel) local matrix inverse error " << std::endl;
    const bool globalOk = InvertRotation(globalInv);
    if (!globalOk) GetLog()->Error() << "(WorldModel) real matrix inverse error" << std::endl;

    Matrix pose;
    // Without both inverses the fit means nothing; the zero block makes the caller fall back
    // to the gyro.
    if (!localOk || !globalOk) return pose;

    const Matrix r1 = (localInv * global).Transposed();
    const Matrix r2 = globalInv * local;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float v1 = r1.El(i, j);
            if (v1 == 0) continue;
            const float mag = std::sqrt(std::max(0.0f, v1 * r2.El(i, j)));
            pose.El(i, j) = v1 > 0 ? mag : -mag;
        }
    }
    pose.El(3, 3) = 1;
    pose.SetPos(self);
    return pose;
}
