// Robot body model: the part matrices and the camera-to-torso conversion of seen objects.
#include <algorithm>
#include <cmath>

#include "agent/worldmodel.h"

using salt::Matrix;
using salt::Vector3f;

namespace {

// Brings an angle into [-180, 180] as the subtract/add loops would; far-off values are
// reduced first so that the loops stay short.
double NormalizeAngle(double a) {
    if (std::fabs(a) > 720) a = std::fmod(a, 360.0);
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

}  // namespace

void WorldModel::SetupRobotPartMatrix(float angle) {
    const double a = NormalizeAngle(angle) * (M_PI / 180.0);
    const float c = std::cos(static_cast<float>(a));
    const float s = std::sin(static_cast<float>(a));
    Matrix m;
    m.Identity();
    m(0) = c;
    m(1) = s;
    m(4) = -s;
    m(5) = c;
    mRobotPartMatrix.clear();
    for (int part = 1; part <= RP_COUNT; ++part) mRobotPartMatrix[part] = m;
}

void WorldModel::UpdateLocalPositions() {
    if (!mVisionUpdated) return;

    const float kRad = static_cast<float>(M_PI / 180.0);
    const Matrix rx = Matrix::RotX(GetHJointAngle(JID_HEAD_2) * kRad);
    const Matrix rz = Matrix::RotZ(GetHJointAngle(JID_HEAD_1) * kRad);
    // The camera hangs below the pitch joint, which hangs below the yaw joint: yaw applies last.
    const Matrix head = rz * rx;

    // The anchor entries are read (and so created) only when there is something to convert.
    if (std::find(mSeen, mSeen + OI_COUNT, 1) == mSeen + OI_COUNT) return;
    const JointAnchor& pitch = mJointAnchors[JID_HEAD_2];
    const JointAnchor& yaw = mJointAnchors[JID_HEAD_1];
    const Vector3f offset =
        head.Rotate(pitch.mFromAnchor) + rz.Rotate(pitch.mToAnchor) + yaw.mToAnchor;

    for (int k = 0; k < OI_COUNT; ++k) {
        if (!mSeen[k]) continue;
        SeenObject& obj = mSeenObjects[k];
        const float t = static_cast<float>(NormalizeAngle(obj.mTheta + 90) * (M_PI / 180.0));
        const float f = static_cast<float>(NormalizeAngle(obj.mPhi) * (M_PI / 180.0));
        const float d = static_cast<float>(obj.mDistance);
        const Vector3f camera(d * std::cos(f) * std::cos(t), d * std::cos(f) * std::sin(t),
                              d * std::sin(f));
        obj.mLocalPos = head.Rotate(camera) + offset;
    }
}
