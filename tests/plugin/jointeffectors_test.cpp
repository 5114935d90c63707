/*
 * Checks how the joint effectors turn a command text into a motor velocity on the joint above
 * them. Each test builds an arm with a joint and, in most cases, hangs the effector below that
 * joint; Command then parses the text, asks the effector for an action and realises it. The
 * outcome is read back from the joint's ODE parameters, or from whether the arm's body is awake.
 * Hinge commands run from a table of cases, while the other joint kinds have tests of their own.
 */
#include "plugin/jointeffectors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/sexpparser.h"
#include "localsimfixture.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/universaljoint.h"

using salt::Vector3f;

namespace {

// An arm on a joint to the world, driven by the effector below the joint.
class JointEffectorsTest : public korvanti_test::LocalSimFixture {
protected:
    // Without a second body the joint gets a null pointer and ties the arm to the world. A hinge2
    // joint needs two bodies in ODE, so its tests ask for the extra base part.
    template <class J>
    boost::shared_ptr<J> MakeJoint(const std::string& jointClass, bool toSecondBody = false) {
        MakePart("/usr/scene/arm", Vector3f(0, 0, 1));
        auto joint = Make<J>(jointClass, "/usr/scene/arm/joint");
        boost::shared_ptr<oxygen::Body> second;
        if (toSecondBody) {
            MakePart("/usr/scene/base", Vector3f(0, 0, 2));
            second = BodyOf("/usr/scene/base");
        }
        joint->Attach(BodyOf("/usr/scene/arm"), second);
        return joint;
    }

    // Parses the command as the game control server does and realises it; false when refused.
    bool Command(oxygen::Effector& effector, const std::string& text) {
        auto predicates = SexpParser().Parse(text);
        // Text that yields no predicate, or more than one, counts as refused before the effector
        // sees it.
        if (predicates->GetSize() != 1) return false;
        // A refused command comes back as a null action, and Realize is then not called.
        auto action = effector.GetActionObject(*predicates->begin());
        return action && effector.Realize(action);
    }
};

// One row of the command table. For a refused command the velocity is not looked at, since the
// joint must keep the value it had.
struct HingeCase {
    const char* command;
    bool limited;  // first-axis maximum of 1.0 set
    bool accepted;
    float velocity;         // dParamVel after the command, rad/s
    const char* errorLine;  // expected error-log line, or empty
};

class HingeEffectorTest : public JointEffectorsTest,
                          public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeEffectorTest, CommandSetsTheMotorVelocity) {
    const HingeCase& c = GetParam();
    if (*c.errorLine != '\0') ExpectErrorLine(c.errorLine);
    auto hinge = MakeJoint<oxygen::HingeJoint>("oxygen/HingeJoint");
    // The limit is set as -1, yet the rows expect 2.5 to be cut to 1 and -2.5 to -1: the sign of
    // the limit must not matter.
    if (c.limited) hinge->SetJointMaxSpeed1(-1.0f);
    // A marker that no row produces: if a refused command touched the motor, the 7 would be gone.
    hinge->SetParameter(dParamVel, 7.0f);
    auto effector = Make<HingeEffector>("HingeEffector", "/usr/scene/arm/joint/lle1");
    EXPECT_EQ(Command(*effector, c.command), c.accepted);
    EXPECT_FLOAT_EQ(hinge->GetParameter(dParamVel), c.accepted ? c.velocity : 7.0f);
}

// The rows also fix how odd input is read: a word such as abc counts as velocity 0 and is
// accepted, surplus values are ignored, and a missing value, a nested list or another effector's
// name is refused with a log line.
INSTANTIATE_TEST_SUITE_P(
    Commands, HingeEffectorTest,
    ::testing::Values(HingeCase{"(lle1 2.5)", true, true, 1.0f, ""},
                      HingeCase{"(lle1 -2.5)", true, true, -1.0f, ""},
                      HingeCase{"(lle1 0.3)", true, true, 0.3f, ""},
                      HingeCase{"(lle1 2.5)", false, true, 2.5f, ""},
                      HingeCase{"(lle1 abc)", false, true, 0.0f, ""},
                      HingeCase{"(lle1 0.5 9 9)", false, true, 0.5f, ""},
                      HingeCase{"(lle1)", false, false, 0.0f,
                                "ERROR: (HingeEffector) motor velocity expected"},
                      HingeCase{"(lle1 (0.5))", false, false, 0.0f,
                                "ERROR: (HingeEffector) motor velocity expected"},
                      HingeCase{"(rle1 0.5)", false, false, 0.0f,
                                "ERROR: (HingeEffector) invalid predicaterle1"}));

TEST_F(JointEffectorsTest, OnlyAMotionWakesARestingBody) {
    MakeJoint<oxygen::HingeJoint>("oxygen/HingeJoint");
    auto effector = Make<HingeEffector>("HingeEffector", "/usr/scene/arm/joint/lle1");
    auto body = BodyOf("/usr/scene/arm");
    // Puts the body to sleep by hand, as ODE does with a body that has come to rest.
    body->Disable();
    // A zero velocity is accepted but must leave the body asleep, so that idle motors do not keep
    // a resting robot awake; even 0.01 has to wake it, or the motor would have no effect.
    ASSERT_TRUE(Command(*effector, "(lle1 0)"));
    EXPECT_FALSE(body->IsEnabled());
    ASSERT_TRUE(Command(*effector, "(lle1 0.01)"));
    EXPECT_TRUE(body->IsEnabled());
}

TEST_F(JointEffectorsTest, Hinge2TakesDegreesPerSecondOnItsSecondAxis) {
    auto hinge2 = MakeJoint<oxygen::Hinge2Joint>("oxygen/Hinge2Joint", true);
    auto effector = Make<Hinge2Effector>("Hinge2Effector", "/usr/scene/arm/joint/wheel");
    ASSERT_TRUE(Command(*effector, "(wheel 90)"));
    // 90 degrees per second are about 1.571 rad/s, written to the second axis. The plain hinge
    // effector takes its number as rad/s without converting it.
    EXPECT_NEAR(hinge2->GetParameter(dParamVel2), M_PI / 2, 1e-6);
}

TEST_F(JointEffectorsTest, Hinge2RefusalsNameTheirOwnTexts) {
    ExpectErrorLine("ERROR: (KickEffector) motor velocity expected");
    MakeJoint<oxygen::Hinge2Joint>("oxygen/Hinge2Joint", true);
    auto effector = Make<Hinge2Effector>("Hinge2Effector", "/usr/scene/arm/joint/wheel");
    EXPECT_FALSE(Command(*effector, "(wheel)"));
}

TEST_F(JointEffectorsTest, UniversalJointNeedsTwoVelocitiesAndLimitsEachAxis) {
    ExpectErrorLine("ERROR: (UniversalJointEffector) motor velocity2 expected");
    auto universal = MakeJoint<oxygen::UniversalJoint>("oxygen/UniversalJoint");
    // Limiting just the second axis shows that the limits are separate: of the command (2 2) the
    // first axis keeps 2.0 and the second is cut to 0.5.
    universal->SetJointMaxSpeed2(0.5f);
    auto effector =
        Make<UniversalJointEffector>("UniversalJointEffector", "/usr/scene/arm/joint/hip");
    EXPECT_FALSE(Command(*effector, "(hip 1)"));

    ASSERT_TRUE(Command(*effector, "(hip 2 2)"));
    EXPECT_FLOAT_EQ(universal->GetParameter(dParamVel), 2.0f);
    EXPECT_FLOAT_EQ(universal->GetParameter(dParamVel2), 0.5f);

    auto body = BodyOf("/usr/scene/arm");
    body->Disable();
    // The first velocity is zero, so the body wakes because of the second one alone.
    ASSERT_TRUE(Command(*effector, "(hip 0 1)"));
    EXPECT_TRUE(body->IsEnabled());
}

TEST_F(JointEffectorsTest, EffectorNamesItsCommandAfterItsNode) {
    // GetName gives a fixed name per class, even for an effector outside the tree, whereas the
    // command word comes from the node's name, here he1.
    EXPECT_EQ(HingeEffector().GetName(), "hinge");
    EXPECT_EQ(Hinge2Effector().GetName(), "hinge2");
    EXPECT_EQ(UniversalJointEffector().GetName(), "universaljoint");
    MakeJoint<oxygen::HingeJoint>("oxygen/HingeJoint");
    auto effector = Make<HingeEffector>("HingeEffector", "/usr/scene/arm/joint/he1");
    EXPECT_EQ(effector->GetPredicate(), "he1");
}

TEST_F(JointEffectorsTest, EffectorWithoutJointRefusesSilently) {
    ExpectErrorLine("(HingeEffector) ERROR: found no Joint parent");
    MakePart("/usr/scene/arm", Vector3f(0, 0, 1));
    // The effector hangs straight below the arm's Transform, so there is no joint above it to
    // drive and the command must be refused.
    auto effector = Make<HingeEffector>("HingeEffector", "/usr/scene/arm/lle1");
    EXPECT_FALSE(Command(*effector, "(lle1 1)"));
}

}  // namespace
