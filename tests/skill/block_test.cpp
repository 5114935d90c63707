/*
 * Checks how Block maps its float parameter to a dive kind, side and lean, in which cycles its
 * stages begin and finish, and what KeepPos commands while holding its stance. BlockProbe opens
 * protected state for reading, so a test can call SetParam, run cycles and then compare stages,
 * counters or raw velocities.
 */
#include "skill/block.h"

#include <gtest/gtest.h>

#include "skill/keeppos.h"
#include "skillfixture.h"

namespace skill_test {
namespace {

class BlockProbe : public Block {
public:
    using Block::mDiveKind;
    using Block::mLean;
    using Block::mStage;
    using Block::mStageCycles;
    bool Mirrored() const { return mMirror; }
    float Vel(int id) const { return mJointVel[id]; }
};

class BlockTest : public SkillFixture {};

struct DiveCase {
    float value;
    int kind;
    bool mirrored;
    float lean;
};
// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// next to the one from the fixture.
class BlockParamTest : public BlockTest, public ::testing::WithParamInterface<DiveCase> {};

// Sizes up to 0.05 give kind 0, up to 0.35 kind 1, and 0.36 already kind 2 with a fixed 50
// degrees. The kind 1 leans fit asin(2 * size - 0.03): 0.2 gives asin(0.37) = 21.7156. Zero counts
// as positive, so it is mirrored.
TEST_P(BlockParamTest, ChoosesDiveSideAndAngle) {
    auto block = Install<BlockProbe>("block");
    const DiveCase& c = GetParam();
    block->SetParam(boost::any(c.value));
    EXPECT_EQ(block->mDiveKind, c.kind);
    EXPECT_EQ(block->Mirrored(), c.mirrored);
    EXPECT_NEAR(block->mLean, c.lean, 0.001);
    EXPECT_EQ(block->mStage, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BlockParamTest,
    ::testing::Values(DiveCase{1.0f, 2, true, -50.0f}, DiveCase{-1.0f, 2, false, 50.0f},
                      DiveCase{0.2f, 1, true, -21.7156f}, DiveCase{-0.2f, 1, false, 21.7156f},
                      DiveCase{0.36f, 2, true, -50.0f}, DiveCase{0.35f, 1, true, -42.0671f},
                      DiveCase{0.05f, 0, true, 0.0f}, DiveCase{-0.05f, 0, false, 0.0f},
                      DiveCase{0.0f, 0, true, 0.0f}, DiveCase{0.055f, 1, true, -4.5886f}));

struct Timeline {
    float value;
    std::vector<std::pair<int, int>> starts;  // (stage, first cycle)
    int finishCycle;
};
class BlockTimelineTest : public BlockTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(BlockTimelineTest, StagesAndFinish) {
    auto block = Install<BlockProbe>("block");
    const Timeline& t = GetParam();
    block->SetParam(boost::any(t.value));
    const std::vector<int> stages = StagesUntilFinished(*block, 80);
    EXPECT_EQ(StageStarts(stages), t.starts);
    // A dive that has not finished within 80 cycles yields 0 here, which matches no expected
    // cycle.
    EXPECT_EQ(block->IsFinished() ? static_cast<int>(stages.size()) : 0, t.finishCycle);
}

INSTANTIATE_TEST_SUITE_P(Dives, BlockTimelineTest,
                         ::testing::Values(Timeline{1.0f, {{1, 1}, {3, 6}}, 57},
                                           Timeline{-0.2f, {{1, 1}, {2, 6}}, 57},
                                           Timeline{0.05f, {{0, 1}}, 52}));

TEST_F(BlockTest, FullDiveDrivesTheShouldersDirectly) {
    auto block = Install<BlockProbe>("block");
    block->SetParam(boost::any(-1.0f));
    // Stage 1 fills cycles 1 to 5, so the sixth is the first of stage 3.
    for (int i = 0; i < 6; ++i) Cycle(*block);
    ASSERT_EQ(block->mStage, 3);
    EXPECT_EQ(block->Vel(3), 100.0f);
    EXPECT_EQ(block->Vel(4), 100.0f);
    EXPECT_LT(block->Vel(11), 0.0f);  // hips toward -90
}

TEST_F(BlockTest, ParameterOfAnotherTypeIsRefusedAndTheStateKept) {
    auto block = Install<BlockProbe>("block");
    block->SetParam(boost::any(0.2f));
    for (int i = 0; i < 3; ++i) Cycle(*block);
    ExpectErrorLine("ERROR:  (Block) bad_any_cast!");
    // any_cast needs the exact type, so an int is refused although it would convert to float. The
    // checks below expect the state from 0.2 after three cycles, with the stage counter at 2
    // because it starts from 0.
    block->SetParam(boost::any(1));
    EXPECT_TRUE(mErrors->Contains("ERROR:  (Block) bad_any_cast!\n"));
    EXPECT_EQ(block->mDiveKind, 1);
    EXPECT_EQ(block->mStage, 1);
    EXPECT_EQ(block->mStageCycles, 2);
    EXPECT_TRUE(block->Mirrored());
}

TEST_F(BlockTest, KeepPosHoldsTheStanceAndFinishesEveryCycle) {
    auto keep = Install<KeepPos>("keeppos");
    keep->SetParam(boost::any(1.0f));
    // The stance for joint 15 is 39.5973 degrees, so it needs 10 degrees (1.745) while joint 16,
    // still at 0, needs the full angle (6.911).
    SetJoint(15, 29.5973f);  // ten degrees below the stance
    const std::string text = Cycle(*keep);
    EXPECT_TRUE(keep->IsFinished());
    // legs by the plain law toward the stance, shoulders by the history law, the head sweeps
    // (nothing seen): pitch toward -24, yaw toward -120 within the 100 degree limit
    EXPECT_EQ(text,
              "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 1.745)(rle3 6.911)(lle4 -11.387)(rle4 -11.387)"
              "(lle5 6.221)(rle5 6.221)(lle6 0)(rle6 0)(lae1 -12.101)(rae1 -12.101)(lae2 0)(rae2 0)"
              "(lae3 0)(rae3 0)(lae4 0)(rae4 0)(he2 -4.188)(he1 17.453)");
}

}  // namespace
}  // namespace skill_test
