// World model state, set-up and the per-cycle update.
#include "agent/worldmodel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "agent/worldmodelrandom.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

// Prints in the style of a failed assert, then aborts. Being plain code, it still runs when NDEBUG
// is defined, which would strip a real assert.
void WorldModel::RequirePartner(bool bound, const char* function, const char* member) {
    if (bound) return;
    std::fprintf(stderr, "agent/worldmodel: %s: Assertion `%s' failed.\n", function, member);
    std::abort();
}

// Keys are uniform numbers and start at 1, so a lookup for 1 to 11 finds role 0 before the first
// message has come in.
HearInfo::HearInfo() {
    for (int unum = 1; unum <= 11; ++unum) mRoles[unum] = 0;
}

WorldModel::WorldModel() {
    for (float& f : mFeetForceHistory) f = 1.2f;
    mMyPose.Identity();

    // Layout as RunParticleFilter reads it: 0-2 receive the x, y and angle step, 3 is the constant
    // input 1, 4-7 receive the scaled gait parameters, 8-22 hold three rows of five weights, 23-26
    // are the offsets and 27-30 the divisors of that scaling. The divisors must stay non-zero.
    static const float kOdometryModel[31] = {
        0,        0,       0,        1.0f,    0,        0,        0,        0,
        0.0173f,  0.0088f, -0.0072f, 0.0102f, -0.0009f, -0.0007f, -0.0049f, 0.0147f,
        -0.0006f, 0.0013f, -0.0002f, 0.0083f, 0.005f,   -0.0024f, -0.0052f, 0.0444f,
        -0.0015f, 0.0606f, 0.1897f,  0.0668f, 0.0706f,  1.0734f,  0.0306f};
    for (int i = 0; i < 31; ++i) mOdometryModel[i] = kOdometryModel[i];

    // Seeding has to come before the loop, because DrawUniformParticle takes its numbers from
    // rand().
    srand(static_cast<unsigned>(time(nullptr)));
    for (int i = 0; i < kParticleCount; ++i) {
        mParticles[i] = DrawUniformParticle();
        mParticleWeights[i] = 1.0;
    }

    mBallHistory.reserve(11);
    mLocalBallHistory.reserve(7);
    mJointHistory.reserve(11);
    mPlayerFilterX.reserve(22);
    mPlayerFilterY.reserve(22);
    mPlayers.reserve(22);
    // The two filter vectors and mPlayers share one index, so they must keep the same length: 0-10
    // teammates, 11-21 opponents.
    for (int i = 0; i < 22; ++i) {
        mPlayerFilterX.emplace_back();
        mPlayerFilterY.emplace_back();
        mPlayers.emplace_back();
    }
}

WorldModel::~WorldModel() = default;

void WorldModel::OnLink() {
    // The cast gives null when the created object is not a BaseParser; the check below then stops
    // the program before a message could need the parser.
    mParser = boost::dynamic_pointer_cast<oxygen::BaseParser>(GetCore()->New("SexpParser"));
    RequirePartner(mParser != nullptr, "virtual void WorldModel::OnLink()", "mParser");

    SetupJointIdMap();
    SetupObjectIdMap();
    // Angle 0 turns the rest pose into an identity matrix for parts 1 to 23.
    SetupRobotPartMatrix(0);
    SetupPlayModeMap();
}

void WorldModel::InitFieldInfo() {
    boost::shared_ptr<zeitgeist::ScriptServer> script = GetScript();
    script->GetVariable("Soccer.FieldLength", mFieldLength);
    script->GetVariable("Soccer.FieldWidth", mFieldWidth);
    script->GetVariable("Soccer.GoalWidth", mGoalWidth);
    script->GetVariable("Soccer.GoalDepth", mGoalDepth);
    script->GetVariable("Soccer.GoalHeight", mGoalHeight);
    script->GetVariable("Soccer.PenaltyLength", mPenaltyLength);
    script->GetVariable("Soccer.PenaltyWidth", mPenaltyWidth);
    // Has to come last, since the landmark positions are computed from the lengths read above.
    SetupLandmarks();
}

// The origin is the field centre and the array order must match TObjectId: four flags on the
// ground, then four goal posts at goal height. A 30 by 20 field puts id 0 at (-15, 10, 0).
void WorldModel::SetupLandmarks() {
    const float l = mFieldLength / 2, w = mFieldWidth / 2, gw = mGoalWidth / 2, gh = mGoalHeight;
    const Vector3f landmarks[8] = {Vector3f(-l, w, 0),    Vector3f(l, w, 0),    Vector3f(-l, -w, 0),
                                   Vector3f(l, -w, 0),    Vector3f(-l, gw, gh), Vector3f(l, gw, gh),
                                   Vector3f(-l, -gw, gh), Vector3f(l, -gw, gh)};
    mSeenObjects.clear();
    for (int id = 0; id < 8; ++id) mSeenObjects[id].mGlobalPos = landmarks[id];
    // Indexing alone creates the default record. The loop covers ids 9 to 108; the ball and the
    // ids from 109 on are added by UpdateUnseenObjects if they are still absent.
    for (int id = OI_TEAMMATE_BASE; id < OI_OPPONENT_BASE + 45; ++id) mSeenObjects[id];
}

void WorldModel::Update(const std::string& message) {
    // Kept before the parse overwrites mSimTime, for the step check at the end.
    mLastSimTime = mSimTime;
    mHeardSender = 0;
    mVisionUpdated = false;
    mGyroFresh = false;
    mBallHeard = false;

    mBallStopPos = GetBallStopPos();

    const int cycle = static_cast<int>(mCycle);
    // The remainder takes the sign of the cycle, and mCycle starts at -1: the first update gets
    // -1, shifted to slot 19. Cycle 45 goes to slot 5.
    int slot = cycle % 20;
    if (slot < 0) slot += 20;
    mBodyPosHistory[slot].mPos = GetRobotPartPos(RP_BODY);
    mBodyPosHistory[slot].mCycle = cycle;

    // Cleared before the parse, so a foot without a force reading in this message counts as having
    // no contact in UpdateFeetCenter.
    mLFForce.Zero();
    mRFForce.Zero();
    mLFCenter.Zero();
    mRFCenter.Zero();

    ParsePerception(message);

    // Once full, the oldest record moves to the front and takes the new angles into its own
    // nodes, so the history costs no allocation per cycle.
    if (mJointHistory.size() < 10) {
        mJointHistory.insert(mJointHistory.begin(), mJointAngles);
    } else {
        std::rotate(mJointHistory.begin(), mJointHistory.end() - 1, mJointHistory.end());
        mJointHistory.front() = mJointAngles;
    }

    // The stored rates are already in field axes when no new gyro reading came in; turning
    // them again would spin them a little further every cycle.
    if (mGyroFresh) mGyroAngularVel = GetRobotPartTransform(RP_BODY).Rotate(mGyroAngularVel);

    // The order matters: RunParticleFilter weighs particles by the length of the landmarks'
    // mLocalPos, which this call refreshes from the new polar values. It may also integrate the
    // gyro rates, which it takes to be in field axes, so the turn above must come first.
    UpdateLocalPositions();
    RunParticleFilter();
    UpdateUnseenObjects();
    UpdatePlayers();
    UpdateBall();
    UpdateFeetCenter();

    // Advanced after the steps, so they still see the number under which the body position was
    // stored.
    ++mCycle;

    // A step outside 0.02 s plus or minus 0.001 is only logged; the state is kept. Going from 1.02
    // to 1.06 would be reported.
    const float step = mSimTime - mLastSimTime;
    if (std::fabs(static_cast<double>(step) - 0.02) > 0.001) {
        GetLog()->Error() << "(Time Jump) " << mLastSimTime << " " << mSimTime << std::endl;
    }
}

void WorldModel::UpdateUnseenObjects() {
    int seenLandmarks = 0;
    for (int id = 0; id < 8; ++id) seenLandmarks += (mSeen[id] != 0);

    const float a = static_cast<float>(mWalkOffset.z() * 0.0174532);
    const float ca = std::cos(a), sa = std::sin(a);

    // One ordered pass finds (or creates) every record, instead of a map search per object.
    SeenObject* objects[OI_COUNT];
    auto it = mSeenObjects.lower_bound(0);
    for (int k = 0; k < OI_COUNT; ++k, ++it) {
        // The iterator stands at the first key not below k, so a mismatch means k is absent.
        // Inserting into a std::map does not move its elements, so the pointers collected so far
        // stay valid.
        if (it == mSeenObjects.end() || it->first != k)
            it = mSeenObjects.emplace_hint(it, k, SeenObject());
        objects[k] = &it->second;
    }

    for (int k = 0; k < OI_COUNT; ++k) {
        if (mSeen[k]) continue;
        SeenObject& obj = *objects[k];
        if (k <= OI_BALL) {
            // With two landmarks in view the stored field position is converted back. With fewer,
            // the old local position is shifted by the walk offset and then rotated: offset (1, 0,
            // 90 degrees) takes (3, 0) to (2, 0) and on to about (0, 2). Without a new offset it
            // stays as it was.
            if (seenLandmarks >= 2) {
                obj.mLocalPos = GlobalToLocal3(obj.mGlobalPos);
            } else if (mWalkOffsetChanged) {
                const float x = obj.mLocalPos.x() - mWalkOffset.x();
                const float y = obj.mLocalPos.y() - mWalkOffset.y();
                obj.mLocalPos.x() = x * ca - y * sa;
                obj.mLocalPos.y() = x * sa + y * ca;
            }
            continue;
        }
        // Integer division rounds down to the player's head id: 72 gives 64 + 8 / 5 * 5 = 69.
        const int base = k < OI_OPPONENT_BASE
                             ? OI_TEAMMATE_BASE + (k - OI_TEAMMATE_BASE) / PP_COUNT * PP_COUNT
                             : OI_OPPONENT_BASE + (k - OI_OPPONENT_BASE) / PP_COUNT * PP_COUNT;
        bool copied = false;
        // The first seen part in id order stands in for the unseen one, and its whole record is
        // copied, polar values included.
        for (int part = base; part < base + PP_COUNT; ++part) {
            if (mSeen[part]) {
                obj = *objects[part];
                copied = true;
                break;
            }
        }
        if (!copied) {
            // With no part in view, the player's parts all collapse onto the head's last field
            // position.
            obj.mGlobalPos = objects[base]->mGlobalPos;
            obj.mLocalPos = GlobalToLocal3(obj.mGlobalPos);
        }
    }
}

void WorldModel::UpdateFeetCenter() {
    mFeetCenter = Vector2f(-1000, -1000);
    const Vector3f l = GetLFCenterWorld();
    const Vector3f r = GetRFCenterWorld();
    // Contact is judged by the length of the whole force vector, while the weighting below uses
    // its vertical part alone.
    const bool left = mLFForce.Length() > 0.001f;
    const bool right = mRFForce.Length() > 0.001f;
    if (left && right) {
        const float sum = mLFForce.z() + mRFForce.z();
        // Forces that cancel vertically leave no weighted centre.
        if (sum != 0) {
            // The centre lies nearer the foot that carries more: x 0 under 30 N and x 0.1 under 10
            // N give 1 / 40 = 0.025.
            mFeetCenter = Vector2f((l.x() * mLFForce.z() + r.x() * mRFForce.z()) / sum,
                                   (l.y() * mLFForce.z() + r.y() * mRFForce.z()) / sum);
        }
    } else if (left) {
        mFeetCenter = Vector2f(l.x(), l.y());
    } else if (right) {
        mFeetCenter = Vector2f(r.x(), r.y());
    }
}
