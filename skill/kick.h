#ifndef KORVANTI_SKILL_KICK_H
#define KORVANTI_SKILL_KICK_H

#include "skill/action.h"

// Quick kick with the right leg (the left one when mirrored): draw back, swing, done as soon
// as the kicking hip has swung through.
class Kick : public Action {
public:
    Kick();

    void Execute() override;
    // An int whose sign selects the leg: negative kicks with the mirrored (left) leg.
    void SetParam(const boost::any& param) override;

protected:
    // 3 draw back, 5 swing.
    int mStage;
    // Stage at the start of the current cycle.
    int mPrevStage;
    // Cycles the current stage has run.
    int mStageCycles;
};

DECLARE_CLASS(Kick)

// Shot with the right leg (the left one when mirrored): settle in the stance, shift the weight,
// draw back, swing, recover and wait until the body is still.
class Shoot : public Action {
public:
    Shoot();

    void Execute() override;
    // An int: its sign selects the leg, a magnitude of 2 the variant that holds the kicking
    // leg while it recovers on the wrong side.
    void SetParam(const boost::any& param) override;

protected:
    // 10 settle, 3 draw back, 5 swing, 9 recover, 11 final.
    int mStage;
    // Stage at the start of the current cycle.
    int mPrevStage;
    // Roll of hips and ankles in degrees onto the support leg: 13, or -13 when mirrored.
    float mLean;
    bool mSecondVariant;
    // +1 for the right kicking leg, -1 for the mirrored one.
    int mSide;
    // Cycles the current stage has run.
    int mStageCycles;

private:
    void AdvanceStage();
    void PlayStage();
};

DECLARE_CLASS(Shoot)

#endif
