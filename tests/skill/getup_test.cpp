#include "skill/getup.h"

#include <gtest/gtest.h>

#include <vector>

#include "skillfixture.h"

namespace skill_test {
namespace {

class GetUpProbe : public GetUp {
public:
    using GetUp::mFallType;
    using GetUp::mStage;
    using GetUp::mStageCycles;
    float Vel(int id) const { return mJointVel[id]; }
};

class GetUpTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        mSkill = Install<GetUpProbe>("getup");
        SetFeetForce(20.0f);
    }

    boost::shared_ptr<GetUpProbe> mSkill;
};

// Cycle (counted from SetParam, 1-based) in which each stage begins, and the finishing cycle.
struct Sequence {
    float roll;
    std::vector<std::pair<int, int>> starts;  // (stage, first cycle)
    int finishCycle;
};

class GetUpSequenceTest : public GetUpTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(GetUpSequenceTest, StagesBeginAndFinishOnTheirCycles) {
    const Sequence& s = GetParam();
    SetBodyRoll(s.roll);
    mSkill->SetParam(boost::any());
    const std::vector<int> stages = StagesUntilFinished(*mSkill, 400);
    ASSERT_TRUE(mSkill->IsFinished());
    EXPECT_EQ(static_cast<int>(stages.size()), s.finishCycle);
    EXPECT_EQ(StageStarts(stages), s.starts);
}

INSTANTIATE_TEST_SUITE_P(
    FallTypes, GetUpSequenceTest,
    ::testing::Values(Sequence{-11.0f, {{8, 1}, {9, 43}, {10, 60}}, 87},
                      Sequence{11.0f, {{11, 1}, {12, 28}, {13, 45}, {14, 67}}, 94},
                      // upright (within 10 degrees): one cycle of straight legs first
                      Sequence{-9.9f, {{0, 1}, {2, 2}, {4, 26}, {5, 66}, {6, 111}, {7, 117}}, 139},
                      Sequence{0.0f, {{0, 1}, {2, 2}, {4, 26}, {5, 66}, {6, 111}, {7, 117}}, 139}));

// The crouch on hands and knees from a robot with every joint at 0: in the upright sequence
// (stage 5, shoulders limited to 10 degrees) and in the lying one (stage 8, its arm pose).
TEST_F(GetUpTest, CrouchTextOfBothSequences) {
    const std::string legs =
        "(lle1 -9.948)(rle1 -9.948)(lle2 4.607)(rle2 -4.607)(lle3 17.191)(rle3 17.191)"
        "(lle4 -17.453)(rle4 -17.453)(lle5 6.387)(rle5 6.387)(lle6 -7.853)(rle6 7.853)";
    const std::string rest = "(lae2 0)(rae2 0)(lae3 0)(rae3 0)(lae4 0)(rae4 0)(he2 0)(he1 -0)";
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    EXPECT_EQ(Cycle(*mSkill), legs + "(lae1 -2.617)(rae1 -2.617)" + rest);
    SetBodyRoll(0.0f);
    mSkill->SetParam(boost::any());
    std::string text;
    for (int cycle = 1; cycle <= 66; ++cycle) text = Cycle(*mSkill);
    ASSERT_EQ(mSkill->mStage, 5);
    EXPECT_EQ(text, legs + "(lae1 -1.745)(rae1 -1.745)" + rest);
}

// The last stage stands up into the crouched stance; the lying sequence does it at twice the
// speed limits of the upright one, with the shoulders at -10 instead of -30.
TEST_F(GetUpTest, StandTextOfBothSequences) {
    const auto legsAndShoulders = [](const std::string& text) {
        return text.substr(0, text.find("(lae2"));
    };
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    std::string text;
    for (int cycle = 1; cycle <= 60; ++cycle) text = Cycle(*mSkill);
    ASSERT_EQ(mSkill->mStage, 10);
    EXPECT_EQ(legsAndShoulders(text),
              "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 3.278)(rle3 3.278)(lle4 -1.863)(rle4 -1.863)"
              "(lle5 0.663)(rle5 0.663)(lle6 0)(rle6 0)(lae1 -1.745)(rae1 -1.745)");
    SetBodyRoll(0.0f);
    mSkill->SetParam(boost::any());
    for (int cycle = 1; cycle <= 117; ++cycle) text = Cycle(*mSkill);
    ASSERT_EQ(mSkill->mStage, 7);
    EXPECT_EQ(legsAndShoulders(text),
              "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 1.639)(rle3 1.639)(lle4 -0.931)(rle4 -0.931)"
              "(lle5 0.331)(rle5 0.331)(lle6 0)(rle6 0)(lae1 -5.235)(rae1 -5.235)");
}

TEST_F(GetUpTest, StageCyclesCountUpAndRestartOnChange) {
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    Cycle(*mSkill);
    EXPECT_EQ(mSkill->mStage, 8);
    EXPECT_EQ(mSkill->mStageCycles, 0);
    Cycle(*mSkill);
    Cycle(*mSkill);
    EXPECT_EQ(mSkill->mStageCycles, 2);
    for (int i = 0; i < 40; ++i) Cycle(*mSkill);
    EXPECT_EQ(mSkill->mStage, 9);
    EXPECT_EQ(mSkill->mStageCycles, 0);
}

TEST_F(GetUpTest, LyingArmsSwingOnlyInsideTheWindow) {
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    // cycle 1: the second arm pose (shoulders toward -15), cycles 2 to 20 the first (elbows out)
    Cycle(*mSkill);
    EXPECT_LT(mSkill->Vel(3), 0.0f);
    EXPECT_EQ(mSkill->Vel(5), 0.0f);
    Cycle(*mSkill);
    EXPECT_GT(mSkill->Vel(5), 0.0f);
    for (int i = 0; i < 19; ++i) Cycle(*mSkill);
    EXPECT_EQ(mSkill->Vel(5), 0.0f);
}

TEST_F(GetUpTest, UnloadedFeetInTheLastStageRestartTheUprightSequence) {
    SetBodyRoll(0.0f);
    mSkill->SetParam(boost::any());
    for (int i = 0; i < 117; ++i) Cycle(*mSkill);
    ASSERT_EQ(mSkill->mStage, 7);
    for (int id = 3; id <= kJointCount; ++id) SetJoint(id, 45.0f);
    SetFeetForce(0.0f);
    // ten readings without load empty the force history
    for (int i = 0; i < 10 && mSkill->mStage == 7; ++i) Cycle(*mSkill);
    EXPECT_EQ(mSkill->mStage, 2);
    EXPECT_EQ(mSkill->mFallType, 5);
    EXPECT_EQ(mSkill->mStageCycles, 0);
    // the restarting cycle moves no body joint
    for (int id = 3; id <= kJointCount; ++id) EXPECT_EQ(mSkill->Vel(id), 0.0f) << id;
    EXPECT_FALSE(mSkill->IsFinished());
}

TEST_F(GetUpTest, LastStageLeftRunningRestartsAfterFiftyCycles) {
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    for (int cycle = 1; cycle <= 111; ++cycle) {
        Cycle(*mSkill);
        ASSERT_EQ(mSkill->IsFinished(), cycle >= 87) << cycle;
        ASSERT_NE(mSkill->mStage, 2) << cycle;
    }
    Cycle(*mSkill);
    EXPECT_EQ(mSkill->mStage, 2);
    EXPECT_EQ(mSkill->mFallType, 5);
}

TEST_F(GetUpTest, SetParamTakesTheFallTypeAgain) {
    SetBodyRoll(-30.0f);
    mSkill->SetParam(boost::any());
    for (int i = 0; i < 5; ++i) Cycle(*mSkill);
    EXPECT_EQ(mSkill->mFallType, 1);
    SetBodyRoll(30.0f);
    mSkill->SetParam(boost::any(1.0f));
    EXPECT_EQ(mSkill->mStage, 0);
    Cycle(*mSkill);
    EXPECT_EQ(mSkill->mFallType, 2);
    EXPECT_EQ(mSkill->mStage, 11);
}

}  // namespace
}  // namespace skill_test
