// Joints a user writes in the scene language, read into the local game while the agent's walk
// drives the shipped robot: two robot-sized parts, turned a quarter or a half turn or not at all,
// joined by one joint whose setters come in either order. A joint is taken when ODE can step it
// as it stands once its setters are read, whatever their order; else it is detached before the
// first step with one line. Either way ODE never aborts or fails, and the robot walks on.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/constants.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/joint.h"
#include "oxygen/physics/universaljoint.h"
#include "plugin/rubysceneimporter.h"
#include "support/debugwalk.h"
#include "zeitgeist/core.h"

namespace {

using salt::Vector3f;

// Cycles of 20 ms: 3 s, well past the steps where a joint ODE cannot take ended the process.
const int kSceneCycles = 150;
const float kDegToRad = 0.017453292f;

// Exact turns, as a whole local transform at pos: the columns of a rotation of whole quarter turns
// hold only 0 and 1, so that axes meet exactly, as ODE's checks see them.
std::string Turned(const std::string& columns, const std::string& pos) {
    return "(setLocalTransform " + columns + " " + pos + " 1)";
}
const std::string kNone = "1 0 0 0 0 1 0 0 0 0 1 0";
// A quarter turn about z (x to y), a half turn about z, a quarter turn about x (y to z).
const std::string kQuarterZ = "0 1 0 0 -1 0 0 0 0 0 1 0";
const std::string kHalfZ = "-1 0 0 0 0 -1 0 0 0 0 1 0";
const std::string kQuarterX = "1 0 0 0 0 0 1 0 0 -1 0 0";

const std::string kBox =
    "(node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1)) (node BoxCollider (setBoxLengths "
    "0.1 0.1 0.1) (node ContactJointHandler))";

// A part "name" at pos, turned by the columns given, with a 0.5 kg box of 0.1 m (or the body and
// collider statements given) and the statements given inside it.
std::string Part(const std::string& name, const std::string& pos, const std::string& columns,
                 const std::string& inside = "", const std::string& shape = kBox) {
    return "(node Transform (setName " + name + ") " + Turned(columns, pos) + " " + shape + " " +
           inside + ")";
}

std::string Joint(const std::string& jointClass, const std::string& calls) {
    return "(node " + jointClass + " (setName joint) " + calls + ")";
}

// A pair of boxes: one at (3 3 0.5) and, 0.2 m above it, one turned as given, holding the
// joint: the first body's x and the second's y, ODE's default axes, meet as the turns make them.
std::string TurnedPair(const std::string& upper, const std::string& lower,
                       const std::string& joint) {
    return Part("other", "3 3 0.5", lower) + Part("turned", "3 3 0.7", upper, joint);
}

std::string Stepped(const std::string& joint, const std::string& what) {
    return "Step of '/usr/scene/" + joint + "/joint/' refused the " + what;
}

template <class T>
boost::shared_ptr<T> Get(zeitgeist::Core& core, const std::string& path) {
    auto node = boost::dynamic_pointer_cast<T>(core.Get(path));
    EXPECT_TRUE(node) << path;
    return node;
}

void ExpectAlong(const Vector3f& got, const Vector3f& want) {
    EXPECT_GT(got.Dot(want), 0.9999f) << "(" << got << ") along (" << want << ")";
}

// A direction in the frame of the body of the part at path, in the world.
Vector3f InBody(zeitgeist::Core& core, const std::string& part, const Vector3f& direction) {
    return Get<oxygen::Body>(core, "/usr/scene/" + part + "/body")->GetRotation().Rotate(direction);
}

// An axis of the joint in the part at path, as ODE's getter of that axis has it.
Vector3f OdeAxis(zeitgeist::Core& core, const std::string& part,
                 void (*getter)(dJointID, dVector3)) {
    dVector3 v;
    getter(Get<oxygen::Joint>(core, "/usr/scene/" + part + "/joint")->GetODEJoint(), v);
    return oxygen::ToVector(v);
}

struct JointScene {
    const char* name;
    std::string scene;
    // The part holding the joint "joint".
    std::string part;
    // Pieces of the error lines it must write, one line each, in order.
    std::vector<std::string> errors;
    // Whether the joint holds its bodies in the end: taken, not detached by the step.
    bool holds;
    // Checks on the joint as ODE holds it right after the scene was read.
    std::function<void(zeitgeist::Core&)> taken = nullptr;
};

void PrintTo(const JointScene& c, std::ostream* os) {
    *os << c.name;
}

void Read(zeitgeist::Core& core, const std::string& statements) {
    auto importer = boost::dynamic_pointer_cast<RubySceneImporter>(
        core.Get(SERVER_PATH + "scene/RubySceneImporter"));
    auto root = boost::dynamic_pointer_cast<oxygen::BaseNode>(core.Get("/usr/scene"));
    ASSERT_TRUE(importer && root);
    const std::string scene = "(RubySceneGraph 0 1) (" + statements + ")";
    ASSERT_TRUE(importer->ParseScene(scene.data(), static_cast<int>(scene.size()), root,
                                     boost::shared_ptr<zeitgeist::ParameterList>()));
}

void RunScene(const JointScene& c) {
    korvanti_test::DebugWalk walk;
    ASSERT_TRUE(walk.Run(
        [&c](zeitgeist::Core& core) {
            Read(core, c.scene);
            if (c.taken) c.taken(core);
        },
        kSceneCycles));
    const std::vector<std::string> lines = walk.Errors();
    ASSERT_EQ(lines.size(), c.errors.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(c.errors[i]), std::string::npos) << lines[i];
    // A joint the step refused holds nothing; one taken holds on.
    auto joint = Get<oxygen::Joint>(walk.Core(), "/usr/scene/" + c.part + "/joint");
    const bool attached =
        joint->GetBody(oxygen::Joint::BI_FIRST) || joint->GetBody(oxygen::Joint::BI_SECOND);
    EXPECT_EQ(attached, c.holds) << c.part;
    walk.ExpectWalkedThrough();
}

class JointScenes : public ::testing::TestWithParam<JointScene> {};

TEST_P(JointScenes, AreTakenAsODEWillStepThemOrDetachedAndTheRobotWalksOn) {
    korvanti_test::ExpectCleanRunInItsOwnProcess([] { RunScene(GetParam()); });
}

// Hinge-2 axes as a user gives them: the steering axis up, the wheel axis along
// the turned part's y.
void ExpectGivenHinge2Axes(zeitgeist::Core& core) {
    ExpectAlong(OdeAxis(core, "turned", dJointGetHinge2Axis1),
                InBody(core, "turned", Vector3f(0, 0, 1)));
    ExpectAlong(OdeAxis(core, "turned", dJointGetHinge2Axis2),
                InBody(core, "turned", Vector3f(0, 1, 0)));
    const Vector3f anchor = Get<oxygen::Hinge2Joint>(core, "/usr/scene/turned/joint")
                                ->GetAnchor(oxygen::Joint::BI_FIRST);
    EXPECT_LT((anchor - Vector3f(3, 3, 0.6f)).Length(), 1e-4f);
}

const std::string kHinge2Axes = "(setAnchor 0 0 -0.1) (setAxis1 0 0 1) (setAxis2 0 1 0)";
const std::string kAttachPair = "(attach ../body ../../other/body)";

INSTANTIATE_TEST_SUITE_P(
    Taken, JointScenes,
    ::testing::Values(
        JointScene{"Hinge2AxesBeforeAttachOnAQuarterTurn",
                   // The first body's x lies along the second's y: ODE's attach aborted.
                   TurnedPair(kQuarterZ, kNone, Joint("Hinge2Joint", kHinge2Axes + kAttachPair)),
                   "turned",
                   {},
                   true,
                   ExpectGivenHinge2Axes},
        JointScene{"Hinge2AxesAfterAttachOnAHalfTurnAboveAQuarterTurn",
                   TurnedPair(kHalfZ, kQuarterZ, Joint("Hinge2Joint", kAttachPair + kHinge2Axes)),
                   "turned",
                   {},
                   true,
                   ExpectGivenHinge2Axes},
        JointScene{"UniversalAxesAfterAttachOnAQuarterTurn",
                   TurnedPair(kQuarterZ, kNone, Joint("UniversalJoint", kAttachPair + kHinge2Axes)),
                   "turned",
                   {},
                   true,
                   [](zeitgeist::Core& core) {
                       ExpectAlong(OdeAxis(core, "turned", dJointGetUniversalAxis1),
                                   InBody(core, "turned", Vector3f(0, 0, 1)));
                       ExpectAlong(OdeAxis(core, "turned", dJointGetUniversalAxis2),
                                   InBody(core, "turned", Vector3f(0, 1, 0)));
                   }},
        JointScene{
            "UniversalsDefaultSecondAxisIsTheSecondBodysY",
            // The lower part is turned a quarter about x: its y is the world's z.
            TurnedPair(kNone, kQuarterX, Joint("UniversalJoint", kAttachPair + "(setAxis1 1 0 0)")),
            "turned",
            {},
            true,
            [](zeitgeist::Core& core) {
                ExpectAlong(OdeAxis(core, "turned", dJointGetUniversalAxis2), Vector3f(0, 0, 1));
            }},
        JointScene{"AHingeAttachedFirstOnALightSphereAboveABox",
                   // ODE holds the joint at the sphere's centre until the anchor comes.
                   Part("carrier", "3 3 0.3", kNone, "",
                        "(node Body (setName body) (setBoxTotal 1 0.1 0.1 0.1))") +
                       Part("joint", "3 3 0.55", kNone,
                            Joint("HingeJoint",
                                  "(attach ../body ../../carrier/body) (setAnchor 0 0 0)"
                                  " (setAxis 1 0 0)"),
                            "(node Body (setName body) (setSphereTotal 0.001 0.01))"),
                   "joint",
                   {},
                   true,
                   [](zeitgeist::Core& core) {
                       const Vector3f anchor =
                           Get<oxygen::HingeJoint>(core, "/usr/scene/joint/joint")
                               ->GetAnchor(oxygen::Joint::BI_SECOND);
                       EXPECT_LT((anchor - Vector3f(3, 3, 0.55f)).Length(), 1e-4f);
                   }},
        JointScene{"ABallJointToTheWorldAttachedFirstNineMetresOut",
                   Part("far", "9 0 0.3", kNone,
                        Joint("BallJoint", "(attach ../body \"\") (setAnchor 0 0 0.1)"),
                        "(node Body (setName body) (setBoxTotal 0.2 0.03 0.03 0.03))"),
                   "far",
                   {},
                   true,
                   nullptr},
        JointScene{
            "AHingeToTheWorldComingFirstAttachedFirstNineMetresOut",
            // ODE holds it at the origin until the anchor comes, 9 m from the part.
            Part("far", "9 0 0.3", kNone,
                 Joint("HingeJoint", "(attach \"\" ../body) (setAnchor 0 0 0.1) (setAxis 0 1 0)"),
                 "(node Body (setName body) (setBoxTotal 0.2 0.03 0.03 0.03))"),
            "far",
            {},
            true,
            [](zeitgeist::Core& core) {
                const Vector3f anchor = Get<oxygen::HingeJoint>(core, "/usr/scene/far/joint")
                                            ->GetAnchor(oxygen::Joint::BI_SECOND);
                EXPECT_LT((anchor - Vector3f(9, 0, 0.4f)).Length(), 1e-4f);
            }},
        JointScene{"AStopRangeMovedUpInTheNaturalOrder",
                   TurnedPair(kNone, kNone,
                              Joint("HingeJoint",
                                    kAttachPair + "(setAnchor 0 0 -0.1) (setAxis 1 0 0)"
                                                  " (setLowStopDeg 0 -10) (setHighStopDeg 0 10)"
                                                  " (setLowStopDeg 0 20) (setHighStopDeg 0 30)")),
                   "turned",
                   {},
                   true,
                   [](zeitgeist::Core& core) {
                       auto joint = Get<oxygen::Joint>(core, "/usr/scene/turned/joint");
                       EXPECT_NEAR(joint->GetParameter(dParamLoStop), 20 * kDegToRad, 1e-6);
                       EXPECT_NEAR(joint->GetParameter(dParamHiStop), 30 * kDegToRad, 1e-6);
                   }},
        JointScene{
            "AJointInATransformOtherThanItsFirstBodys",
            // Anchor and axis are in the first body's frame, wherever the joint sits.
            TurnedPair(kQuarterZ, kNone, "") +
                Part("holder", "-2 1 0.2", kQuarterX,
                     Joint("HingeJoint",
                           "(attach ../../turned/body ../../other/body)"
                           " (setAnchor 0.05 0 -0.1) (setAxis 1 0 0)"),
                     ""),
            "holder",
            {},
            true,
            [](zeitgeist::Core& core) {
                auto joint = Get<oxygen::HingeJoint>(core, "/usr/scene/holder/joint");
                // The turned part's x is the world's y.
                EXPECT_LT(
                    (joint->GetAnchor(oxygen::Joint::BI_FIRST) - Vector3f(3, 3.05f, 0.6f)).Length(),
                    1e-4f);
                ExpectAlong(joint->GetAxis(), Vector3f(0, 1, 0));
            }},
        JointScene{"AMassAfterARefusedAnchorIsJudgedOnTheAnchorThatStayed",
                   Part("base", "3 3 0.3", kNone,
                        Joint("HingeJoint",
                              "(attach ../body \"\") (setAnchor 0 0 0.1) (setAnchor 0 0 2e5)")) +
                       "(select base (select body (setBoxTotal 0.05 0.05 0.05 0.05))"
                       " (select joint (setLowStopDeg 0 -30)))",
                   "base",
                   {"setAnchor of '/usr/scene/base/joint/' refused the anchor (0 0 200000) m"},
                   true,
                   [](zeitgeist::Core& core) {
                       EXPECT_FLOAT_EQ(Get<oxygen::Body>(core, "/usr/scene/base/body")->GetMass(),
                                       0.05f);
                       const Vector3f anchor =
                           Get<oxygen::HingeJoint>(core, "/usr/scene/base/joint")
                               ->GetAnchor(oxygen::Joint::BI_FIRST);
                       EXPECT_LT((anchor - Vector3f(3, 3, 0.4f)).Length(), 1e-4f);
                   }}),
    [](const ::testing::TestParamInfo<JointScene>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Detached, JointScenes,
    ::testing::Values(
        JointScene{"Hinge2LeftWithoutAxesWhoseDefaultsMeet",
                   TurnedPair(kQuarterZ, kNone,
                              Joint("Hinge2Joint", kAttachPair + "(setAnchor 0 0 -0.1)")),
                   "turned",
                   {Stepped("turned", "default axes (world) (")},
                   false},
        JointScene{
            "Hinge2GivenOneAxisAlongTheOthersDefault",
            TurnedPair(kNone, kNone, Joint("Hinge2Joint", kAttachPair + "(setAxis1 0 1 0)")),
            "turned",
            {Stepped("turned", "axes (world, one of them ODE's default) (0 1 0) and (0 1 0)")},
            false},
        JointScene{"UniversalLeftWithoutAxesWhoseDefaultsMeet",
                   TurnedPair(kQuarterZ, kNone, Joint("UniversalJoint", kAttachPair)),
                   "turned",
                   {Stepped("turned", "default axes (world)")},
                   false},
        JointScene{"UniversalToTheWorldComingFirstOnAQuarterTurn",
                   // With the world first ODE's first axis is the world's y, the second the
                   // body's x.
                   Part("lone", "3 3 0.3", kQuarterZ,
                        Joint("UniversalJoint", "(attach \"\" ../body) (setAnchor 0 0 0)")),
                   "lone",
                   {Stepped("lone", "default axes (world)")},
                   false},
        JointScene{"AStopRangeLeftCrossed",
                   TurnedPair(kNone, kNone,
                              Joint("HingeJoint", kAttachPair +
                                                      "(setLowStopDeg 0 -10) (setHighStopDeg 0 10)"
                                                      " (setLowStopDeg 0 20)")),
                   "turned",
                   {Stepped("turned", "stops 20 deg (low) and 10 deg (high) of axis 0")},
                   false}),
    [](const ::testing::TestParamInfo<JointScene>& info) { return std::string(info.param.name); });

}  // namespace
