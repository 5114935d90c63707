// Values ODE cannot take, given the way a user gives them: a scene snippet read by the scene
// importer into the local simulation's field with the robot standing on it (the field from
// "rsg/agent/soccer.rsg", the robot from "rsg/agent/nao/nao.rsg"), or a wrapper's method. Each
// refused value writes exactly one error line naming the method, the node and the value, keeps
// the value there was, and the simulation steps on; plausible values are still taken.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/physics/world.h"
#include "plugin/rubysceneimporter.h"
#include "support/localrobot.h"

namespace {

using salt::Vector3f;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const std::string kRobot = "/usr/scene/AgentAspect1/spacenao/";

// Public: the table's rows look into it.
class PhysicsValuesFixture : public korvanti_test::LocalRobotFixture {
public:
    zeitgeist::Core& Core() { return *mCore; }
    const boost::shared_ptr<oxygen::Body>& Ball() const { return mBall; }

    /** Reads a snippet of scene statements below the node at path, as a scene file's. */
    void Read(const std::string& path, const std::string& statements) {
        auto importer = boost::dynamic_pointer_cast<RubySceneImporter>(
            mCore->Get(SERVER_PATH + "scene/RubySceneImporter"));
        auto root = boost::dynamic_pointer_cast<oxygen::BaseNode>(mCore->Get(path));
        ASSERT_TRUE(importer && root) << path;
        const std::string scene = "(RubySceneGraph 0 1) (" + statements + ")";
        importer->ParseScene(scene.data(), static_cast<int>(scene.size()), root,
                             boost::shared_ptr<zeitgeist::ParameterList>());
    }

    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) Step();
    }

    template <class T>
    boost::shared_ptr<T> Get(const std::string& path) {
        auto node = boost::dynamic_pointer_cast<T>(mCore->Get(path));
        EXPECT_TRUE(node) << path;
        return node;
    }

    /** The error lines written so far, taken out of the capture. */
    std::vector<std::string> TakeErrorLines() {
        mCore->GetLogServer()->Flush();
        std::vector<std::string> lines = mErrors->Lines();
        mErrors->Clear();
        return lines;
    }

    /** Every body of the scene is where a finite number puts it. */
    void ExpectFiniteBodies() {
        std::list<boost::shared_ptr<oxygen::Body> > bodies;
        boost::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get("/usr/scene"))
            ->ListChildrenSupportingClass<oxygen::Body>(bodies, true);
        for (const auto& body : bodies)
            EXPECT_TRUE(salt::IsFinite(body->GetPosition())) << body->GetFullPath();
    }
};

// Two 0.5 kg boxes in the air away from the robot, "a" above "b", and a joint of the given class
// in "b" attached to both (b first), then the calls given for it.
std::string TwoParts(const std::string& jointClass, const std::string& calls) {
    const std::string box =
        "(node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
        "(node BoxCollider (setBoxLengths 0.1 0.1 0.1)"
        " (node ContactJointHandler))";
    return "(node Transform (setName a) (setLocalPos 2 2 0.6) " + box +
           ")(node Transform (setName b) (setLocalPos 2 2 0.4) " + box + "(node " + jointClass +
           " (setName joint) (attach ../body ../../a/body) " + calls + "))";
}

struct ValueCase {
    const char* name;
    // The node the snippet is read below, and the snippet (empty: none).
    std::string root;
    std::string snippet;
    // What the case does through a method, before the snippet.
    std::function<void(PhysicsValuesFixture&)> call;
    // Pieces of the error lines it must write, one line each, in order (none: taken).
    std::vector<std::string> errors;
    // Checks after the stepping: a refused value left the previous one, a taken one holds.
    std::function<void(PhysicsValuesFixture&)> kept;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsValues : public PhysicsValuesFixture,
                      public ::testing::WithParamInterface<ValueCase> {};

TEST_P(PhysicsValues, AreRefusedWithOneLineOrTakenAndTheSimulationStepsOn) {
    const ValueCase& c = GetParam();
    if (c.call) c.call(*this);
    if (!c.snippet.empty()) Read(c.root, c.snippet);
    // The stepping is where most of these ended the process.
    Run(3.0f);
    const std::vector<std::string> lines = TakeErrorLines();
    ASSERT_EQ(lines.size(), c.errors.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(c.errors[i]), std::string::npos) << lines[i];
    if (c.kept) c.kept(*this);
    ExpectFiniteBodies();
}

// The robot's left thigh hinge: anchor (0 -0.01 0.04) in the thigh, axis x.
void ThighHingeKept(PhysicsValuesFixture& f) {
    auto joint = f.Get<oxygen::HingeJoint>(kRobot + "lthigh/joint");
    auto thigh = joint->GetBody(oxygen::Joint::BI_FIRST);
    const Vector3f anchor = thigh->GetWorldTransform().Transform(Vector3f(0, -0.01f, 0.04f));
    EXPECT_LT((joint->GetAnchor(oxygen::Joint::BI_FIRST) - anchor).Length(), 0.01f);
    EXPECT_GT(std::fabs(joint->GetAxis().Dot(thigh->GetRotation().Rotate(Vector3f(1, 0, 0)))),
              0.999f);
}

std::string Refused(const std::string& method, const std::string& path, const std::string& what) {
    return method + " of '" + path + "' refused the " + what;
}

const std::string kBox = "/usr/scene/b/";

// An axis (0 or 1) of the hinge-2 joint of TwoParts lies along y.
void ExpectHinge2AxisAlongY(PhysicsValuesFixture& f, int axis) {
    const dJointID joint = f.Get<oxygen::Joint>(kBox + "joint")->GetODEJoint();
    dVector3 v;
    if (axis == 0) {
        dJointGetHinge2Axis1(joint, v);
    } else {
        dJointGetHinge2Axis2(joint, v);
    }
    EXPECT_NEAR(std::fabs(v[1]), 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, PhysicsValues,
    ::testing::Values(
        ValueCase{
            "AJointAttachedToOneBodyTwice",
            "/usr/scene",
            "(node Transform (setName c) (setLocalPos 2 2 0.3)"
            " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
            " (node HingeJoint (setName joint) (attach ../body ../body)))",
            nullptr,
            {Refused("attach", "/usr/scene/c/joint/",
                     "bodies '/usr/scene/c/body/' and '/usr/scene/c/body/'")},
            [](PhysicsValuesFixture& f) {
                EXPECT_FALSE(
                    f.Get<oxygen::Joint>("/usr/scene/c/joint")->GetBody(oxygen::Joint::BI_FIRST));
            }},
        ValueCase{"AJointAttachedToABodyOfAnotherWorld",
                  "/usr/scene",
                  TwoParts("HingeJoint", "(attach ../body /usr/other/part/body)"),
                  [](PhysicsValuesFixture& f) {
                      // A second scene with its own world and a body in it.
                      f.Core().CreateNode("oxygen/Scene", "/usr/other");
                      f.Core().CreateNode("oxygen/World", "/usr/other/world");
                      f.Core().CreateNode("oxygen/Space", "/usr/other/space");
                      f.Core().CreateNode("oxygen/Transform", "/usr/other/part");
                      f.Core().CreateNode("oxygen/Body", "/usr/other/part/body");
                  },
                  {Refused("attach", kBox + "joint/", "body '/usr/other/part/body/'")},
                  [](PhysicsValuesFixture& f) {
                      auto joint = f.Get<oxygen::Joint>(kBox + "joint");
                      EXPECT_EQ(joint->GetBody(oxygen::Joint::BI_SECOND),
                                f.Get<oxygen::Body>("/usr/scene/a/body"));
                  }},
        ValueCase{"AZeroHingeAxis",
                  kRobot + "lthigh/joint",
                  "(setAxis 0 0 0)",
                  nullptr,
                  {Refused("setAxis", kRobot + "lthigh/joint/", "axis (0 0 0)")},
                  ThighHingeKept},
        ValueCase{"AZeroFirstUniversalAxis",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 0 0 0)"),
                  nullptr,
                  {Refused("setAxis1", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"AZeroSecondUniversalAxis",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 0 0 1) (setAxis2 0 0 0)"),
                  nullptr,
                  {Refused("setAxis2", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"ParallelUniversalAxes",
                  "/usr/scene",
                  TwoParts("UniversalJoint", "(setAxis1 1 0 0) (setAxis2 -1 0 0)"),
                  nullptr,
                  {Refused("setAxis2", kBox + "joint/",
                           "axis (-1 0 0): it is parallel to the other axis (1 0 0)")},
                  nullptr},
        ValueCase{"AZeroSliderAxis",
                  "/usr/scene",
                  TwoParts("SliderJoint", "(setAxis 0 0 0)"),
                  nullptr,
                  {Refused("setAxis", kBox + "joint/", "axis (0 0 0)")},
                  nullptr},
        ValueCase{"ParallelHinge2Axes",
                  "/usr/scene",
                  TwoParts("Hinge2Joint", "(setAxis1 0 0 1) (setAxis2 0 0 1)"),
                  nullptr,
                  {Refused("setAxis2", kBox + "joint/",
                           "axis (0 0 1): it is parallel to the other axis (0 0 1)")},
                  // The wheel axis is still the default.
                  [](PhysicsValuesFixture& f) { ExpectHinge2AxisAlongY(f, 1); }},
        ValueCase{"AFarBallJointAnchor",
                  "/usr/scene",
                  TwoParts("BallJoint", "(setAnchor 1e30 0 0)"),
                  nullptr,
                  {Refused("setAnchor", kBox + "joint/", "anchor (1e+30 0 0) m")},
                  nullptr},
        ValueCase{"AFarHingeAnchorOfTheRobot",
                  kRobot + "lthigh/joint",
                  "(setAnchor 1e30 -0.01 0.04)",
                  nullptr,
                  {Refused("setAnchor", kRobot + "lthigh/joint/", "anchor (1e+30 -0.01 0.04) m")},
                  ThighHingeKept},
        ValueCase{"ALegTemplateGivenAFarSign",
                  kRobot,
                  "(importScene rsg/agent/nao/leg.rsg x 1e30 -25 45 -45 25 0.385 20 6.1348)",
                  nullptr,
                  {Refused("setLocalPos", kRobot + "xhip1/", "position (5.5e+28 -0.01 0.27) m"),
                   Refused("setLocalPos", kRobot + "xhip2/", "position (5.5e+28 -0.01 0.27) m"),
                   Refused("setLocalPos", kRobot + "xthigh/", "position (5.5e+28 0 0.23) m"),
                   Refused("setLocalPos", kRobot + "xshank/", "position (5.5e+28 0.005 0.105) m"),
                   Refused("setLocalPos", kRobot + "xankle/", "position (5.5e+28 -0.005 0.05) m"),
                   Refused("setLocalPos", kRobot + "xfoot/", "position (5.5e+28 0.025 0.015) m")},
                  nullptr},
        ValueCase{"AHugeBallRadius",
                  "/usr/scene/Ball/geometry",
                  "(setRadius 1e20)",
                  nullptr,
                  {Refused("setRadius", "/usr/scene/Ball/geometry/", "radius 1e+20 m")},
                  [](PhysicsValuesFixture& f) {
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::SphereCollider>("/usr/scene/Ball/geometry")->GetRadius(),
                          0.04f);
                  }},
        ValueCase{"AHugeNeckCapsule",
                  kRobot + "neck/<unnamed>",
                  "(setParams 100 0.08)",
                  nullptr,
                  {Refused("setParams", kRobot + "neck/<unnamed>/", "radius 100 m")},
                  nullptr},
        ValueCase{"ARotationOfZeros",
                  "/usr/scene",
                  "(node Transform (setName c) (setLocalPos 2 2 0.3)"
                  " (setLocalTransform 0 0 0 0 0 0 0 0 0 0 0 0 2 2 0.3 1)"
                  " (node Body (setName body) (setBoxTotal 0.5 0.1 0.1 0.1))"
                  " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setLocalTransform", "/usr/scene/c/", "rotation (0 0 0; 0 0 0; 0 0 0)")},
                  [](PhysicsValuesFixture& f) {
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::Body>("/usr/scene/c/body")->GetRotation().El(2, 2), 1.0f);
                  }},
        ValueCase{"AMassShapeOfAMicrometre",
                  "/usr/scene",
                  "(node Transform (setName c) (setLocalPos 2 2 1) (setLocalRotation 30 20 0)"
                  " (node Body (setName body) (setBoxTotal 1 0.1 0.1 0.1)"
                  " (setBoxTotal 1 1e-6 1e-6 1e-6))"
                  " (node BoxCollider (setBoxLengths 0.1 0.1 0.1) (node ContactJointHandler)))",
                  nullptr,
                  {Refused("setBoxTotal", "/usr/scene/c/body/", "side 1e-06 m")},
                  nullptr},
        ValueCase{"GravityThatIsNotFinite",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      f.Get<oxygen::World>("/usr/scene/world")->SetGravity(Vector3f(0, 0, kNaN));
                  },
                  {Refused("SetGravity", "/usr/scene/world/", "gravity (0 0 nan) m/s^2")},
                  [](PhysicsValuesFixture& f) {
                      EXPECT_FLOAT_EQ(f.Get<oxygen::World>("/usr/scene/world")->GetGravity().z(),
                                      -9.81f);
                  }},
        ValueCase{"AKneeVelocityThatIsNotFinite",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")->SetParameter(dParamVel, kNaN);
                  },
                  {Refused("SetParameter", kRobot + "lshank/joint/", "value of parameter 2 nan")},
                  [](PhysicsValuesFixture& f) {
                      EXPECT_EQ(
                          f.Get<oxygen::Joint>(kRobot + "lshank/joint")->GetParameter(dParamVel),
                          0.0f);
                  }},
        ValueCase{"AnInfiniteKneeForce",
                  "",
                  "",
                  [](PhysicsValuesFixture& f) {
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")
                          ->SetParameter(dParamFMax, std::numeric_limits<float>::infinity());
                      // The knee bends to its stop and pushes against it.
                      f.Get<oxygen::Joint>(kRobot + "lshank/joint")->SetParameter(dParamVel, -5.0f);
                  },
                  {Refused("SetParameter", kRobot + "lshank/joint/", "value of parameter 5 inf")},
                  [](PhysicsValuesFixture& f) {
                      EXPECT_FLOAT_EQ(
                          f.Get<oxygen::Joint>(kRobot + "lshank/joint")->GetMaxMotorForce(0),
                          20.0f);
                  }}));

INSTANTIATE_TEST_SUITE_P(
    Taken, PhysicsValues,
    ::testing::Values(
        ValueCase{"TheRobotsOwnAnchorAndAxes",
                  kRobot,
                  "(select lthigh (select joint (setAnchor 0 -0.01 0.04) (setAxis 1 0 0)))"
                  "(select lhip1 (select joint (setAnchor 0 0 0) (setAxis -0.7071 0 -0.7071)))",
                  nullptr,
                  {},
                  ThighHingeKept},
        ValueCase{"TheBallsRadiusOnAFieldSizedPosition",
                  "/usr/scene/Ball",
                  "(setLocalPos 14.9 -9.9 0.04) (select geometry (setRadius 0.04))",
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) {
                      const Vector3f ball = f.Ball()->GetPosition();
                      EXPECT_NEAR(ball.x(), 14.9f, 0.01f);
                      EXPECT_NEAR(ball.y(), -9.9f, 0.01f);
                  }},
        ValueCase{"AHinge2SteeringAxisAlongTheDefaultWheelAxisThenTheWheelAxis",
                  "/usr/scene",
                  TwoParts("Hinge2Joint", "(setAxis1 0 1 0) (setAxis2 1 0 0)"),
                  nullptr,
                  {},
                  [](PhysicsValuesFixture& f) { ExpectHinge2AxisAlongY(f, 0); }},
        ValueCase{"AStaticBoxLargerThanTheField",
                  "/usr/scene",
                  "(node Transform (setLocalPos 0 0 -60) (node BoxCollider (setName big)"
                  " (setBoxLengths 100 100 100) (node ContactJointHandler)))",
                  nullptr,
                  {},
                  nullptr}));

}  // namespace
