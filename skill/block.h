#ifndef KORVANTI_SKILL_BLOCK_H
#define KORVANTI_SKILL_BLOCK_H

#include "skill/action.h"

// The goalkeeper's save: no dive, a partial dive or a full dive to the side given by the sign
// of the parameter; finishes after its last stage has run 50 cycles.
class Block : public Action {
public:
    Block();

    void Execute() override;
    // A float: sign selects the side (negative: unmirrored), magnitude the dive.
    void SetParam(const boost::any& param) override;

protected:
    // 0 stance, 1 lift, 2 partial dive, 3 full dive.
    int mStage;
    // 0 no dive, 1 partial dive, 2 full dive.
    int mDiveKind;
    // Dive angle of hip and ankle roll in degrees; negative when mirrored.
    float mLean;
    // Cycles the current stage has run.
    int mStageCycles;
    // Stage of the previous cycle; kept across activations, -1 before the first.
    int mPrevStage;

private:
    void PlayStage();
};

DECLARE_CLASS(Block)

#endif
