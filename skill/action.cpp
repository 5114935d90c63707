/*
 * Turns joint targets in degrees into the velocity text for the robot's 22 joint effectors, and
 * gives the skills a shared head controller and leg kinematics calls. A cycle runs
 * ReadJointAngles, then the skill's Execute, then GetCommand: the first fills mJointAngle and
 * zeroes mJointVel, the second sets velocities, the third writes them out. OnLink must come before
 * all three, because the partner pointers are used without a check. With mMirror set, the leg
 * entries are swapped on the way in and again on the way out, so a skill written for one side
 * drives the other.
 */
#include "skill/action.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "agent/agentdirectory.h"
#include "agent/oppmodel.h"
#include "agent/worldmodel.h"
#include "agent/worldmodelids.h"
#include "utils/kinematics.h"

namespace {

// A bound that keeps 1000 v inside the int range of the effector conversion; the velocity
// laws cap their results at 100.
constexpr float kMaxEffectorVel = 100.0f;

// A partner the skill cannot work without stops the program, in every build type.
void RequirePartner(bool bound, const char* member, const char* function) {
    if (!bound) {
        std::fprintf(stderr, "skill/action: %s: Assertion `%s' failed.\n", function, member);
        std::abort();
    }
}

// Effector names by TJointId, in the order of the command text: legs, arms, head.
struct Effector {
    const char* name;
    int joint;
};
// Odd leg ids are left and even ones right, which SwapLegs relies on. The table needs exactly
// kJointCount entries: one left out would have a null name, and GetCommand would read through it.
constexpr Effector kEffectors[kJointCount] = {
    {"(lle1 ", 11}, {"(rle1 ", 12}, {"(lle2 ", 13}, {"(rle2 ", 14}, {"(lle3 ", 15}, {"(rle3 ", 16},
    {"(lle4 ", 17}, {"(rle4 ", 18}, {"(lle5 ", 19}, {"(rle5 ", 20}, {"(lle6 ", 21}, {"(rle6 ", 22},
    {"(lae1 ", 3},  {"(rae1 ", 4},  {"(lae2 ", 5},  {"(rae2 ", 6},  {"(lae3 ", 7},  {"(rae3 ", 8},
    {"(lae4 ", 9},  {"(rae4 ", 10}, {"(he2 ", 1},   {"(he1 ", 2}};

// A velocity in thousandths, cut toward zero; a non-finite value counts as 0 and a huge one is
// clamped, so the integer conversion stays defined.
int CutToMillis(float v) {
    // This test precedes the clamp because clamping a NaN leaves it NaN, and converting that to
    // int is undefined.
    if (!std::isfinite(v)) {
        v = 0.0f;
    }
    v = std::clamp(v, -kMaxEffectorVel, kMaxEffectorVel);
    // 0.0129 becomes 12.9 and is cut to 12; a value smaller than 0.001 in size ends as 0 and loses
    // its sign.
    const float scaled = 1000.0f * v;
    return static_cast<int>(scaled);
}

// Writes millis / 1000 as a stream's default formatting writes the float millis / 1000.0f:
// within the clamp that is the exact decimal without trailing zeros, so it is written from the
// integer directly. negative is the sign of a zero value.
char* AppendMillis(char* out, int millis, bool negative) {
    if (millis < 0 || (millis == 0 && negative)) {
        *out++ = '-';
    }
    const unsigned magnitude = static_cast<unsigned>(millis < 0 ? -millis : millis);
    const unsigned whole = magnitude / 1000;
    unsigned fraction = magnitude % 1000;
    char digits[10];
    int count = 0;
    unsigned rest = whole;
    // The digits come out lowest first, so they are buffered and copied backwards; testing at the
    // end gives a whole part of 0 its one digit.
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    if (fraction != 0) {
        *out++ = '.';
        int places = 3;
        // Ends because fraction is not zero here. For -1250 the whole part is 1 and 250 shrinks to
        // 25 with two places, giving "-1.25".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        unsigned scale = 1;
        for (int place = 1; place < places; ++place) {
            scale *= 10;
        }
        // Starting at the highest place keeps leading zeros: a fraction of 5 has three places, so
        // scale starts at 100 and the digits are 005.
        for (; scale != 0; scale /= 10) {
            *out++ = static_cast<char>('0' + (fraction / scale) % 10);
        }
    }
    return out;
}

// Exchanges each left leg joint with its right neighbour and leaves the signs alone. A second call
// undoes the first.
void SwapLegs(float* values) {
    for (int left = JID_LLEG_1; left <= JID_LLEG_6; left += 2) {
        std::swap(values[left], values[left + 1]);
    }
}

// The laws cap only the upper side; a value that is not a number (from an angle that is not)
// has no direction and gives 0 rather than the cap.
float CapVelocity(float v) {
    // Comparisons with NaN are false, so without this test the last line would return 100.
    if (std::isnan(v)) {
        return 0.0f;
    }
    return (v <= 100.0f) ? v : 100.0f;
}

float Sign(float v) {
    return (v > 0.0f) ? 1.0f : ((v < 0.0f) ? -1.0f : 0.0f);
}

}  // namespace

// The y result has the opposite sign to a plain rotation: angle 0 maps (1, 2) to (1, -2), and 90
// degrees maps (1, 0) to (0, 1). Applying the same angle twice gives back the input.
salt::Vector2f RotateByAngle(const salt::Vector2f& in, float angleDeg) {
    const float rad = static_cast<float>(angleDeg * kPi / 180.0);
    const float s = std::sin(rad);
    const float c = std::cos(rad);
    return salt::Vector2f(in.x() * c + in.y() * s, in.x() * s - in.y() * c);
}

// Exactly -10 and 10 still count as upright, and so does NaN, since both comparisons fail.
int ClassifyFall(float angleDeg) {
    if (angleDeg < -10.0f) {
        return 1;
    }
    if (angleDeg > 10.0f) {
        return 2;
    }
    return 0;
}

Action::Action()
    : mStopRequest(false),
      mReadTime(0.0f),
      mMirror(false),
      mFinished(false),
      mSampleTenth(-1),
      mScanLastVel(0.0f),
      mObjectKnown(true),
      mScanTurns(0) {
    std::fill(std::begin(mJointAngle), std::end(mJointAngle), 0.0f);
    std::fill(std::begin(mJointVel), std::end(mJointVel), 0.0f);
    std::fill(std::begin(mLeftLegAngles), std::end(mLeftLegAngles), 0.0f);
    std::fill(std::begin(mRightLegAngles), std::end(mRightLegAngles), 0.0f);
    std::fill(std::begin(mLeftFootAngles), std::end(mLeftFootAngles), 0.0f);
    std::fill(std::begin(mRightFootAngles), std::end(mRightFootAngles), 0.0f);
    // one spare slot: a sample is inserted before the oldest is dropped
    mLandmarkHistory.reserve(11);
}

Action::~Action() = default;

void Action::OnLink() {
    const std::string agentDir = DecisionAgentDirectory(*this);
    mWM = FindPartner<WorldModel>(agentDir + "worldmodel");
    mOppModel = FindPartner<OppModel>(agentDir + "oppmodel");
    RequirePartner(mOppModel.get() != nullptr, "mOppModel", __PRETTY_FUNCTION__);
    RequirePartner(mWM.get() != nullptr, "mWM", __PRETTY_FUNCTION__);
    mIK = FindPartner<Kinematics>(agentDir + "kinematics");
    RequirePartner(mIK.get() != nullptr, "mIK", __PRETTY_FUNCTION__);
}

void Action::OnUnlink() {
    mWM.reset();
}

// Has to run before Execute: a joint that the skill does not drive then keeps velocity 0, not last
// cycle's value.
void Action::ReadJointAngles() {
    mReadTime = mWM->mSimTime;
    for (int id = 1; id <= kJointCount; ++id) {
        mJointAngle[id] = mWM->GetHJointAngle(id);
        mJointVel[id] = 0.0f;
    }
    if (mMirror) {
        SwapLegs(mJointAngle);
    }
}

// Call it once per ReadJointAngles. When mirrored it swaps mJointVel in place, so a second call
// would swap the legs back and send the velocities to the wrong side.
std::string Action::GetCommand() {
    if (mMirror) {
        SwapLegs(mJointVel);
    }
    // 22 effectors of at most 6 + 8 + 1 characters each
    char text[512];
    char* end = text;
    for (const Effector& effector : kEffectors) {
        for (const char* c = effector.name; *c != '\0'; ++c) {
            *end++ = *c;
        }
        // The yaw is negated after the cut, so a resting yaw is written "-0" while the other
        // joints at rest are written "0".
        const int millis = CutToMillis(mJointVel[effector.joint]);
        // the head yaw is written negated
        end = (effector.joint == JID_HEAD_1) ? AppendMillis(end, -millis, true)
                                             : AppendMillis(end, millis, false);
        *end++ = ')';
    }
    return std::string(text, end);
}

// Answers in the skill's view: while mMirror is set, the id of a left leg joint gives the angle of
// the right one.
float Action::GetJointAngle(int id) {
    if (id < 1 || id > kJointCount) {
        return -1000.0f;
    }
    return mJointAngle[id];
}

bool Action::IsFinished() {
    return mFinished;
}

void Action::UpdateParam(const boost::any& /*param*/) {}

// The velocity is proportional to the remaining error, so a joint slows as it nears its target;
// beyond maxVel degrees of error it runs at a constant rate. With maxVel 100, an error of 90 gives
// 15.7; with maxVel 10 the same error gives 1.75. A maxVel of 0 stops the joint.
float Action::CalculateVel(float current, float target, float maxVel) {
    if (maxVel < 0.0f) {
        std::cerr << "(CalculateVel) maxVel < 0 " << std::endl;
        return 0.0f;
    }
    // Wrapping takes the shorter way round: from 170 to -170 the error is +20, not -340.
    float d = WrapAngle180(target - current);
    if (std::fabs(d) > maxVel) {
        d = maxVel * Sign(d);
    }
    const float v = 10.0f * static_cast<float>(d * kPi / 180.0);
    return CapVelocity(v);
}

// The id must lie in 1..22, as nothing checks it here. A later call for the same joint in one
// cycle replaces the earlier velocity.
void Action::MoveJoint(int id, float target, float maxVel) {
    mJointVel[id] = CalculateVel(mJointAngle[id], target, maxVel);
}

void Action::MoveJoints(std::initializer_list<JointTarget> pose) {
    for (const JointTarget& entry : pose) {
        MoveJoint(entry.id, entry.target, entry.maxVel);
    }
}

// Here maxVel is only tested for being negative; it does not limit the error as it does in
// CalculateVel.
float Action::CalculateVelHistory(int id, float current, float target, float maxVel, float g,
                                  float h) {
    if (maxVel < 0.0f) {
        std::cerr << "(CalculateVel) maxVel < 0 " << std::endl;
        return 0.0f;
    }
    const float e0 = WrapAngle180(target - current);
    const float e1 = WrapAngle180(target - mWM->GetPastJointAngle(id, 1));
    const float e2 = WrapAngle180(target - mWM->GetPastJointAngle(id, 2));
    const float e3 = WrapAngle180(target - mWM->GetPastJointAngle(id, 3));
    const float e4 = WrapAngle180(target - mWM->GetPastJointAngle(id, 4));
    const float all = e0 + e1 + e2 + e3 + e4;
    const float past = e1 + e2 + e3 + e4;
    // This equals g * e0 + (g + h) * past. With g and h nearly cancelling, the present error
    // dominates and the four past ones add a slight pull against a lasting offset.
    const float v = static_cast<float>((g * all + h * past) * kPi / 180.0);
    return CapVelocity(v);
}

float Action::CalculateVelWalk(int id, float current, float target, float maxVel) {
    return CalculateVelHistory(id, current, target, maxVel, 11.551185f, -11.55f);
}

void Action::MoveJointWalk(int id, float target, float maxVel) {
    mJointVel[id] = CalculateVelWalk(id, mJointAngle[id], target, maxVel);
}

// Stiffer than the walk law: the same steady error of 10 degrees gives about 2.62.
float Action::CalculateVelKick(int id, float current, float target, float maxVel) {
    return CalculateVelHistory(id, current, target, maxVel, 15.001667f, -15.0f);
}

void Action::MoveJointKick(int id, float target, float maxVel) {
    mJointVel[id] = CalculateVelKick(id, mJointAngle[id], target, maxVel);
}

// The pitch limits are k times the target angles, so from straight legs with k below 1 the hip,
// knee and ankle start at speeds in proportion to their travel. A negative k makes CalculateVel
// log an error and return 0.
void Action::MoveToStance(float k) {
    for (int side = 0; side < 2; ++side) {
        MoveJoint(JID_LLEG_1 + side, 0.0f, 10.0f);
        MoveJoint(JID_LLEG_2 + side, 0.0f, 10.0f);
        MoveJoint(JID_LLEG_3 + side, 39.5973f, k * 39.5973f);
        MoveJoint(JID_LLEG_4 + side, -65.2445f, k * 65.2445f);
        MoveJoint(JID_LLEG_5 + side, 35.6472f, k * 35.6472f);
        MoveJoint(JID_LLEG_6 + side, 0.0f, 10.0f);
    }
}

// Chooses between holding the head, sweeping and tracking. It writes only the two head joints, so
// a skill can combine it with moves of arms and legs, and it needs the time stored by
// ReadJointAngles.
void Action::MoveHead(bool forceSearch, int objectId) {
    const SeenObject& object = mWM->mSeenObjects[objectId];
    const float theta = static_cast<float>(WrapAngle180(object.mTheta));
    const float phi = static_cast<float>(WrapAngle180(object.mPhi));

    const bool seen = (mWM->mSeen[objectId] == 1);
    if (seen) {
        mObjectKnown = true;
        mScanTurns = 0;
    }

    int landmarks = 0;
    for (int id = OI_FLAG_1_L; id <= OI_GOAL_2_R; ++id) {
        if (mWM->mSeen[id] != 0) {
            ++landmarks;
        }
    }

    // the tenth-of-a-second digit of the time, kept defined for any time the server sends
    const float tenths = std::trunc(10.0f * mReadTime);
    const int tenth = std::isfinite(tenths) ? static_cast<int>(std::fmod(tenths, 10.0f)) : 0;
    // At most one sample is taken per tenth of a second, however often this runs: time 12.34 gives
    // digit 3, and the next sample waits until the digit changes.
    if (tenth != mSampleTenth) {
        // Zero or one landmark is stored as 0, and four or more as 3.
        mLandmarkHistory.insert(mLandmarkHistory.begin(), std::clamp(landmarks - 1, 0, 3));
        if (mLandmarkHistory.size() > 10) {
            mLandmarkHistory.pop_back();
        }
        mSampleTenth = tenth;
    }

    // One useful sample among the last ten is enough to avoid the search. The first sample alone
    // can start it, as the history then holds nothing else.
    const bool lost = forceSearch || (!mLandmarkHistory.empty() &&
                                      std::all_of(mLandmarkHistory.begin(), mLandmarkHistory.end(),
                                                  [](int n) { return n == 0; }));
    if (lost) {
        // With three or more landmarks in view the head is held still: a limit of 0 turns into
        // velocity 0.
        if (landmarks > 2) {
            MoveJoint(JID_HEAD_1, 0.0f, 0.0f);
            MoveJoint(JID_HEAD_2, 0.0f, 0.0f);
            return;
        }
        SweepHead(seen);
        return;
    }
    if (seen) {
        TrackHead(theta, phi);
    } else {
        SweepHead(seen);
    }
}

void Action::SweepHead(bool seen) {
    MoveJoint(JID_HEAD_2, -24.0f, 100.0f);
    const float yaw = mJointAngle[JID_HEAD_1];
    const bool inBand = (yaw >= -119.0f && yaw <= 119.0f);
    const float target = (yaw < -119.0f || (inBand && mScanLastVel > 0.0f)) ? 120.0f : -120.0f;
    MoveJoint(JID_HEAD_1, target, 100.0f);
    const float v = mJointVel[JID_HEAD_1];
    // Must compare before mScanLastVel is overwritten below. A change of sign counts as a turn
    // only while the object is unseen; the second one clears mObjectKnown until MoveHead sees the
    // object again.
    if (!seen && mScanLastVel * v < 0.0f) {
        ++mScanTurns;
    }
    if (mScanTurns > 1) {
        mObjectKnown = false;
    }
    mScanLastVel = v;
}

// Takes the object's angles relative to the head, so errors are formed against 0 instead of
// against the joint angles. Within one degree sideways both joints stop, even if phi is still
// outside its band.
void Action::TrackHead(float theta, float phi) {
    if (theta >= -1.0f && theta <= 1.0f) {
        mJointVel[JID_HEAD_1] = CalculateVel(0.0f, 0.0f, 100.0f);
        mJointVel[JID_HEAD_2] = CalculateVel(0.0f, 0.0f, 100.0f);
        return;
    }
    const bool outsideBand = (phi < -11.0f || phi > -10.0f);
    if (outsideBand && mJointAngle[JID_HEAD_2] > -24.0f) {
        mJointVel[JID_HEAD_2] = CalculateVel(0.0f, phi, 100.0f);
    } else {
        mJointVel[JID_HEAD_2] = 0.0f;
    }
    // Theta is passed as the current angle, which flips the sign: theta 20 gives about -3.49, and
    // GetCommand's negation of the yaw makes it positive again.
    mJointVel[JID_HEAD_1] = CalculateVel(theta, 0.0f, 100.0f);
}

// Uses the present joint angles, converted to radians, as the solver's input. They come from the
// skill's view, so with mMirror set they are already swapped.
bool Action::SolveLegIK(const salt::Matrix& hip, const salt::Matrix& foot, bool left) {
    float* angles = left ? mLeftLegAngles : mRightLegAngles;
    const int first = left ? JID_LLEG_1 : JID_RLEG_1;
    for (int i = 0; i < 6; ++i) {
        // The step of 2 stays on one leg, since left and right ids alternate.
        angles[i] = static_cast<float>(mJointAngle[first + 2 * i] * kPi / 180.0);
    }
    return mIK->SolveLeg(hip, foot, angles, left);
}

// The gyro rates are converted from degrees to radians before the call; the solution goes to the
// foot array of the chosen side.
bool Action::SolveFootIK(const salt::Vector3f& footVel, const salt::Vector3f& footAngVel,
                         bool left) {
    const salt::Vector3f bodyVel = mWM->GetBodyVel();
    const salt::Vector3f& gyro = mWM->mGyroAngularVel;
    const salt::Vector3f bodyAngVel(static_cast<float>(gyro.x() * kPi / 180.0),
                                    static_cast<float>(gyro.y() * kPi / 180.0),
                                    static_cast<float>(gyro.z() * kPi / 180.0));
    float* velocities = left ? mLeftFootAngles : mRightFootAngles;
    return mIK->SolveFoot(bodyVel, bodyAngVel, footVel, footAngVel, velocities, left);
}

// The yaw is shifted by 90 degrees and wrapped: a yaw of 100 becomes 190, then -170.
salt::Vector2f Action::RotateByBodyYaw(const salt::Vector2f& in) {
    const float angle = WrapAngle180(mWM->GetRobotPartRotation(RP_BODY, 2) + 90.0f);
    return RotateByAngle(in, angle);
}

// A wrong argument count or type gives the same -1000 as an id out of range, so a script cannot
// tell them apart.
FUNCTION(Action, getCurrentJointAngle) {
    int id = 0;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), id)) {
        return -1000.0f;
    }
    return obj->GetJointAngle(id);
}

void CLASS(Action)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(Action, getCurrentJointAngle);
}
