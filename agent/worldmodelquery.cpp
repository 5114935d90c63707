// Queries of the world model: frames, body, joints and the teammates' reports.
#include <cmath>
#include <iostream>

#include "agent/teammessage.h"
#include "agent/worldmodel.h"
#include "utils/geometry.h"
#include "zeitgeist/logserver.h"

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

// Received and own reports are both stamped through this one conversion, which is what makes their
// cycles comparable in GetTeammateBallConfidence.
int64_t WorldModel::MessageCycle() const {
    return TeamMessageCycle(mSimTime);
}

// While the number is unknown this falls back to the first slot, which is also that of player 1,
// so the returned reference is within the team's entries at all times.
PlayerInfo& WorldModel::OwnPlayer() {
    const int index = (mUnum >= 1 && mUnum <= 11) ? mUnum - 1 : 0;
    return mPlayers[index];
}

Vector2f WorldModel::GetMyPos() {
    const Vector3f& p = OwnPlayer().mPos;
    return Vector2f(p.x(), p.y());
}

// Index 0 is the current mBallPos, not the first history entry. An index outside the history
// yields a point at z = -100, which callers can tell from a real position.
Vector3f WorldModel::GetBallPos(int i) {
    if (i == 0) return mBallPos;
    if (i < 0 || static_cast<size_t>(i) >= mBallHistory.size()) return Vector3f(0, 0, -100);
    return mBallHistory[i];
}

bool WorldModel::IsBodyStill(float limit) {
    return limit > Vector2f(mGyroAngularVel.x(), mGyroAngularVel.y()).Length();
}

Vector2f WorldModel::GetOppGoalPos() {
    Vector2f goal(mFieldLength / 2, 0);
    // The left side attacks towards positive x, and a side that is still unknown is treated like
    // left. With a field length of 30 the goal is at x = 15, or at -15 for the right team.
    if (mTeamIndex == TI_RIGHT) goal.x() = -goal.x();
    return goal;
}

Vector2f WorldModel::GetBallStopPos() {
    const float s = Vector2f(mBallVel.x(), mBallVel.y()).Length();
    const float a = Vector2f(mBallAcc.x(), mBallAcc.y()).Length();
    // Without a deceleration the ball has no rest point; its position is the best guess.
    if (!(a > 0)) return Vector2f(mBallPos.x(), mBallPos.y());
    // Under constant deceleration the ball needs s / a to stop and covers half of what it would at
    // full speed. Speed 2 and deceleration 1 give 2 seconds and a distance of 2.
    return Vector2f(mBallPos.x() + mBallVel.x() * (s / a) * 0.5f,
                    mBallPos.y() + mBallVel.y() * (s / a) * 0.5f);
}

Vector3f WorldModel::GetBodyVel() {
    const int now = static_cast<int>(mCycle);
    // The history is a ring of 20 slots indexed by cycle. Adding 20 before the second remainder
    // keeps early cycles valid: slot(-7) is 13.
    auto slot = [](int k) { return ((k % 20) + 20) % 20; };
    // Tries the longest span first, since ten cycles (0.2 s) average out more noise than one. A
    // slot may still hold a sample from another lap, so both stamps must match exactly; without a
    // matching pair the velocity is zero.
    for (int n = 10; n >= 1; --n) {
        const BodyPosSample& older = mBodyPosHistory[slot(now - n)];
        const BodyPosSample& current = mBodyPosHistory[slot(now)];
        if (older.mCycle == now - n && current.mCycle == now) {
            return (older.mPos - current.mPos) / (n * 0.02f);
        }
    }
    return Vector3f(0, 0, 0);
}

// The right team's frame is the field turned by 180 degrees, so both coordinates change sign.
// Applying the conversion twice returns the original point, and the same call therefore converts
// back.
Vector2f WorldModel::ToTeamFrame(const Vector2f& p) {
    if (mTeamIndex == TI_RIGHT) return Vector2f(-p.x(), -p.y());
    return p;
}

Vector3f WorldModel::ToTeamFrame3(const Vector3f& p) {
    const Vector2f q = ToTeamFrame(Vector2f(p.x(), p.y()));
    return Vector3f(q.x(), q.y(), p.z());
}

float WorldModel::ToTeamFrameAngle(float a) {
    if (mTeamIndex != TI_RIGHT) return a;
    // Beyond 2^24 a single 360 step no longer changes a float, so the loops would never end.
    if (std::fabs(a) > 720) a = std::fmod(a, 360.0f);
    // Turns the heading by half a circle and wraps it into [-180, 180]: 30 becomes 210 and then
    // -150. For the other side the angle was returned as it came, without wrapping.
    a += 180;
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

float WorldModel::UpdateFeetForceHistory() {
    // Shifts from the oldest entry down, because going upwards would copy the newest value into
    // all the others. Each call adds a sample, so calling it twice in a cycle counts that cycle
    // double.
    for (int i = 9; i > 0; --i) mFeetForceHistory[i] = mFeetForceHistory[i - 1];
    mFeetForceHistory[0] = mLFForce.z() + mRFForce.z();
    float sum = 0;
    for (float f : mFeetForceHistory) sum += f;
    return sum;
}

void WorldModel::SetWalkOffset(const Vector3f& v) {
    // The comparison is with the stored offset, not with the last one passed in, so a slow drift
    // still registers once it adds up to the threshold. The flag describes the latest call only.
    if ((mWalkOffset - v).Length() < 1e-6f) {
        mWalkOffsetChanged = false;
        return;
    }
    mWalkOffset = v;
    mWalkOffsetChanged = true;
}

float WorldModel::GetTeammateBallConfidence(int unum) {
    if (unum < 1 || unum > 11) return 0;
    const HearInfo& h = mHearInfo[unum - 1];
    if (h.mSenderFallen || !h.mSeesBall) return 0;
    const int64_t age = MessageCycle() - h.mMsgCycle;
    // Falls linearly with age: 1 at age 0, 0.75 after 10 cycles and 0 after 40. It is not clamped,
    // so a report 60 cycles old gives -0.5, below the 0 of a teammate who sees no ball.
    return 1.0f - static_cast<float>(age) / 40.0f;
}

void WorldModel::SetTargetReached(bool reached) {
    mTargetReached = reached;
}

// Rotation only, for directions and velocities; points also need the translation in LocalToGlobal.
// RotateToLocal applies the transposed matrix and undoes this exactly, as long as mOrientSin and
// mOrientCos belong to the same heading.
Vector2f WorldModel::RotateToGlobal(const Vector2f& v) {
    const float s = mOrientSin, c = mOrientCos;
    return Vector2f(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

Vector2f WorldModel::RotateToLocal(const Vector2f& v) {
    const float s = mOrientSin, c = mOrientCos;
    return Vector2f(v.x() * c + v.y() * s, -v.x() * s + v.y() * c);
}

// The point is taken at local height 0 and the resulting height is dropped. Going back through
// GlobalToLocal restores it only while the pose has no tilt.
Vector2f WorldModel::LocalToGlobal(const Vector2f& p) {
    const Vector3f g = mMyPose.Transform(Vector3f(p.x(), p.y(), 0));
    return Vector2f(g.x(), g.y());
}

Vector3f WorldModel::LocalToGlobal3(const Vector3f& p) {
    return mMyPose.Transform(p);
}

Vector2f WorldModel::GlobalToLocal(const Vector2f& p) {
    const Vector3f l = GlobalToLocal3(Vector3f(p.x(), p.y(), 0));
    return Vector2f(l.x(), l.y());
}

Vector3f WorldModel::GlobalToLocal3(const Vector3f& p) {
    // The translation must be removed before the rotation, the reverse of the order in Transform.
    return mMyPose.InverseRotate(p - mMyPose.Pos());
}

Vector2f WorldModel::GetGlobalDirection(float a) {
    const float rad = static_cast<float>(a * 0.0174532);
    const float ca = std::cos(rad), sa = std::sin(rad);
    const float s = mOrientSin, c = mOrientCos;
    // These are the angle sum formulas for the cosine and sine of heading plus a, with a in
    // degrees. At a heading of 90 degrees, a = 0 gives (0, 1).
    return Vector2f(ca * c - sa * s, ca * s + sa * c);
}

float WorldModel::GetLocalDirectionAngle(const Vector2f& v) {
    return GetVectorAngleAcos(RotateToLocal(v));
}

// The age of the report is not considered here or in GetHeardIsFallen; the last report stands
// until a newer one replaces it.
bool WorldModel::GetHeardSeesBall(int unum) {
    return unum >= 1 && unum <= 11 && mHearInfo[unum - 1].mSeesBall;
}

bool WorldModel::GetHeardIsFallen(int unum) {
    return unum >= 1 && unum <= 11 && mHearInfo[unum - 1].mSenderFallen;
}

// A return of 1 only says that the number is valid, not that this player has been heard. On 0 the
// caller's map is left as it was.
int WorldModel::GetHeardRoles(int unum, std::map<int, int>& out) {
    if (unum < 1 || unum > 11) return 0;
    out = mHearInfo[unum - 1].mRoles;
    return 1;
}

// Fills our own slot with the same fields ParseHear decodes for the others, so that team decisions
// can treat all players alike. Position, vision flags and mIsFallen must be up to date before the
// call.
void WorldModel::UpdateOwnHearInfo(const std::map<int, int>& roles) {
    const int sender = (mUnum >= 1 && mUnum <= 11) ? mUnum : 1;
    HearInfo& h = mHearInfo[sender - 1];
    h.mMsgCycle = MessageCycle();
    h.mSender = sender;
    const Vector3f ball = GetBallPos(0);
    h.mBallPos = Vector2f(ball.x(), ball.y());
    h.mSenderPos = GetMyPos();
    h.mSeesBall = (mSeen[OI_BALL] == 1);
    h.mSenderFallen = mIsFallen;
    h.mRoles = roles;
    const Vector3f b = GetLocalPos(OI_BALL);
    const Vector2f flat(b.x(), b.y());
    if (flat.Length() < 1) {
        h.mBallBearing = 0;
    } else {
        // Truncates to whole steps of 5 towards zero, the resolution a message can carry: 37
        // becomes 35 and -37 becomes -35.
        h.mBallBearing = 5 * std::trunc(GetBearing(flat) / 5);
    }
}

Vector3f WorldModel::GetLocalPos(int id) {
    return mSeenObjects[id].mLocalPos;
}

float WorldModel::GetHJointAngle(int id) {
    return mJointAngles[id];
}

float WorldModel::GetPastJointAngle(int id, int n) {
    if (mJointHistory.empty()) return 0;
    // An index outside the history, negative ones included, selects the last entry: with five
    // entries, n = 8 reads index 4.
    if (n < 0 || static_cast<size_t>(n) >= mJointHistory.size()) {
        n = static_cast<int>(mJointHistory.size()) - 1;
    }
    return mJointHistory[n][id];
}

float WorldModel::GetPrevJointAngle(int id) {
    if (mJointHistory.empty()) return 0;
    return mJointHistory[mJointHistory.size() > 1 ? 1 : 0][id];
}

std::pair<float, float> WorldModel::GetUJointAngles(int id) {
    return mUniversalJointAngles[id];
}

float WorldModel::GetRobotPartRotation(int part, int axis) {
    // Indexing this map inserts a default matrix for a part it does not hold, so callers must pass
    // a known part. getRobotPartMatrix uses find instead and reports the error.
    const Matrix& m = mRobotPartMatrix[part];
    switch (axis) {
        case 0:
            return GetRotationX(m) * 57.29577951308232;
        case 1:
            return GetRotationY(m) * 57.29577951308232;
        case 2:
            return GetRotationZ(m) * 57.29577951308232;
        default:
            std::cerr << "(GetRobotPartRotation axis error)\n";
            return 0;
    }
}

Vector3f WorldModel::GetRobotPartPos(int part) {
    return mRobotPartMatrix[part].Pos();
}

Matrix WorldModel::GetRobotPartTransform(int part) {
    return mRobotPartMatrix[part];
}

Vector3f WorldModel::GetLFCenterWorld() {
    return mRobotPartMatrix[RP_LFOOT].Transform(mLFCenter);
}

Vector3f WorldModel::GetRFCenterWorld() {
    return mRobotPartMatrix[RP_RFOOT].Transform(mRFCenter);
}

// The limit, in degrees, applies to both feet's rotation about axis 0 only. The bound on the
// turning rate is fixed, so a larger limit does not make a swaying body pass.
bool WorldModel::IsStandingLevel(float limit) {
    return std::fabs(GetRobotPartRotation(RP_LFOOT, 0)) < limit &&
           std::fabs(GetRobotPartRotation(RP_RFOOT, 0)) < limit &&
           Vector2f(mGyroAngularVel.x(), mGyroAngularVel.y()).Length() < 0.5f;
}

Vector3f WorldModel::GetGyroInBodyFrame() {
    return mRobotPartMatrix[RP_BODY].InverseRotate(mGyroAngularVel);
}

// Compares with the stored mBallStopPos but does not update it, so the answer stays true until
// that field is set again.
bool WorldModel::HasBallStopPosMoved() {
    return (GetBallStopPos() - mBallStopPos).Length() > 3;
}

bool WorldModel::IsBallStopInField() {
    const Vector2f s = GetBallStopPos();
    return std::fabs(s.x()) < mFieldLength / 2 + 1 && std::fabs(s.y()) < mFieldWidth / 2 + 1;
}

Vector2f WorldModel::GetFeetCenterOffset() {
    return mFeetCenter - GetMyPos();
}

void WorldModel::SetGaitParams(float p0, float p1, float p2, float p3) {
    mGaitParams[0] = p0;
    mGaitParams[1] = p1;
    mGaitParams[2] = p2;
    mGaitParams[3] = p3;
}

void WorldModel::ResetBallHistory(const Vector3f& p) {
    // With a single entry left, GetBallPos(1) returns its far-off marker, and PredictBallRoll then
    // finds too large a step and produces no path.
    mBallHistory.assign(1, p);
    mBallPath.clear();
}

void WorldModel::PredictBallRoll() {
    mBallPath.clear();
    const Vector3f p0 = GetBallPos(0);
    // One cycle back; the older stored position is read by the original and not used.
    const Vector3f q = GetBallPos(1);
    const Vector3f d = p0 - q;
    const float len = d.Length();
    // A smaller step is treated as a ball at rest and a larger one as a jump in the measurement.
    // The negated form also rejects a NaN length; in each case the path stays empty.
    if (!(len > 0.019f && len < 0.4f)) return;
    float v[2] = {d.x() / 0.2f, d.y() / 0.2f};
    float g[2] = {v[0] / 0.2f, v[1] / 0.2f};
    Vector3f p = p0;
    for (int step = 0; step < 2; ++step) {
        // The point is stored before it is advanced, so the path holds the current position and
        // one predicted position. Only x and y move; the height stays that of the ball now.
        mBallPath.push_back(p);
        for (int k = 0; k < 2; ++k) {
            p[k] = static_cast<float>(
                p[k] + (static_cast<double>(v[k]) * 0.2 + static_cast<double>(g[k]) * 0.5 * 0.04));
            v[k] = v[k] * 0.979f;
            g[k] = static_cast<float>(v[k] * -0.021000028 / 0.2);
        }
    }
}

void WorldModel::ComputeBreakGoalPoint() {
    const Vector2f stop = GetBallStopPos();
    const bool nearOwnGoal = std::fabs(stop.y()) <= 0.45f && ToTeamFrame(stop).x() <= -2;
    mBreakGoalPoint = Vector3f(0, 0, -1);
    if (nearOwnGoal) mBreakGoalPoint = Vector3f(0, stop.y(), -1);
    // Needs the path of PredictBallRoll. Without one, the fallback set above stands, where z = -1
    // marks a point that is not a predicted ball position.
    if (mBallPath.empty()) return;

    const double edge = -mFieldLength / 2.0 + 0.3;
    float xMin, xMax;
    if (mTeamIndex == TI_RIGHT) {
        // The right team's own goal is at positive x, and the path is in field coordinates, so the
        // box is mirrored here. With a length of 30 and a depth of 0.6 it spans 14.7 to 15.3, or
        // -15.3 to -14.7 for the left team.
        xMin = mFieldLength / 2 - 0.3f;
        xMax = mFieldLength / 2 - 0.3f + mGoalDepth;
    } else {
        xMin = static_cast<float>(edge - mGoalDepth);
        xMax = static_cast<float>(edge);
    }
    Vector3f result = nearOwnGoal ? mBallPath.back() : Vector3f(0, 0, -1);
    // The first path point inside the goal box wins. Failing that, the result is the end of the
    // path when the ball will stop near our goal, else the marker.
    for (const Vector3f& p : mBallPath) {
        if (p.x() >= xMin && p.x() <= xMax && std::fabs(p.y()) <= mGoalWidth / 2 &&
            p.z() <= mGoalHeight) {
            result = p;
            break;
        }
    }
    mBreakGoalPoint = result;
}

float WorldModel::getRobotPartMatrix(int part, int row, int column) {
    // Parts count from 1, rows and columns from 0. Both failures return -1000, which callers have
    // to check for before using the element.
    if (row < 0 || row > 3 || column < 0 || column > 3 || part < 1 || part > RP_COUNT) {
        GetLog()->Error() << "(WorldModel) getRobotPartMatrix error!\n";
        return -1000;
    }
    const auto it = mRobotPartMatrix.find(part);
    if (it == mRobotPartMatrix.end()) {
        GetLog()->Error() << "(WorldModel) unknown robot part!" << std::endl;
        return -1000;
    }
    return it->second.El(row, column);
}
