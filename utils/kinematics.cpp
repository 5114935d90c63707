#include "utils/kinematics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "utils/geometry.h"
#include "zeitgeist/logserver.h"

namespace {
// Iteration budget and tolerance (norm of the 6-vector error) of the numerical solution.
constexpr int kMaxIterations = 30;
constexpr float kTolerance = 0.001f;
// Share of each least-squares step that is applied (damps the Newton iteration).
constexpr float kStepGain = 0.5f;
// Hip yaw-pitch axis component as the closed form uses it.
constexpr float kHipAxisComponent = 0.7071f;
// Below this a divisor of the closed form counts as zero: the hip angles are not defined.
constexpr float kSingular = 1e-6f;
constexpr float kPi = static_cast<float>(M_PI);

/** Brings an angle into [-pi, pi]. */
float WrapFull(float angle) {
    while (angle > kPi) angle -= 2 * kPi;
    while (angle < -kPi) angle += 2 * kPi;
    return angle;
}

/** Folds an angle into [-pi/2, pi/2] by a half turn. */
float WrapHalf(float angle) {
    if (angle < -kPi / 2) return angle + kPi;
    if (angle > kPi / 2) return angle - kPi;
    return angle;
}

float Norm6(const float v[6]) {
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

/** The rotation block of m with a zero translation. */
salt::Matrix RotationOf(const salt::Matrix& m) {
    salt::Matrix r = m;
    r.SetPos(salt::Vector3f(0.0f, 0.0f, 0.0f));
    return r;
}

/** out := the rotation block of a x b, summed as the full product sums it, and zero elsewhere.
    Written element by element: a whole-matrix copy right after would stall on the stores. */
void BlockProduct(const salt::Matrix& a, const salt::Matrix& b, salt::Matrix& out) {
    float block[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.El(row, k) * b.El(k, c);
            block[row][c] = s;
        }
    }
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            out.El(row, c) = row < 3 && c < 3 ? block[row][c] : 0.0f;
        }
    }
}

/** The rigid inverse: transposed rotation, translation -R^T t. */
salt::Matrix RigidInverse(const salt::Matrix& m) {
    salt::Matrix r = m;
    r.InvertRotationMatrix();
    return r;
}

/** m with its translation replaced by the point p of m's own frame. */
salt::Matrix MovedToLocalPoint(const salt::Matrix& m, const salt::Vector3f& p) {
    salt::Matrix r = m;
    r.SetPos(m.Transform(p));
    return r;
}
}  // namespace

Kinematics::Kinematics()
    : mHipBody(0.055f, -0.01f, -0.115f),
      mHip2Body(0.0f, 0.0f, 0.0f),
      mThighBody(0.0f, 0.01f, -0.04f),
      mShankBody(0.0f, 0.005f, -0.125f),
      mAnkleBody(0.0f, -0.01f, -0.055f),
      mFootBody(0.0f, 0.03f, -0.035f),
      mHipAxis(-0.7071f, 0.0f, 0.7071f),
      mTorsoPos(0.0f, 0.0f, 0.385f),
      mThighLength(0.0f),
      mShankLength(0.0f) {
    const salt::Vector3f zero(0.0f, 0.0f, 0.0f);
    // The shank's joint (the knee) is not at the negated body offset: it is given directly.
    const salt::Vector3f shankAnchor(0.0f, -0.01f, 0.045f);
    const salt::Vector3f thighAnchor = -mThighBody;
    const salt::Vector3f footAnchor = -mFootBody;

    TLink& torso = mLinks[LINK_TORSO];
    torso.name = "TORSO";
    torso.child = 2;
    torso.pos = mTorsoPos;
    torso.rot = salt::Matrix::GetIdentity();

    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const int first = left ? 2 : 8;
        const char* prefix = left ? "L" : "R";
        const salt::Vector3f hipBody(left ? -mHipBody.x() : mHipBody.x(), mHipBody.y(),
                                     mHipBody.z());
        const salt::Vector3f hipAxis(mHipAxis.x(), mHipAxis.y(),
                                     left ? -mHipAxis.z() : mHipAxis.z());

        const std::string names[6] = {"HIP_1", "HIP_2", "THIGH", "SHANK", "ANKLE", "FOOT"};
        const salt::Vector3f axes[6] = {hipAxis,
                                        salt::Vector3f(0.0f, 1.0f, 0.0f),
                                        salt::Vector3f(1.0f, 0.0f, 0.0f),
                                        salt::Vector3f(1.0f, 0.0f, 0.0f),
                                        salt::Vector3f(1.0f, 0.0f, 0.0f),
                                        salt::Vector3f(0.0f, 1.0f, 0.0f)};
        const salt::Vector3f bodies[6] = {hipBody,    mHip2Body,  mThighBody,
                                          mShankBody, mAnkleBody, mFootBody};
        const salt::Vector3f anchors[6] = {zero, zero, thighAnchor, shankAnchor, zero, footAnchor};

        for (int j = 0; j < 6; ++j) {
            TLink& link = mLinks[first + j];
            link.name = prefix + names[j];
            link.mother = j == 0 ? LINK_TORSO : first + j - 1;
            link.child = j == 5 ? 0 : first + j + 1;
            link.axis = axes[j];
            link.anchor = anchors[j];
            const salt::Vector3f motherAnchor = j == 0 ? zero : anchors[j - 1];
            link.offset = bodies[j] + anchors[j] - motherAnchor;
        }
    }
    mLinks[2].sister = 8;
    for (int link = 1; link < LINK_COUNT; ++link) {
        mAxisTerms[link] = MakeRodriguesTerms(mLinks[link].axis);
    }

    ForwardKinematics(LINK_TORSO);

    mThighLength = (mLinks[5].pos - mLinks[4].pos).Length();
    mShankLength = (mLinks[6].pos - mLinks[5].pos).Length();
    mLeftHipOffset = mLinks[2].pos - mLinks[LINK_TORSO].pos;
    mRightHipOffset = mLinks[8].pos - mLinks[LINK_TORSO].pos;
    mFootAnchor = mLinks[LINK_LEFT_FOOT].anchor;
}

void Kinematics::ForwardKinematics(int link) {
    if (link <= 0 || link >= LINK_COUNT) {
        return;
    }
    UpdateLinkPose(link);
    ForwardKinematics(mLinks[link].child);
    ForwardKinematics(mLinks[link].sister);
}

void Kinematics::UpdateLinkPose(int link) {
    TLink& self = mLinks[link];
    if (self.mother != 0) {
        const TLink& mother = mLinks[self.mother];
        self.pos = mother.rot.Rotate(self.offset) + mother.pos;
        // Only the rotation block of a link's rot is ever read.
        BlockProduct(mother.rot, AxisAngleToMatrix(mAxisTerms[link], self.angle), self.rot);
    }
}

Kinematics::TIndex Kinematics::FindRoute(int to) {
    int links[kMaxRoute];
    const int n = RouteTo(to, links);
    if (n == 0) {
        assert(false);
    }
    return TIndex(links, links + n);
}

int Kinematics::RouteTo(int to, int route[kMaxRoute]) const {
    if (to <= 0 || to >= LINK_COUNT || mLinks[to].mother == 0) {
        return 0;
    }
    int n = 0;
    for (int i = to; mLinks[i].mother != 0; i = mLinks[i].mother) {
        if (n == kMaxRoute) return 0;
        route[n++] = i;
    }
    std::reverse(route, route + n);
    return n;
}

void Kinematics::CalcJacobian(const TIndex& route, TJacobian& jacobian) const {
    if (!route.empty()) {
        CalcJacobian(route.data(), static_cast<int>(route.size()), jacobian);
    }
}

void Kinematics::CalcJacobian(const int* route, int n, TJacobian& jacobian) const {
    const salt::Vector3f& end = mLinks[route[n - 1]].pos;
    for (int i = 0; i < n && i < kMaxRoute; ++i) {
        const TLink& link = mLinks[route[i]];
        const salt::Vector3f w = link.rot.Rotate(link.axis);
        const salt::Vector3f v = w.Cross(end - link.pos);
        for (int r = 0; r < 3; ++r) {
            jacobian[r][i] = v[r];
            jacobian[r + 3][i] = w[r];
        }
    }
}

void Kinematics::CalcVWerr(const salt::Matrix& target, const salt::Matrix& current,
                           float err[6]) const {
    const salt::Vector3f perr = target.Pos() - current.Pos();
    salt::Matrix relative;
    BlockProduct(RigidInverse(current), target, relative);
    const salt::Vector3f werr = current.Rotate(MatrixToRotationVector(relative));
    for (int i = 0; i < 3; ++i) {
        err[i] = perr[i];
        err[i + 3] = werr[i];
    }
}

bool Kinematics::InverseKinematics(int to, const salt::Matrix& target) {
    int route[kMaxRoute];
    const int n = RouteTo(to, route);
    if (n == 0) {
        FindRoute(to);  // reports the programming error
        return false;
    }

    TJacobian jacobian;
    const float* rows[kJacobianRows];
    for (int r = 0; r < kJacobianRows; ++r) rows[r] = jacobian[r];

    float err[6];
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        salt::Matrix current = mLinks[to].rot;
        current.SetPos(mLinks[to].pos);
        CalcVWerr(target, current, err);
        if (Norm6(err) < kTolerance) {
            return true;
        }
        // Only a step that goes on needs the Jacobian.
        CalcJacobian(route, n, jacobian);

        float dq[kMaxRoute] = {};
        if (!SolveLeastSquares(dq, rows, err, kJacobianRows, n)) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(dq[i])) {
                return false;
            }
        }
        // Only the route's joints moved: updating its links from the top down is the same as
        // a pass over the whole tree, at half the cost.
        for (int i = 0; i < n; ++i) {
            float& angle = mLinks[route[i]].angle;
            angle = WrapFull(angle + kStepGain * dq[i]);
            UpdateLinkPose(route[i]);
        }
    }

    // The budget is spent: only a pose that finally meets the tolerance counts as reached.
    salt::Matrix current = mLinks[to].rot;
    current.SetPos(mLinks[to].pos);
    CalcVWerr(target, current, err);
    return Norm6(err) < kTolerance;
}

bool Kinematics::SolveLegAnalytic(const salt::Matrix& hip, const salt::Matrix& ankle, float q[6],
                                  bool left, float thighLength, float shankLength) {
    const float l1 = thighLength;
    const float l2 = shankLength;
    if (!(l1 > 0.0f) || !(l2 > 0.0f)) {
        return false;
    }

    const salt::Vector3f r = ankle.InverseRotate(hip.Pos() - ankle.Pos());
    const float d = r.Length();
    const float k = (d * d - l1 * l1 - l2 * l2) / (2 * l1 * l2);
    if (k >= 1.0f) {
        GetLog()->Error() << "cosKneePitch >= 1.0" << std::endl;
        return false;
    }
    if (k <= -1.0f) {
        GetLog()->Error() << "cosKneePitch <= -1.0" << std::endl;
        return false;
    }
    if (!(d > kSingular)) {
        return false;
    }

    const float knee = -std::acos(k);
    const double sinBeta = static_cast<double>(l1) / d * std::sin(M_PI - knee);
    const float beta = static_cast<float>(std::asin(std::max(-1.0, std::min(1.0, sinBeta))));
    const float ankleRoll = -std::atan2(r.x(), r.z());
    const float sign = r.z() > 0.0f ? 1.0f : (r.z() < 0.0f ? -1.0f : 0.0f);
    const float anklePitch =
        std::atan2(r.y(), sign * std::sqrt(r.x() * r.x() + r.z() * r.z())) - beta;

    // The hip's rotation relative to the foot, with the lower joints turned back.
    const salt::Matrix m = RotationOf(RigidInverse(hip) * ankle) * salt::Matrix::RotY(-ankleRoll) *
                           salt::Matrix::RotX(-anklePitch) * salt::Matrix::RotX(-knee);

    // Hip pitch from the sum (left) or difference (right) of the columns; X is the length of
    // that pair. Dividing by the larger of cos and sin keeps X exact near a hip pitch of 90
    // degrees, where dividing by cos alone loses it.
    const float a = left ? m.El(2, 1) + m.El(0, 1) : m.El(2, 1) - m.El(0, 1);
    const float b = left ? m.El(0, 2) + m.El(2, 2) : m.El(2, 2) - m.El(0, 2);
    const float hipPitch = WrapHalf(std::atan2(a, b));
    const float cosHipPitch = std::cos(hipPitch);
    const float sinHipPitch = std::sin(hipPitch);
    const float x =
        std::fabs(cosHipPitch) >= std::fabs(sinHipPitch) ? b / cosHipPitch : a / sinHipPitch;
    if (!(std::fabs(x) > kSingular)) {
        return false;
    }

    float yawPitch;
    float roll;
    if (left) {
        yawPitch = WrapHalf(
            -std::atan2(m.El(1, 0) / (-kHipAxisComponent * x), (m.El(2, 0) - m.El(0, 0)) / x));
        const float g = 2 * m.El(0, 0) - x * std::cos(yawPitch);
        roll = WrapHalf(std::atan2(x - g, x + g));
    } else {
        yawPitch = WrapHalf(
            std::atan2(m.El(1, 0) / (kHipAxisComponent * x), (m.El(0, 0) + m.El(2, 0)) / x));
        const float g = 2 * m.El(0, 0) - x * std::cos(yawPitch);
        roll = WrapHalf(std::atan2(g - x, g + x));
    }

    const float result[6] = {yawPitch, roll, hipPitch, knee, anklePitch, ankleRoll};
    for (float value : result) {
        if (!std::isfinite(value)) return false;
    }
    for (int i = 0; i < 6; ++i) q[i] = result[i];
    return true;
}

bool Kinematics::SolveLeg(const salt::Matrix& torso, const salt::Matrix& foot, float q[6],
                          bool left) {
    mLinks[LINK_TORSO].rot = torso;
    mLinks[LINK_TORSO].pos = torso.Pos();

    const salt::Matrix hip = MovedToLocalPoint(torso, left ? mLeftHipOffset : mRightHipOffset);
    const salt::Matrix ankle = MovedToLocalPoint(foot, mFootAnchor);
    if (!SolveLegAnalytic(hip, ankle, q, left, mThighLength, mShankLength)) {
        return false;
    }

    const int first = left ? 2 : 8;
    for (int i = 0; i < 6; ++i) mLinks[first + i].angle = q[i];
    ForwardKinematics(LINK_TORSO);

    if (!InverseKinematics(left ? LINK_LEFT_FOOT : LINK_RIGHT_FOOT, ankle)) {
        return false;
    }
    for (int i = 0; i < 6; ++i) q[i] = mLinks[first + i].angle;
    return true;
}

bool Kinematics::SolveFoot(const salt::Vector3f& vb, const salt::Vector3f& wb,
                           const salt::Vector3f& vf, const salt::Vector3f& wf, float dq[6],
                           bool left) {
    const int footLink = left ? LINK_LEFT_FOOT : LINK_RIGHT_FOOT;
    const TIndex route = FindRoute(footLink);
    const int n = static_cast<int>(route.size());
    if (n == 0 || n > kMaxRoute) {
        return false;
    }
    const salt::Vector3f r = mLinks[footLink].pos - mLinks[LINK_TORSO].pos;
    const salt::Vector3f v = vf - vb - wb.Cross(r);
    const salt::Vector3f w = wf - wb;
    const float rhs[6] = {v.x(), v.y(), v.z(), w.x(), w.y(), w.z()};

    TJacobian jacobian;
    const float* rows[kJacobianRows];
    for (int row = 0; row < kJacobianRows; ++row) rows[row] = jacobian[row];
    CalcJacobian(route, jacobian);
    float solution[kMaxRoute] = {};
    if (!SolveLeastSquares(solution, rows, rhs, kJacobianRows, n)) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(solution[i])) return false;
    }
    for (int i = 0; i < n; ++i) dq[i] = solution[i];
    return true;
}

void CLASS(Kinematics)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}
