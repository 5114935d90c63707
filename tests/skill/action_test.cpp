/*
 * Pins down how Action turns joint angles and wanted velocities into the command text for the
 * effectors, and checks the free helpers ClassifyFall, RotateByAngle and WrapAngle180. ProbeSkill
 * fills mJointVel, either through MoveJoint or by copying chosen numbers, and the tests compare
 * the text that Cycle returns with literal strings or with a small reference formatter. Joint
 * state has to be set before Cycle runs, and the mirror flag before the angles are read. KeepPos
 * serves as a real derived skill for the script function and for absurd input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "skill/keeppos.h"
#include "skillfixture.h"
#include "zeitgeist/class.h"
#include "zeitgeist/scriptserver.h"

namespace skill_test {
namespace {

// The last value is -0 because the head yaw is negated after the cut to an integer, and a stream
// writes a negated floating-point zero with its sign.
const std::string kAllZero =
    "(lle1 0)(rle1 0)(lle2 0)(rle2 0)(lle3 0)(rle3 0)(lle4 0)(rle4 0)(lle5 0)(rle5 0)(lle6 0)(rle6 "
    "0)"
    "(lae1 0)(rae1 0)(lae2 0)(rae2 0)(lae3 0)(rae3 0)(lae4 0)(rae4 0)(he2 0)(he1 -0)";

// A skill that drives a few joints with the plain law, or writes given velocities.
class ProbeSkill : public Action {
public:
    void SetParam(const boost::any&) override {}
    void Execute() override {
        // Targets are in degrees. From joints at 0 the law gives 10 * pi / 180 * 10 = 1.745 for
        // joint 11, and likewise -13.962 for joint 3 and 0.872 for joint 2.
        if (mUseLaw) {
            MoveJoint(11, 10.0f, 100.0f);  // left hip yaw-pitch, as the skill sees it
            MoveJoint(3, -80.0f, 100.0f);  // left shoulder
            MoveJoint(2, 5.0f, 100.0f);    // head yaw
            return;
        }
        // Slot 0 stays unused because joint numbers start at 1. Zeros are copied too, so a joint
        // left at its default overwrites whatever mJointVel held before.
        for (int id = 1; id <= kJointCount; ++id) mJointVel[id] = mVelocities[id];
    }
    void SetMirror(bool mirror) { mMirror = mirror; }

    bool mUseLaw = true;
    float mVelocities[kJointCount + 1] = {};
};

class ActionTest : public SkillFixture {};

struct LawCase {
    float current, target, maxVel, expected;
};

class CalculateVelTest : public ::testing::TestWithParam<LawCase> {};

// The expected numbers are the wrapped and limited error in radians, times 10. From 170 to -170
// the raw difference is -340, which wraps to +20 degrees, and 20 * pi / 180 * 10 = 3.4906585.
TEST_P(CalculateVelTest, WrapsLimitsAndConverts) {
    const LawCase& c = GetParam();
    EXPECT_NEAR(Action::CalculateVel(c.current, c.target, c.maxVel), c.expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Laws, CalculateVelTest,
    ::testing::Values(LawCase{170, -170, 100, 3.4906585f},   // error wraps to +20 degrees
                      LawCase{-170, 170, 100, -3.4906585f},  // and to -20 the other way
                      LawCase{0, 90, 30, 5.2359877f},        // error cut to maxVel degrees
                      LawCase{0, -90, 30, -5.2359877f}, LawCase{5, 5, 0, 0}, LawCase{5, 50, 0, 0}));

TEST(CalculateVelStandalone, NegativeLimitGivesZeroWithMessage) {
    ::testing::internal::CaptureStderr();
    // The capture has to start before this call, since the message goes to stderr while the
    // velocity is computed.
    const float v = Action::CalculateVel(0, 10, -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "(CalculateVel) maxVel < 0 \n");
    EXPECT_EQ(v, 0.0f);
}

TEST_F(ActionTest, AllVelocitiesZeroGiveTheFixedText) {
    auto probe = Install<ProbeSkill>("probe");
    probe->mUseLaw = false;
    EXPECT_EQ(Cycle(*probe), kAllZero);
}

TEST_F(ActionTest, KnownJointStateGivesExactTextOnBothSides) {
    auto probe = Install<ProbeSkill>("probe");
    // Different angles on the two hips show which one was read. Unmirrored, joint 11 reads 0 and
    // needs +10 degrees, giving 1.745; mirrored, it reads 20 and needs -10, giving -1.745.
    SetJoint(12, 20.0f);  // right hip yaw-pitch
    EXPECT_EQ(
        Cycle(*probe),
        "(lle1 1.745)(rle1 0)(lle2 0)(rle2 0)(lle3 0)(rle3 0)(lle4 0)(rle4 0)(lle5 0)(rle5 0)"
        "(lle6 0)(rle6 0)(lae1 -13.962)(rae1 0)(lae2 0)(rae2 0)(lae3 0)(rae3 0)(lae4 0)(rae4 0)"
        "(he2 0)(he1 -0.872)");
    // mirrored, the skill's joint 11 is the right hip: it reads 20 degrees and its velocity goes
    // to the right leg's effector; arms and head stay where they are
    probe->SetMirror(true);
    EXPECT_EQ(
        Cycle(*probe),
        "(lle1 0)(rle1 -1.745)(lle2 0)(rle2 0)(lle3 0)(rle3 0)(lle4 0)(rle4 0)(lle5 0)(rle5 0)"
        "(lle6 0)(rle6 0)(lae1 -13.962)(rae1 0)(lae2 0)(rae2 0)(lae3 0)(rae3 0)(lae4 0)(rae4 0)"
        "(he2 0)(he1 -0.872)");
}

TEST_F(ActionTest, MirrorSwapsLegAnglesOnly) {
    auto probe = Install<ProbeSkill>("probe");
    // Giving joint n the angle n makes a swap visible: mirrored, joint 11 must read 12 and joint
    // 12 must read 11.
    for (int id = 1; id <= kJointCount; ++id) SetJoint(id, static_cast<float>(id));
    probe->SetMirror(true);
    Perceive();
    probe->ReadJointAngles();
    for (int id = 1; id <= 10; ++id) EXPECT_EQ(probe->GetJointAngle(id), id) << id;
    // Leg joints come in pairs, odd for left and even for right, from 11 and 12 up to 21 and 22.
    for (int left = 11; left <= 21; left += 2) {
        EXPECT_EQ(probe->GetJointAngle(left), left + 1);
        EXPECT_EQ(probe->GetJointAngle(left + 1), left);
    }
}

TEST_F(ActionTest, ValuesAreCutTowardZeroToThreeDecimals) {
    auto probe = Install<ProbeSkill>("probe");
    probe->mUseLaw = false;
    // Cutting differs from rounding most clearly for 12.3459 below: it becomes 12345 thousandths
    // and is written as 12.345, where rounding would give 12.346.
    probe->mVelocities[11] = 1.2345f;
    probe->mVelocities[12] = -0.5f;
    probe->mVelocities[13] = 0.0004f;
    probe->mVelocities[14] = -0.0004f;
    probe->mVelocities[15] = 12.3459f;
    probe->mVelocities[16] = 2.0f;
    // Joint 14 has the same value but is written as plain 0. Both are cut to the integer 0, which
    // has no sign, and the head yaw is negated after that.
    probe->mVelocities[2] = -0.0004f;
    probe->mVelocities[1] = -0.0019f;
    const std::string text = Cycle(*probe);
    EXPECT_NE(text.find("(lle1 1.234)(rle1 -0.5)(lle2 0)(rle2 0)(lle3 12.345)(rle3 2)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(he2 -0.001)(he1 -0)"), std::string::npos) << text;
}

TEST_F(ActionTest, EveryValueIsWrittenAsTheStreamWritesTheCutFloat) {
    // the reference: t = 1000 v in float, cut to an int, divided by 1000 in float, then written
    // as a double with a stream's default formatting (the head yaw negated)
    const auto reference = [](float v, bool negate) {
        // The cast drops the fraction toward zero, so -1.9 becomes -1 and not -2, and a negative
        // zero loses its sign.
        const int cut = static_cast<int>(1000.0f * v);
        double w = static_cast<float>(cut) / 1000.0f;
        if (negate) w = -w;
        std::ostringstream out;
        out << w;
        return out.str();
    };
    auto probe = Install<ProbeSkill>("probe");
    probe->mUseLaw = false;
    std::vector<float> values;
    // The added 0.0004 leaves a fraction to drop: -100000 becomes -99.9996, which is cut to
    // -99.999. The values stay within 100 in size, so the reference needs no limit of its own.
    for (int millis = -100000; millis <= 100000; millis += 7)
        values.push_back(millis / 1000.0f + 0.0004f);
    for (float v : {0.0f, -0.0f, 0.001f, -0.001f, 0.0009f, -0.0009f, 0.01f, 0.1f, 0.5f, 1.0f,
                    9.999f, 10.0f, 99.999f, 100.0f, -100.0f, 3.4906585f, -5.2359877f})
        values.push_back(v);
    for (size_t first = 0; first < values.size(); first += kJointCount) {
        std::string expected;
        // Joint numbers in the order in which the text lists them. Entry k here belongs to entry k
        // of kNames, so the two tables must change together; the head comes last, with joint 1 as
        // he2 and joint 2 as he1.
        static const int kOrder[kJointCount] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                22, 3,  4,  5,  6,  7,  8,  9,  10, 1,  2};
        static const char* kNames[kJointCount] = {
            "(lle1 ", "(rle1 ", "(lle2 ", "(rle2 ", "(lle3 ", "(rle3 ", "(lle4 ", "(rle4 ",
            "(lle5 ", "(rle5 ", "(lle6 ", "(rle6 ", "(lae1 ", "(rae1 ", "(lae2 ", "(rae2 ",
            "(lae3 ", "(rae3 ", "(lae4 ", "(rae4 ", "(he2 ",  "(he1 "};
        for (int k = 0; k < kJointCount; ++k) {
            // The 28589 values do not divide evenly by 22. The last batch has 11 left and takes
            // the other 11 from the start of the list instead of reading past its end.
            const float v = values[(first + k) % values.size()];
            probe->mVelocities[kOrder[k]] = v;
            expected += kNames[k] + reference(v, kOrder[k] == 2) + ")";
        }
        // Calling Execute directly is enough here, because the copied velocities do not depend on
        // joint angles.
        probe->Execute();
        ASSERT_EQ(probe->GetCommand(), expected);
    }
}

TEST_F(ActionTest, NonFiniteAndHugeVelocitiesStayOutOfTheText) {
    auto probe = Install<ProbeSkill>("probe");
    probe->mUseLaw = false;
    // Non-finite velocities become 0, while a merely huge one is limited to 100. This has to
    // happen before the cut to thousandths, because converting NaN, infinity or 1e12 to an int is
    // undefined in C++.
    probe->mVelocities[11] = std::numeric_limits<float>::quiet_NaN();
    probe->mVelocities[12] = std::numeric_limits<float>::infinity();
    probe->mVelocities[13] = -std::numeric_limits<float>::infinity();
    probe->mVelocities[14] = 1e9f;
    probe->mVelocities[2] = std::numeric_limits<float>::quiet_NaN();
    const std::string text = Cycle(*probe);
    EXPECT_NE(text.find("(lle1 0)(rle1 0)(lle2 0)(rle2 100)"), std::string::npos) << text;
    EXPECT_NE(text.find("(he1 -0)"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(ActionTest, EveryCycleStartsFromZeroVelocities) {
    auto probe = Install<ProbeSkill>("probe");
    probe->mUseLaw = false;
    probe->mVelocities[5] = 1.0f;
    EXPECT_NE(Cycle(*probe), kAllZero);
    probe->mVelocities[5] = 0.0f;
    EXPECT_EQ(Cycle(*probe), kAllZero);
}

TEST_F(ActionTest, JointAngleOutsideTheNumberingIsMinus1000) {
    auto probe = Install<ProbeSkill>("probe");
    SetJoint(22, 12.5f);
    Cycle(*probe);
    // 0 and 23 lie just outside the valid numbers 1 to 22; joint 22 is read as well to show that
    // the upper end still works.
    EXPECT_EQ(probe->GetJointAngle(0), -1000.0f);
    EXPECT_EQ(probe->GetJointAngle(23), -1000.0f);
    EXPECT_EQ(probe->GetJointAngle(22), 12.5f);
}

TEST_F(ActionTest, ScriptFunctionReadsTheAngleOfDerivedSkills) {
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Action)), "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(KeepPos)), "korvan/");
    auto keep =
        boost::dynamic_pointer_cast<KeepPos>(mCore->CreateNode("korvan/KeepPos", kDir + "keeppos"));
    ASSERT_TRUE(keep);
    SetJoint(7, -33.5f);
    Cycle(*keep);

    // Invoke reports success for bad arguments too, so a wrong count or joint number shows up just
    // in the value, as -1000.
    const auto call = [&](const zeitgeist::ParameterList& args) {
        zeitgeist::GCValue out;
        EXPECT_TRUE(keep->GetClass()->Invoke(keep.get(), "getCurrentJointAngle", args, out));
        float value = 0;
        EXPECT_TRUE(out.GetFloat(value));
        return value;
    };
    zeitgeist::ParameterList id7;
    id7.AddValue(7);
    EXPECT_EQ(call(id7), -33.5f);
    zeitgeist::ParameterList text7;
    // A number given as text is accepted like the number itself.
    text7.AddValue(std::string("7"));
    EXPECT_EQ(call(text7), -33.5f);
    zeitgeist::ParameterList none;
    EXPECT_EQ(call(none), -1000.0f);
    zeitgeist::ParameterList two;
    two.AddValue(7);
    two.AddValue(8);
    EXPECT_EQ(call(two), -1000.0f);
    zeitgeist::ParameterList outside;
    outside.AddValue(23);
    EXPECT_EQ(call(outside), -1000.0f);
}

TEST_F(ActionTest, ScriptFunctionWorksFromRuby) {
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Action)), "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(KeepPos)), "korvan/");
    auto keep =
        boost::dynamic_pointer_cast<KeepPos>(mCore->CreateNode("korvan/KeepPos", kDir + "keeppos"));
    ASSERT_TRUE(keep);
    SetJoint(20, 12.25f);
    Cycle(*keep);
    const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    // The path must lead to the node created above. Eval is checked for success alone, so the
    // angles come back through script variables.
    ASSERT_TRUE(
        script->Eval("k = get('/sys/server/korvan1/keeppos'); "
                     "setVar('Skill.Angle', k.getCurrentJointAngle(20)); "
                     "setVar('Skill.Outside', k.getCurrentJointAngle(0))"));
    float angle = 0.0f;
    EXPECT_TRUE(script->GetVariable("Skill.Angle", angle));
    EXPECT_EQ(angle, 12.25f);
    EXPECT_TRUE(script->GetVariable("Skill.Outside", angle));
    EXPECT_EQ(angle, -1000.0f);
}

TEST_F(ActionTest, UnlinkReleasesTheWorldModel) {
    auto probe = Install<ProbeSkill>("probe");
    // Comparing with the earlier count keeps the test independent of how many other holders the
    // world model has.
    const long before = mWM.use_count();
    probe->Unlink();
    EXPECT_EQ(mWM.use_count(), before - 1);
}

}  // namespace
}  // namespace skill_test

namespace skill_test {
namespace {

struct FallCase {
    float roll;
    int type;
};
class ClassifyFallTest : public ::testing::TestWithParam<FallCase> {};

TEST_P(ClassifyFallTest, LimitsAreOpen) {
    EXPECT_EQ(ClassifyFall(GetParam().roll), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Rolls, ClassifyFallTest,
                         ::testing::Values(FallCase{-10.0f, 0}, FallCase{-10.01f, 1},
                                           FallCase{10.0f, 0}, FallCase{10.01f, 2},
                                           FallCase{0.0f, 0}));

TEST(RotateByAngleTest, TurnsAndMirrorsTheSecondAxis) {
    const salt::Vector2f r = RotateByAngle(salt::Vector2f(1.0f, 0.0f), 90.0f);
    EXPECT_NEAR(r.x(), 0.0f, 1e-6);
    EXPECT_NEAR(r.y(), 1.0f, 1e-6);
    // Even at 0 degrees (0, 1) comes out as (0, -1), so callers get a flipped second axis and not
    // a plain rotation.
    const salt::Vector2f s = RotateByAngle(salt::Vector2f(0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(s.x(), 0.0f, 1e-6);
    EXPECT_NEAR(s.y(), -1.0f, 1e-6);
}

}  // namespace
}  // namespace skill_test

namespace skill_test {
namespace {

TEST(WrapAngleTest, HugeAndNonFiniteAnglesEndQuickly) {
    EXPECT_EQ(WrapAngle180(190.0f), -170.0f);
    // -540 + 360 = -180, so the lower end is itself a valid result and is not moved to +180.
    EXPECT_EQ(WrapAngle180(-540.0f), -180.0f);
    // Neighbouring floats near 1e30 lie much further apart than 360, so subtracting full turns in
    // a loop would never change the value.
    const float huge = WrapAngle180(1e30f);
    EXPECT_GE(huge, -180.0f);
    EXPECT_LE(huge, 180.0f);
    EXPECT_TRUE(std::isnan(WrapAngle180(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(WrapAngle180(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(ActionTest, AbsurdJointAnglesAndTimeGiveNoVelocity) {
    auto keep = Install<KeepPos>("keeppos");
    // Joints 15 and 16 are written as lle3 and rle3. The time set below is close to the largest
    // float, about 3.4e38, so arithmetic on it can easily overflow.
    SetJoint(15, std::numeric_limits<float>::infinity());
    SetJoint(16, std::numeric_limits<float>::quiet_NaN());
    mWM->mSimTime = 3e38f;
    const std::string text = Cycle(*keep);
    EXPECT_NE(text.find("(lle3 0)(rle3 0)"), std::string::npos) << text;
}

}  // namespace
}  // namespace skill_test
