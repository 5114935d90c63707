#ifndef KORVANTI_SKILL_GETUP_H
#define KORVANTI_SKILL_GETUP_H

#include "skill/action.h"

// Brings a fallen robot back onto its feet: takes once how the body lies, then plays one of
// three key-frame sequences stage by stage for fixed cycle counts.
class GetUp : public Action {
public:
    GetUp();

    void Execute() override;
    void SetParam(const boost::any& param) override;

protected:
    // Stage of the running sequence (0 before the first).
    int mStage;
    // Stage at the start of the current cycle.
    int mPrevStage;
    // Cycles the current stage has run.
    int mStageCycles;
    // The fall type has been taken since SetParam.
    bool mClassified;
    // 1 lying with roll below -10 degrees, 2 above 10, 5 upright or restarted.
    int mFallType;

private:
    void AdvanceStage();
    void PlayStage();
    void LegsToZero();
    void ArmPose();
    // Arms at the shoulder angle, legs toward the stance at speed times the final stage's limits.
    void StandIntoStance(float shoulder, float speed);
    void PlayFinalStand();
};

DECLARE_CLASS(GetUp)

#endif
