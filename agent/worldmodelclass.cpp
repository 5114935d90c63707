// Script interface of the world model: 18 float getters, -1000 for a bad argument list.
#include "agent/worldmodel.h"

using salt::Vector3f;
using zeitgeist::GCValue;
using zeitgeist::ParameterList;

namespace {

const float kNoValue = -1000;

// Reads exactly count integer arguments into out; false for any other argument list.
template <size_t Count>
bool ReadInts(const ParameterList& in, int (&out)[Count]) {
    // Count is deduced from the caller's array, so the size check and the loop cannot disagree.
    if (in.GetSize() != Count) return false;
    auto it = in.begin();
    for (int& v : out) {
        // A failure here leaves the rest of out unset, so callers must return without reading it.
        if (!in.AdvanceValue(it, v)) return false;
    }
    return true;
}

// Component i of v, or the marker when i is no component index.
GCValue Component(const Vector3f& v, int i) {
    if (i < 0 || i > 2) return GCValue(kNoValue);
    return GCValue(v[i]);
}

// One integer argument selecting a component of v.
GCValue ComponentArg(const ParameterList& in, const Vector3f& v) {
    // With mBallVel as v, argument 1 returns the y velocity, and 3 returns the marker.
    int args[1];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    return Component(v, args[0]);
}

}  // namespace

// Does not look at its argument list, so surplus arguments are ignored instead of giving the
// marker.
FUNCTION(WorldModel, getSimTime) {
    return GCValue(obj->mSimTime);
}

FUNCTION(WorldModel, getMatchTime) {
    return GCValue(obj->mGameTime);
}

FUNCTION(WorldModel, getHJointAngle) {
    int args[1];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    return GCValue(obj->GetHJointAngle(args[0]));
}

FUNCTION(WorldModel, getRobotPartPos) {
    int args[2];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    // Tested before the part is looked up, so a bad component index returns without calling
    // GetRobotPartPos.
    if (args[1] < 0 || args[1] > 2) return GCValue(kNoValue);
    return Component(obj->GetRobotPartPos(args[0]), args[1]);
}

// Arguments are part, row and column. Their ranges are left to the member function, which has its
// own -1000 answer for a bad request.
FUNCTION(WorldModel, getRobotPartMatrix) {
    int args[3];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    return GCValue(obj->getRobotPartMatrix(args[0], args[1], args[2]));
}

FUNCTION(WorldModel, getRobotPartRotation) {
    int args[2];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    return GCValue(obj->GetRobotPartRotation(args[0], args[1]));
}

// The component comes first here and the index for GetBallPos second, the reverse of
// getRobotPartPos.
FUNCTION(WorldModel, getBallPos) {
    int args[2];
    if (!ReadInts(in, args)) return GCValue(kNoValue);
    if (args[0] < 0 || args[0] > 2) return GCValue(kNoValue);
    return Component(obj->GetBallPos(args[1]), args[0]);
}

FUNCTION(WorldModel, getBallVel) {
    return ComponentArg(in, obj->mBallVel);
}

// Between updates these rates are in field axes, not in those of the body.
FUNCTION(WorldModel, getGyroAngularVel) {
    return ComponentArg(in, obj->mGyroAngularVel);
}

// A z of -1 means that there is no such point, which differs from the -1000 of a bad call.
FUNCTION(WorldModel, getBreakGoalPoint) {
    return ComponentArg(in, obj->mBreakGoalPoint);
}

FUNCTION(WorldModel, getMyPos) {
    int args[1];
    // The short-circuit keeps args[0] from being read when ReadInts failed. The position is
    // two-dimensional, so index 2 is refused as well.
    if (!ReadInts(in, args) || args[0] < 0 || args[0] > 1) return GCValue(kNoValue);
    return GCValue(obj->GetMyPos()[args[0]]);
}

// Despite the name, numbers 12 to 22 reach the opponents: 12 reads mPlayers[11], the first of
// them. The number is read as unsigned, so ReadInts does not fit.
FUNCTION(WorldModel, getTeammatePos) {
    if (in.GetSize() != 2) return GCValue(kNoValue);
    auto it = in.begin();
    unsigned int player = 0;
    int i = 0;
    if (!in.AdvanceValue(it, player) || !in.AdvanceValue(it, i)) return GCValue(kNoValue);
    if (player < 1 || player > 22) return GCValue(kNoValue);
    return Component(obj->mPlayers[player - 1].mPos, i);
}

// Zero in the components also means that the last message held no force for this foot.
FUNCTION(WorldModel, getLFForce) {
    return ComponentArg(in, obj->mLFForce);
}

FUNCTION(WorldModel, getRFForce) {
    return ComponentArg(in, obj->mRFForce);
}

// Given in the foot's own frame; getLFCenterWorld is the counterpart in world coordinates.
FUNCTION(WorldModel, getLFCenter) {
    return ComponentArg(in, obj->mLFCenter);
}

FUNCTION(WorldModel, getRFCenter) {
    return ComponentArg(in, obj->mRFCenter);
}

// The centre is computed before ComponentArg checks the arguments, so even a bad call does that
// work.
FUNCTION(WorldModel, getLFCenterWorld) {
    return ComponentArg(in, obj->GetLFCenterWorld());
}

FUNCTION(WorldModel, getRFCenterWorld) {
    return ComponentArg(in, obj->GetRFCenterWorld());
}

// A getter defined above becomes callable from scripts through its entry here, so a new one needs
// both, under the same name.
void CLASS(WorldModel)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(WorldModel, getSimTime);
    DEFINE_FUNCTION(WorldModel, getMatchTime);
    DEFINE_FUNCTION(WorldModel, getHJointAngle);
    DEFINE_FUNCTION(WorldModel, getRobotPartPos);
    DEFINE_FUNCTION(WorldModel, getRobotPartMatrix);
    DEFINE_FUNCTION(WorldModel, getRobotPartRotation);
    DEFINE_FUNCTION(WorldModel, getBallPos);
    DEFINE_FUNCTION(WorldModel, getBallVel);
    DEFINE_FUNCTION(WorldModel, getGyroAngularVel);
    DEFINE_FUNCTION(WorldModel, getBreakGoalPoint);
    DEFINE_FUNCTION(WorldModel, getMyPos);
    DEFINE_FUNCTION(WorldModel, getTeammatePos);
    DEFINE_FUNCTION(WorldModel, getLFForce);
    DEFINE_FUNCTION(WorldModel, getRFForce);
    DEFINE_FUNCTION(WorldModel, getLFCenter);
    DEFINE_FUNCTION(WorldModel, getRFCenter);
    DEFINE_FUNCTION(WorldModel, getLFCenterWorld);
    DEFINE_FUNCTION(WorldModel, getRFCenterWorld);
}
