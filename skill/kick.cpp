/*
 * Plays two kicks as small stage machines that command the joints once per Execute. SetParam picks
 * the side from the sign and rewinds the stage; Execute then remembers the old stage, moves on
 * when a cycle count or a measured joint angle allows it, commands the joints of the stage now
 * current and counts its cycles. The quick kick ends by hip angle alone, while the longer shot
 * also waits for a still body before it leaves the stance and at its end.
 */
#include "skill/kick.h"

#include <cmath>

#include "agent/worldmodel.h"

Kick::Kick() : mStage(3), mPrevStage(3), mStageCycles(0) {}

void Kick::SetParam(const boost::any& param) {
    const int* side = boost::any_cast<int>(&param);
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so a wrong
    // parameter leaves leg, stage and mFinished as they were.
    if (side == nullptr) {
        GetLog()->Error() << "ERROR:  (Kick) bad_any_cast!" << std::endl;
        return;
    }
    mMirror = (*side < 0);
    mFinished = false;
    mStage = 3;
    mStageCycles = 0;
}

void Kick::Execute() {
    mPrevStage = mStage;
    // The counter is 0, 1 and 2 on the three calls that draw back after SetParam; the fourth call
    // finds 3 and starts the swing.
    if (mStage == 3 && mStageCycles > 2) {
        mStage = 5;
    }
    // the kicking hip has swung past 69.5 degrees
    if (mStage == 5 && static_cast<double>(mJointAngle[16]) - 69.0 > 0.5) {
        mFinished = true;
    }

    MoveJointKick(11, 0, 100);
    MoveJointKick(12, 0, 100);
    if (mStage == 3) {
        MoveJointKick(15, 31.597301f, 100);
        MoveJointKick(17, -34.344498f, 100);
        MoveJointKick(19, 23.647202f, 100);
        MoveJointKick(16, 25, 100);
        MoveJointKick(18, -110, 100);
        MoveJointKick(20, -45, 100);
    } else {
        MoveJointKick(15, -0.8026985f, 100);
        MoveJointKick(17, -12.744499f, 100);
        MoveJointKick(19, -8.352798f, 100);
        // Raw velocities without a target angle keep the leg from slowing toward an end pose; the
        // hip test above ends the swing.
        mJointVel[16] = 70;
        mJointVel[18] = 100;
        mJointVel[20] = 100;
    }
    MoveJointKick(3, -90, 100);
    MoveJointKick(4, -90, 100);
    MoveJointKick(5, 0, 100);
    MoveJointKick(6, 0, 100);
    MoveJointKick(7, -90, 100);
    MoveJointKick(8, 90, 100);
    MoveJointKick(9, 0, 100);
    MoveJointKick(10, 0, 100);

    mStageCycles = (mStage == mPrevStage) ? mStageCycles + 1 : 0;
}

Shoot::Shoot()
    : mStage(10), mPrevStage(10), mLean(13.0f), mSecondVariant(false), mSide(1), mStageCycles(0) {}

void Shoot::SetParam(const boost::any& param) {
    const int* value = boost::any_cast<int>(&param);
    if (value == nullptr) {
        GetLog()->Error() << "ERROR:  (Shoot) bad_any_cast!" << std::endl;
        return;
    }
    const bool mirrored = (*value < 0);
    mMirror = mirrored;
    // Lean and side flip sign together, so mSide * mJointAngle[14] heads for -13 in stage 9 with
    // either leg and one test serves both.
    mLean = mirrored ? -13.0f : 13.0f;
    mSide = mirrored ? -1 : 1;
    mFinished = false;
    mStage = 10;
    mStageCycles = 0;
    mSecondVariant = (std::abs(*value) == 2);
}

void Shoot::Execute() {
    mPrevStage = mStage;
    AdvanceStage();
    PlayStage();
    mStageCycles = (mStage == mPrevStage) ? mStageCycles + 1 : 0;
}

void Shoot::AdvanceStage() {
    const auto angle = [this](int id) { return static_cast<double>(mJointAngle[id]); };
    // Zeroing the counter here, not only in Execute, matters because the next test runs in the
    // same cycle: 40 cycles spent settling would otherwise carry stage 3 straight on to 5.
    const auto enter = [this](int stage) {
        mStage = stage;
        mStageCycles = 0;
    };
    // each test may pass on to the next stage within the same cycle
    if (mStage == 10 && std::fabs(angle(17) + 65.2445) < 0.1 &&
        std::fabs(angle(18) + 65.2445) < 0.1 && std::fabs(angle(13)) < 0.1 &&
        std::fabs(angle(14)) < 0.1 && mWM->IsBodyStill(0.8f)) {
        enter(3);
    }
    // Stage 3 is played for seven cycles: the one that enters it and those that start with the
    // counter at 0 to 5.
    if (mStage == 3 && mStageCycles > 5) {
        enter(5);
    }
    if (mStage == 5 && mJointAngle[16] > 89.0f) {
        enter(9);
    }
    if (mStage == 9 && mSide * mJointAngle[14] < 0.0f && std::fabs(angle(16) - 56.0) < 0.5) {
        enter(11);
    }
    if (mStage == 11 && std::fabs(mJointAngle[14]) < 0.5f && std::fabs(mJointAngle[13]) < 0.5f &&
        mWM->IsBodyStill(0.5f)) {
        mFinished = true;
    }
}

void Shoot::PlayStage() {
    MoveJoints({{11, 0, 100},
                {12, 0, 100},
                {3, -90, 100},
                {4, -90, 100},
                {5, 5, 100},
                {6, -5, 100},
                {7, -90, 100},
                {8, 90, 100},
                {9, -60, 100},
                {10, 60, 100}});

    const float lean = mLean;
    switch (mStage) {
        case 3:
        case 5:
            MoveJoints({{13, -lean, 100}, {14, -lean, 100}, {21, lean, 100}, {22, lean, 100}});
            if (mStage == 3) {
                MoveJoints({{15, 6.5973015f, 100},
                            {17, -30.2445f, 100},
                            {19, 27.647202f, 100},
                            {16, 65, 100},
                            {18, -110, 100},
                            {20, -45, 100}});
            } else {
                MoveJoint(15, -5.4026985f, 100);
                MoveJoint(19, 23.647202f, 100);
                mJointVel[16] = 70;
                mJointVel[18] = 100;
                mJointVel[20] = 100;
            }
            // Replaces part of the common arm pose above, so it has to follow it: joints 5, 6, 9
            // and 10 go to 0 instead of 5, -5, -60 and 60.
            MoveJoints({{3, -90, 100},
                        {4, -90, 100},
                        {5, 0, 100},
                        {6, 0, 100},
                        {7, -90, 100},
                        {8, 90, 100},
                        {9, 0, 100},
                        {10, 0, 100}});
            break;
        case 9: {
            // the second variant holds the kicking leg while the hip roll is still on the kick side
            const float f = (mSecondVariant && mSide * mJointAngle[14] > 0.0f) ? 0.0f : 1.0f;
            // A factor of 0 takes the speed from joints 16, 18 and 20 but not from the weight
            // shift, so joint 14 can still cross zero and release the leg.
            MoveJoints({{13, -lean, 100},
                        {14, -lean, 100},
                        {21, lean, 100},
                        {22, lean, 100},
                        {15, 39.5973f, 100},
                        {17, -65.2445f, 100},
                        {19, 35.6472f, 100},
                        {16, 56.0302f, 56.0302f * f},
                        {18, -103.83f, 103.83f * f},
                        {20, 57.8003f, 57.8003f * f}});
            break;
        }
        default:
            MoveToStance(1.0f);
            break;
    }
}

void CLASS(Kick)::DefineClass() {
    AddBaseClass("Action");
}

void CLASS(Shoot)::DefineClass() {
    AddBaseClass("Action");
}
