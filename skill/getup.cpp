/*
 * Brings a fallen robot back to its stance through timed key frames. The first Execute after
 * SetParam picks a sequence from the body's roll; after that, each cycle lets AdvanceStage choose
 * the stage from the cycle counter and PlayStage set the joint targets. Both lying sequences stand
 * up on their own, while the upright one ends with a check of the load on the feet and may begin
 * again. Since joint velocities are cleared by ReadJointAngles each cycle, a pose that names few
 * joints leaves the others commanded to rest.
 */
#include "skill/getup.h"

#include <vector>

#include "agent/worldmodel.h"
#include "agent/worldmodelids.h"

GetUp::GetUp() : mStage(0), mPrevStage(0), mStageCycles(0), mClassified(false), mFallType(0) {}

// The parameter is ignored. mFallType need not be reset, because clearing mClassified makes the
// next Execute set it afresh.
void GetUp::SetParam(const boost::any& /*param*/) {
    mFinished = false;
    mStage = 0;
    mStageCycles = 0;
    mClassified = false;
}

void GetUp::Execute() {
    // a stage that has run too long restarts the upright sequence
    if (mStageCycles > 50) {
        mStage = 2;
        mFallType = 5;
        mStageCycles = 0;
    }
    // Done once per start, so that the roll changing while the robot rises cannot switch sequences
    // halfway.
    if (!mClassified) {
        mFallType = ClassifyFall(mWM->GetRobotPartRotation(RP_BODY, 0));
        mClassified = true;
    }
    mPrevStage = mStage;
    AdvanceStage();
    // Counted after AdvanceStage and before PlayStage, so a new stage plays its first cycle with
    // count 0. A length of 22 therefore means 24 cycles, counts 0 to 23, when the stage is entered
    // through AdvanceStage.
    mStageCycles = (mStage == mPrevStage) ? mStageCycles + 1 : 0;
    PlayStage();
}

// Moves on by at most one stage per call. Fall types 1 and 2 leave stage 0 in the first cycle,
// whereas type 0 spends that cycle in stage 0 and enters stage 2 in the next.
void GetUp::AdvanceStage() {
    // each stage of a sequence with the cycle count it must exceed before the next begins
    struct StageLength {
        int stage;
        int cycles;
    };
    static const std::vector<StageLength> kLying1 = {{8, 40}, {9, 15}, {10, 25}};
    static const std::vector<StageLength> kLying2 = {{11, 25}, {12, 15}, {13, 20}, {14, 25}};
    static const std::vector<StageLength> kUpright = {{2, 22}, {4, 38}, {5, 43}, {6, 4}, {7, 20}};

    const std::vector<StageLength>* sequence = nullptr;
    switch (mFallType) {
        case 1:
            sequence = &kLying1;
            break;
        case 2:
            sequence = &kLying2;
            break;
        case 5:
            sequence = &kUpright;
            break;
        default:
            // upright: one cycle with straight legs, then the upright sequence
            mStage = 0;
            // Type 5 is never returned by ClassifyFall; setting it here makes the next call pick
            // the upright sequence.
            mFallType = 5;
            mStageCycles = 0;
            return;
    }
    if (mStage == 0) {
        mStage = sequence->front().stage;
        mStageCycles = 0;
        return;
    }
    for (size_t i = 0; i < sequence->size(); ++i) {
        if ((*sequence)[i].stage != mStage || mStageCycles <= (*sequence)[i].cycles) {
            continue;
        }
        if (i + 1 < sequence->size()) {
            mStage = (*sequence)[i + 1].stage;
            mStageCycles = 0;
        } else {
            // The stage is kept, so further calls go on playing the last pose.
            mFinished = true;
        }
        return;
    }
}

// Relies on the twelve leg ids being consecutive; arms and head are left as they are.
void GetUp::LegsToZero() {
    for (int id = JID_LLEG_1; id <= JID_RLEG_6; ++id) {
        MoveJoint(id, 0.0f, 100.0f);
    }
}

// Serves stage 8 of the first lying sequence and stage 2 of the upright one. In stage 8 the arms
// go out to 95 degrees for counts 1 to 19 and are otherwise drawn in with the shoulders at -15; in
// stage 2 the shoulders go to -70.
void GetUp::ArmPose() {
    if (mFallType == 1 && mStageCycles >= 1 && mStageCycles <= 19) {
        MoveJoints({{3, 0, 100},
                    {4, 0, 100},
                    {5, 95, 100},
                    {6, -95, 100},
                    {7, 0, 100},
                    {8, 0, 100},
                    {9, -75, 100},
                    {10, 75, 100}});
        return;
    }
    const float shoulder = (mFallType == 1) ? -15.0f : -70.0f;
    MoveJoints({{3, shoulder, 100},
                {4, shoulder, 100},
                {5, 0, 100},
                {6, 0, 100},
                {7, 0, 100},
                {8, 0, 100},
                {9, 0, 100},
                {10, 0, 100}});
}

// The small limits make the legs move at a near constant rate until close to the target. With
// speed 1 the knee limit of 5.339 degrees gives a velocity of at most 0.93, and with speed 2 twice
// that.
void GetUp::StandIntoStance(float shoulder, float speed) {
    // the last stage of a sequence: the lying one stands up at twice the upright one's speed
    MoveJoints({{3, shoulder, 100},
                {4, shoulder, 100},
                {5, 0, 100},
                {6, 0, 100},
                {7, 0, 100},
                {8, 0, 100},
                {9, 0, 100},
                {10, 0, 100},
                {11, 0, speed * 7.446f},
                {12, 0, speed * 7.446f},
                {13, 0, speed * 5.636f},
                {14, 0, speed * 5.636f},
                {15, 39.5973f, speed * 9.392539f},
                {16, 39.5973f, speed * 9.392539f},
                {17, -65.2445f, speed * 5.339101f},
                {18, -65.2445f, speed * 5.339101f},
                {19, 35.6472f, speed * 1.90056f},
                {20, 35.6472f, speed * 1.90056f},
                {21, 0, speed * 8.394f},
                {22, 0, speed * 8.394f}});
}

void GetUp::PlayFinalStand() {
    MoveHead(false, OI_BALL);
    // feet without load: the robot is not on its feet, start the upright sequence again
    if (mWM->UpdateFeetForceHistory() < 5.0f) {
        mFallType = 5;
        mStage = 2;
        mStageCycles = 0;
        return;
    }
    StandIntoStance(-30.0f, 1.0f);
}

void GetUp::PlayStage() {
    switch (mStage) {
        case 2:
            LegsToZero();
            ArmPose();
            break;
        case 4:
            // The hip pitch joints 15 and 16 may run far faster than the rest: a limit of 17
            // degrees caps the velocity at about 2.97, while 100 allows up to 17.5.
            MoveJoints({{3, 90, 16},  {4, 90, 16},   {5, 0, 17},    {6, 0, 17},    {7, 0, 17},
                        {8, 0, 17},   {9, 0, 17},    {10, 0, 17},   {11, -90, 17}, {12, -90, 17},
                        {13, 45, 17}, {14, -45, 17}, {15, 60, 100}, {16, 60, 100}, {17, 0, 17},
                        {18, 0, 17},  {19, 0, 17},   {20, 0, 17},   {21, 0, 17},   {22, 0, 17}});
            break;
        case 5:
        case 8: {
            // the same crouch on hands and knees; the lying sequence then sets its arm pose
            const float shoulder = (mStage == 5) ? -20.0f : 0.0f;
            const float shoulderSpeed = (mStage == 5) ? 10.0f : 100.0f;
            MoveJoints({{3, shoulder, shoulderSpeed},
                        {4, shoulder, shoulderSpeed},
                        {5, 0, 100},
                        {6, 0, 100},
                        {7, 0, 100},
                        {8, 0, 100},
                        {9, 0, 100},
                        {10, 0, 100},
                        {11, -57, 100},
                        {12, -57, 100},
                        {13, 26.4f, 100},
                        {14, -26.4f, 100},
                        {15, 98.5f, 100},
                        {16, 98.5f, 100},
                        {17, -113, 100},
                        {18, -113, 100},
                        {19, 36.6f, 100},
                        {20, 36.6f, 100},
                        {21, -45, 100},
                        {22, 45, 100}});
            if (mStage == 8) {
                // Comes after the crouch so that its targets for joints 3 to 10 replace the ones
                // just set.
                ArmPose();
            }
            break;
        }
        case 6:
        case 9: {
            // the same half-risen pose, slowly in the upright sequence
            const float v = (mStage == 6) ? 8.0f : 100.0f;
            MoveJoints({{3, 0, v},        {4, 0, v},        {5, 0, v},        {6, 0, v},
                        {7, 0, v},        {8, 0, v},        {9, 0, v},        {10, 0, v},
                        {11, -37.23f, v}, {12, -37.23f, v}, {13, 28.18f, v},  {14, -28.18f, v},
                        {15, 86.56f, v},  {16, 86.56f, v},  {17, -91.94f, v}, {18, -91.94f, v},
                        {19, 45.15f, v},  {20, 45.15f, v},  {21, -41.97f, v}, {22, 41.97f, v}});
            break;
        }
        case 7:
            PlayFinalStand();
            break;
        case 10:
            // The head joints are not among those that StandIntoStance sets, so the two calls do
            // not disturb each other.
            MoveHead(false, OI_BALL);
            StandIntoStance(-10.0f, 2.0f);
            break;
        case 11:
            MoveJoint(3, -90, 100);
            MoveJoint(4, -90, 100);
            // Begins the second lying sequence from a known pose, arms down at -90 and the other
            // joints straight, on which the next stages build.
            for (int id = 5; id <= JID_RLEG_6; ++id) {
                MoveJoint(id, 0, 100);
            }
            break;
        case 12:
            // Only shoulders and hip pitch move; the knees and ankles stay straight from stage 11.
            MoveJoints({{3, 0, 100}, {4, 0, 100}, {15, 90, 100}, {16, 90, 100}});
            break;
        case 13:
            // The hip pitch is not named, so it stays near the 90 degrees reached in stage 12
            // while the knees fold. Reordering these stages would change the pose each one starts
            // from.
            MoveJoints({{11, -85, 100},
                        {12, -85, 100},
                        {17, -120, 100},
                        {18, -120, 100},
                        {19, -15, 100},
                        {20, -15, 100},
                        {21, 7, 100},
                        {22, -7, 100}});
            break;
        case 14:
            // The leg targets are the same angles as in MoveToStance, here with a limit of 100
            // throughout.
            MoveJoints({{3, -70, 100},
                        {4, -70, 100},
                        {11, 0, 100},
                        {12, 0, 100},
                        {13, 0, 100},
                        {14, 0, 100},
                        {15, 39.5973f, 100},
                        {16, 39.5973f, 100},
                        {17, -65.2445f, 100},
                        {18, -65.2445f, 100},
                        {19, 35.6472f, 100},
                        {20, 35.6472f, 100},
                        {21, 0, 100},
                        {22, 0, 100}});
            break;
        // Stage 0 of an upright start comes here.
        default:
            LegsToZero();
            break;
    }
}

void CLASS(GetUp)::DefineClass() {
    AddBaseClass("Action");
}
