/*
 * Drives the two kicking skills cycle by cycle and checks their stage, the joint velocities they
 * set and when they report being finished. Joints do not move by themselves here, so a test writes
 * the angle that a transition waits for and then runs the next cycle. SetParam comes first in
 * every test, because its integer picks the kicking side and starts the stage sequence. Probe
 * subclasses open up the inner state that the checks read.
 */
#include "skill/kick.h"

#include <gtest/gtest.h>

#include "skillfixture.h"

namespace skill_test {
namespace {

class KickProbe : public Kick {
public:
    using Kick::mStage;
    using Kick::mStageCycles;
    bool Mirrored() const { return mMirror; }
};

// The stage numbers are labels and do not rise in order: the tests below see 10, 3, 5, 9 and then
// 11.
class ShootProbe : public Shoot {
public:
    using Shoot::mLean;
    using Shoot::mSecondVariant;
    using Shoot::mSide;
    using Shoot::mStage;
    using Shoot::mStageCycles;
    bool Mirrored() const { return mMirror; }
    // Indexed by joint id, where odd ids are the left leg and even ids the right: 15 and 16 are
    // the pair written as lle3 and rle3 in the command text.
    float Vel(int id) const { return mJointVel[id]; }
};

class KickTest : public SkillFixture {};

// The fourth cycle is the first of the swing and resets the stage count to 0. The hip test is
// strict, so 69.5 keeps the swing going and 69.6 ends it.
TEST_F(KickTest, DrawsBackThreeCyclesThenSwingsUntilTheHipPassesThrough) {
    auto kick = Install<KickProbe>("kick");
    kick->SetParam(boost::any(1));
    EXPECT_FALSE(kick->Mirrored());
    for (int cycle = 1; cycle <= 3; ++cycle) {
        Cycle(*kick);
        EXPECT_EQ(kick->mStage, 3) << cycle;
        EXPECT_EQ(kick->mStageCycles, cycle);
    }
    Cycle(*kick);
    EXPECT_EQ(kick->mStage, 5);
    EXPECT_EQ(kick->mStageCycles, 0);
    SetJoint(16, 69.5f);  // not past 69.5
    Cycle(*kick);
    EXPECT_FALSE(kick->IsFinished());
    SetJoint(16, 69.6f);
    Cycle(*kick);
    EXPECT_TRUE(kick->IsFinished());
    // the swing keeps being played
    Cycle(*kick);
    EXPECT_EQ(kick->mStage, 5);
}

TEST_F(KickTest, SwingTextOfARestingRobotOnBothSides) {
    // every joint has rested at 0: the history law acts on equal errors, (5 G + 4 H) e; the
    // kicking hip, knee and ankle get their fixed velocities
    auto kick = Install<KickProbe>("kick");
    kick->SetParam(boost::any(0));
    // These cycles use up stage 3, so the command compared below is the first one of the swing.
    for (int i = 0; i < 3; ++i) Cycle(*kick);
    // Both kicking sides share this part of the command. The comparison is textual, so the sign of
    // a negative zero counts and he1 has to read -0.
    const std::string arms =
        "(lae1 -23.575)(rae1 -23.575)(lae2 0)(rae2 0)(lae3 -23.575)(rae3 23.575)(lae4 0)(rae4 0)"
        "(he2 0)(he1 -0)";
    EXPECT_EQ(Cycle(*kick),
              "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 -0.21)(rle3 70)(lle4 -3.338)(rle4 100)"
              "(lle5 -2.187)(rle5 100)(lle6 0)(rle6 0)" +
                  arms);

    // A new parameter restarts the sequence on the same skill, so three draw-back cycles are
    // needed again. The leg values then swap sides.
    kick->SetParam(boost::any(-1));
    EXPECT_TRUE(kick->Mirrored());
    for (int i = 0; i < 3; ++i) Cycle(*kick);
    EXPECT_EQ(Cycle(*kick),
              "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 70)(rle3 -0.21)(lle4 100)(rle4 -3.338)"
              "(lle5 100)(rle5 -2.187)(lle6 0)(rle6 0)" +
                  arms);
}

TEST_F(KickTest, MirroredKickWatchesTheLeftHip) {
    auto kick = Install<KickProbe>("kick");
    // Any negative value tried here mirrors the kick, not just -1.
    kick->SetParam(boost::any(-3));
    for (int i = 0; i < 4; ++i) Cycle(*kick);
    SetJoint(16, 80.0f);  // the right hip does not count
    Cycle(*kick);
    EXPECT_FALSE(kick->IsFinished());
    SetJoint(15, 80.0f);
    Cycle(*kick);
    EXPECT_TRUE(kick->IsFinished());
}

// A boost::any yields its value only for the exact stored type, so a float is not converted to
// int. Had 1.0 been taken as 1, the mirroring would be gone and the stage would have restarted.
TEST_F(KickTest, ParameterOfAnotherTypeIsRefusedAndTheStateKept) {
    auto kick = Install<KickProbe>("kick");
    kick->SetParam(boost::any(-1));
    for (int i = 0; i < 5; ++i) Cycle(*kick);
    ExpectErrorLine("ERROR:  (Kick) bad_any_cast!");
    kick->SetParam(boost::any(1.0f));
    EXPECT_TRUE(mErrors->Contains("ERROR:  (Kick) bad_any_cast!\n"));
    EXPECT_EQ(kick->mStage, 5);
    // Cycle four enters stage 5 with count 0 and cycle five makes it 1, so a restart would show.
    EXPECT_EQ(kick->mStageCycles, 1);
    EXPECT_TRUE(kick->Mirrored());
}

class ShootTest : public SkillFixture {
protected:
    // The crouched stance with level hips, as the settle stage waits for it.
    void StandInStance() {
        // Knees first (17 and 18), then the hip rolls (13 and 14). The fixture starts all joints
        // at 0, so without this call the knees keep the skill in stage 10.
        SetJoint(17, -65.2445f);
        SetJoint(18, -65.2445f);
        SetJoint(13, 0.0f);
        SetJoint(14, 0.0f);
    }
};

TEST_F(ShootTest, RunsThroughItsStagesOnTheJointAngles) {
    auto shoot = Install<ShootProbe>("shoot");
    shoot->SetParam(boost::any(1));
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 10);  // not yet in the stance
    StandInStance();
    mWM->mGyroAngularVel = salt::Vector3f(0.9f, 0.0f, 0.0f);  // still moving
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 10);
    // The large z rate does not hold the stage back, while 0.9 about x did.
    mWM->mGyroAngularVel = salt::Vector3f(0.3f, 0.3f, 5.0f);
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 3);
    EXPECT_EQ(shoot->mStageCycles, 0);
    // The cycle that entered stage 3 left its count at 0, so six more stay in it and the seventh
    // moves on.
    for (int i = 0; i < 6; ++i) {
        Cycle(*shoot);
        EXPECT_EQ(shoot->mStage, 3);
    }
    Cycle(*shoot);  // stage 3 lasted 7 cycles
    EXPECT_EQ(shoot->mStage, 5);
    EXPECT_FLOAT_EQ(shoot->Vel(16), 70.0f);
    EXPECT_EQ(shoot->Vel(17), 0.0f);  // the knee of the support leg is not set in the swing
    SetJoint(16, 89.5f);
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 9);
    // Leaving stage 9 is tried with both conditions in place: the roll past level on the support
    // side and the kicking hip swung back down from 89.5 to 56.4.
    SetJoint(14, -2.0f);  // hip roll back on the support side
    SetJoint(16, 56.4f);
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 11);
    EXPECT_FALSE(shoot->IsFinished());
    // Both hip rolls are now within half a degree of level, which ends the skill; the stage number
    // stays at 11.
    SetJoint(14, 0.4f);
    SetJoint(13, -0.4f);
    Cycle(*shoot);
    EXPECT_TRUE(shoot->IsFinished());
    EXPECT_EQ(shoot->mStage, 11);
}

TEST_F(ShootTest, TestsOfOneCycleRunOnIntoLaterStages) {
    auto shoot = Install<ShootProbe>("shoot");
    shoot->SetParam(boost::any(1));
    StandInStance();
    Cycle(*shoot);
    ASSERT_EQ(shoot->mStage, 3);
    for (int i = 0; i < 6; ++i) Cycle(*shoot);
    // the hip is already past the swing threshold: 3 -> 5 -> 9 in one cycle
    SetJoint(16, 95.0f);
    // This seventh cycle ends stage 3, and the stage 5 test then runs in the same call on the 95
    // degree hip.
    Cycle(*shoot);
    EXPECT_EQ(shoot->mStage, 9);
}

// One SetParam value and the state it must produce; the lean and the side carry the same sign.
struct ShootParam {
    int value;
    bool mirrored;
    float lean;
    int side;
    bool second;
};
class ShootParamTest : public ShootTest, public ::testing::WithParamInterface<ShootParam> {};

TEST_P(ShootParamTest, SetsSideLeanAndVariant) {
    auto shoot = Install<ShootProbe>("shoot");
    const ShootParam& p = GetParam();
    shoot->SetParam(boost::any(p.value));
    EXPECT_EQ(shoot->Mirrored(), p.mirrored);
    EXPECT_EQ(shoot->mLean, p.lean);
    EXPECT_EQ(shoot->mSide, p.side);
    EXPECT_EQ(shoot->mSecondVariant, p.second);
    EXPECT_EQ(shoot->mStage, 10);
}

// The sign selects the side, with 0 counted as positive. Only 2 and -2 give the second variant, so
// 3 behaves like 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ShootParamTest,
    ::testing::Values(ShootParam{1, false, 13, 1, false}, ShootParam{0, false, 13, 1, false},
                      ShootParam{2, false, 13, 1, true}, ShootParam{-2, true, -13, -1, true},
                      ShootParam{-1, true, -13, -1, false}, ShootParam{3, false, 13, 1, false}));

TEST_F(ShootTest, SecondVariantHoldsTheKickingLegWhileTheHipRollsOnTheKickSide) {
    auto shoot = Install<ShootProbe>("shoot");
    shoot->SetParam(boost::any(2));
    StandInStance();
    Cycle(*shoot);
    // Seven cycles end stage 3 and leave the skill in the swing, ready for the hip angle set next.
    for (int i = 0; i < 7; ++i) Cycle(*shoot);
    SetJoint(16, 90.0f);
    SetJoint(14, 3.0f);  // still on the kick side
    Cycle(*shoot);
    ASSERT_EQ(shoot->mStage, 9);
    EXPECT_EQ(shoot->Vel(16), 0.0f);
    EXPECT_EQ(shoot->Vel(18), 0.0f);
    EXPECT_EQ(shoot->Vel(20), 0.0f);
    // The other leg's hip is still driven, so the zeros above are a hold of the kicking leg and
    // not an idle skill.
    EXPECT_NE(shoot->Vel(15), 0.0f);
}

TEST_F(ShootTest, ParameterOfAnotherTypeIsRefusedAndTheStateKept) {
    auto shoot = Install<ShootProbe>("shoot");
    shoot->SetParam(boost::any(-2));
    Cycle(*shoot);
    ExpectErrorLine("ERROR:  (Shoot) bad_any_cast!");
    shoot->SetParam(boost::any(std::string("shoot")));
    EXPECT_TRUE(mErrors->Contains("ERROR:  (Shoot) bad_any_cast!\n"));
    EXPECT_TRUE(shoot->Mirrored());
    EXPECT_TRUE(shoot->mSecondVariant);
    // The one cycle run before the refusal is still counted; a restart would have put this back to
    // 0.
    EXPECT_EQ(shoot->mStageCycles, 1);
}

}  // namespace
}  // namespace skill_test
