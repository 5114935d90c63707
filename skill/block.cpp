/*
 * Plays a goalkeeper's dive as timed key frames. SetParam turns one signed number into a kind of
 * dive, a lean angle and a side; Execute then steps from lift to dive, or stays in the stance, and
 * PlayStage sets the leg targets. The stage counter drives both the change of stage and the
 * finish.
 */
#include "skill/block.h"

#include <cmath>

#include "agent/worldmodelids.h"

Block::Block() : mStage(0), mDiveKind(0), mLean(45.0f), mStageCycles(0), mPrevStage(-1) {}

void Block::SetParam(const boost::any& param) {
    // The value must be stored as exactly a float; a double gives null, and the previous dive
    // settings stay.
    const float* value = boost::any_cast<float>(&param);
    if (value == nullptr) {
        GetLog()->Error() << "ERROR:  (Block) bad_any_cast!" << std::endl;
        return;
    }
    const float u = std::fabs(*value);
    if (u < 0.055f) {
        mDiveKind = 0;
        mLean = 0.0f;
    } else if (static_cast<double>(u) > 0.35) {
        mDiveKind = 2;
        mLean = 50.0f;
    } else {
        mDiveKind = 1;
        const double reach = static_cast<double>(u - 0.055f) + 0.04;
        // The argument of asin runs from 0.08 at 0.055 to 0.67 at 0.35, inside its domain, so the
        // lean runs from about 4.6 to 42 degrees.
        mLean = static_cast<float>(std::asin(reach * 0.5 * 4.0) * 180.0 / kPi);
    }
    // the key frames dive to the side of a negative parameter
    if (*value < 0.0f) {
        mMirror = false;
    } else {
        mMirror = true;
        // The sign change and the leg swap cancel for the roll joints, so both sides spread the
        // legs alike; the side comes from the unequal leg bends in stages 1 and 3.
        mLean = -mLean;
    }
    mStageCycles = 0;
    mFinished = false;
    mStage = 0;
}

void Block::Execute() {
    MoveHead(false, OI_BALL);
    if (mStage == 0 && mStageCycles < 3 && mDiveKind != 0) {
        mStage = 1;
    } else if (mStage == 1 && mStageCycles > 3) {
        mStage = (mDiveKind == 1) ? 2 : 3;
    }

    MoveJoints({{3, -90, 100},
                {4, -90, 100},
                {5, 5, 100},
                {6, -5, 100},
                {7, -90, 100},
                {8, 90, 100},
                {9, -60, 100},
                {10, 60, 100}});
    // Must follow the arm pose, because stage 3 overwrites the velocities of joints 3 and 4.
    PlayStage();

    if (mStage == mPrevStage) {
        ++mStageCycles;
        // The counter is 0 in a stage's first cycle, so this is first true in its 52nd.
        if (mStageCycles > 50) {
            mFinished = true;
        }
    } else {
        mStageCycles = 0;
    }
    mPrevStage = mStage;
}

void Block::PlayStage() {
    const float a = mLean;
    switch (mStage) {
        case 1:
            MoveJoints({{11, 0, 100},
                        {12, 0, 100},
                        {13, 0, 100},
                        {14, 0, 100},
                        {15, 39.5973f, 100},
                        {16, 56.0302f, 56.0302f},
                        {17, -65.2445f, 100},
                        {18, -103.83f, 103.83f},
                        {19, 35.6472f, 100},
                        {20, 57.8003f, 57.8003f},
                        {21, 0, 100},
                        {22, 0, 100}});
            break;
        case 2:
            // Each ankle roll opposes its hip roll by the same angle.
            MoveJoints({{11, 0, 100},
                        {12, 0, 100},
                        {13, a, 100},
                        {14, -a, 100},
                        {15, 0, 14.798651f},
                        {16, 0, 14.798651f},
                        {17, 0, 32.62225f},
                        {18, 0, 32.62225f},
                        {19, 0, 17.8236f},
                        {20, 0, 17.8236f},
                        {21, -a, 100},
                        {22, a, 100}});
            break;
        case 3:
            mJointVel[3] = 100;
            mJointVel[4] = 100;
            MoveJoints({{11, -90, 100},
                        {12, -90, 100},
                        {13, a, 100},
                        {14, -a, 100},
                        {15, 50, 100},
                        {16, 50, 100},
                        {17, 0, 100},
                        {18, 0, 100},
                        {19, 0, 100},
                        {20, -40, 100},
                        {21, 0, 100},
                        {22, 0, 100}});
            break;
        default:
            MoveToStance(1.0f);
            break;
    }
}

void CLASS(Block)::DefineClass() {
    AddBaseClass("Action");
}
