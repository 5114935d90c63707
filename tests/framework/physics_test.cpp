/*
 * Steps small scenes through the scene server and compares bodies, joints, colliders and spaces
 * with values worked out by hand. A test usually adds a ground first, since without static
 * geometry nothing moves, then builds parts by path, sets them up and lets the fixture's Run
 * advance the scene in fixed cycles. Calls that must be refused are checked twice, by the error
 * line they log and by the state they leave alone. The determinism test stands apart from the
 * fixture and builds two cores of its own, and the last tests put a whole robot on its feet and
 * move it by its joint motors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "oxygen/physics/fixedjoint.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/sliderjoint.h"
#include "oxygen/physics/transformcollider.h"
#include "oxygen/physics/universaljoint.h"
#include "oxygen/scene.h"
#include "support/logcapture.h"
#include "support/physicsscene.h"
#include "zeitgeist/scriptserver.h"

using namespace oxygen;
using korvanti_test::MakeBox;
using korvanti_test::MakeGround;
using korvanti_test::MakeNode;
using korvanti_test::MakePart;
using korvanti_test::MakeSphere;
using korvanti_test::RobotScene;

namespace {

// Seconds of simulated time handed to the scene server per update; Run turns a duration into a
// number of these cycles, so 0.2 s is 10 updates.
const float kCycle = 0.02f;

// Fixture that adds a physics scene to the core and keeps the scene server at hand, so that a test
// only has to add its parts and call Run.
class PhysicsTest : public korvanti_test::CoreFixture {
protected:
    // The base set-up comes first because the lines after it use mCore. The closing check is
    // fatal: without a server and an active scene, gtest skips the test body, which would
    // otherwise follow a null pointer in Run.
    void SetUp() override {
        CoreFixture::SetUp();
        korvanti_test::MakePhysicsScene(mCore);
        mServer = boost::dynamic_pointer_cast<SceneServer>(mCore->Get("/sys/server/scene"));
        ASSERT_TRUE(mServer && mServer->GetActiveScene());
    }

    // Rounds to the nearest whole cycle. Neither 0.02 nor most durations are exact in binary, so a
    // quotient a hair below a whole number would lose a cycle if it were cut off. A duration under
    // half a cycle runs nothing.
    void Run(float seconds) {
        const int cycles = static_cast<int>(std::lround(seconds / kCycle));
        for (int i = 0; i < cycles; ++i) mServer->Update(kCycle);
    }

    boost::shared_ptr<SceneServer> mServer;
};

// Checks the fall at 0.2 s, while the ball is still in the air, then its rest at 3 s in all, when
// the centre must lie one radius, 0.04 m, above the ground.
TEST_F(PhysicsTest, ASphereFallsFreelyAndComesToRestOnTheGround) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto ball = MakeSphere(*mCore, "/usr/scene/ball", salt::Vector3f(0, 0, 1), 0.04f, 0.026f);
    Run(0.2f);
    // Free fall: 1 - 9.81 * 0.2^2 / 2 = 0.804; the step's integration may lose a little.
    EXPECT_NEAR(ball->GetPosition().z(), 0.804f, 0.025f);
    Run(2.8f);
    EXPECT_NEAR(ball->GetPosition().z(), 0.04f, 0.002f);
    EXPECT_LT(ball->GetVelocity().Length(), 0.01f);
}

// The position is compared exactly, because a scene that is not stepped must not change it by even
// one bit. Adding the ground later is enough to start the fall: 0.1 s suffices to bring the ball
// below 1 m.
TEST_F(PhysicsTest, NothingMovesWhileTheSceneHasNoStaticGeometry) {
    auto ball = MakeSphere(*mCore, "/usr/scene/ball", salt::Vector3f(0, 0, 1), 0.04f, 0.026f);
    Run(1.0f);
    EXPECT_EQ(ball->GetPosition(), salt::Vector3f(0, 0, 1));
    MakeGround(*mCore, "/usr/scene/ground");
    Run(0.1f);
    EXPECT_LT(ball->GetPosition().z(), 1.0f);
}

// Reads poses from the Transform nodes, not the bodies, to show that the result of a step reaches
// the scene tree. The box both falls and turns, so position and rotation are covered together.
TEST_F(PhysicsTest, TransformsTakeThePoseOfTheirBodyAfterEachStep) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakeBox(*mCore, "/usr/scene/box", salt::Vector3f(1, 2, 3),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    // A Transform without a body below the moving part keeps its offset from it.
    auto marker = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/box/marker");
    marker->SetLocalPos(salt::Vector3f(0, 0, 0.5f));
    // One radian per second over 0.1 s turns the box by about 0.1 rad. Element (1, 0) of a turn
    // about z is its sine, here about 0.0998, well above the 0.05 asked for below.
    body->SetAngularVelocity(salt::Vector3f(0, 0, 1));
    Run(0.1f);

    auto box = boost::dynamic_pointer_cast<Transform>(mCore->Get("/usr/scene/box"));
    const salt::Matrix& world = box->GetWorldTransform();
    EXPECT_EQ(world, body->GetWorldTransform());
    EXPECT_LT(world.Pos().z(), 3.0f);
    EXPECT_GT(std::fabs(world.El(1, 0)), 0.05f);  // turned about z
    const salt::Vector3f markerPos = marker->GetWorldTransform().Pos();
    // The distance stays 0.5 m however the box has turned, so this holds without knowing the exact
    // pose.
    EXPECT_NEAR((markerPos - world.Pos()).Length(), 0.5f, 1e-5f);
    // The scene's world box holds the box's geom.
    EXPECT_TRUE(box->GetWorldBoundingBox().Contains(world.Pos()));
}

// No ground and no Run here: setting the holder's local position must move the body at once. The
// part sits 1 m above its holder, so a holder at (2, 0, 0) puts it at (2, 0, 1).
TEST_F(PhysicsTest, MovingATransformCarriesTheBodiesBelowIt) {
    auto holder = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/holder");
    auto body = MakePart(*mCore, "/usr/scene/holder/part", salt::Vector3f(0, 0, 1));
    holder->SetLocalPos(salt::Vector3f(2, 0, 0));
    EXPECT_EQ(body->GetPosition(), salt::Vector3f(2, 0, 1));
    auto part = boost::dynamic_pointer_cast<Transform>(mCore->Get("/usr/scene/holder/part"));
    EXPECT_EQ(part->GetWorldTransform().Pos(), salt::Vector3f(2, 0, 1));
}

TEST_F(PhysicsTest, AnUnloadedHingeMotorTurnsAtItsSpeed) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakePart(*mCore, "/usr/scene/wheel", salt::Vector3f(0, 0, 1));
    auto hinge = MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/wheel/hinge");
    // The first path is read from the joint node, so it names the wheel's own body. The empty
    // second path ties the joint to the static world, which is why GetBody gives null for the
    // second body at the end.
    ASSERT_TRUE(hinge->Attach("../body", ""));
    hinge->SetAnchor(salt::Vector3f());
    hinge->SetAxis(salt::Vector3f(0, 0, 1));  // along gravity: no load
    body->SetBoxTotal(0.1f, salt::Vector3f(0.1f, 0.1f, 0.1f));
    hinge->SetMaxMotorForce(0, 10.0f);
    // The parameter is in radians per second while the getters answer in degrees: 0.5 s at 1 rad/s
    // is 0.5 rad, or 28.6479 degrees, and the rate reads 57.2958 degrees per second.
    hinge->SetParameter(dParamVel, 1.0f);
    Run(0.5f);
    EXPECT_NEAR(hinge->GetAngle(), 28.6479f, 0.01f);
    EXPECT_NEAR(hinge->GetAngleRate(), 57.2958f, 0.01f);
    EXPECT_EQ(hinge->GetBody(Joint::BI_FIRST), body);
    EXPECT_FALSE(hinge->GetBody(Joint::BI_SECOND));
}

// Sets both stops to the same whole degree and expects each call to succeed. The second call is
// the one at risk: if the two calls turned the same degree into slightly different radians, the
// low stop could end up above the high one.
TEST_F(PhysicsTest, EqualStopsLockAHingeWhicheverIsSetFirst) {
    // Compared as ODE holds them: a stop read back in degrees is off by a float step.
    MakePart(*mCore, "/usr/scene/wheel", salt::Vector3f(0, 0, 1));
    auto hinge = MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/wheel/hinge");
    ASSERT_TRUE(hinge->Attach("../body", ""));
    // Covers 361 angles; even ones set the low stop first, odd ones the high stop. The stops are
    // opened again each time because the last pair would be in the way: with both at 5 degrees, a
    // low stop of 6 would cross the high one.
    for (int deg = -180; deg <= 180; ++deg) {
        const bool lowFirst = deg % 2 == 0;
        // Wide open first, so that only the two equal stops can meet.
        ASSERT_TRUE(hinge->SetLowStopDeg(0, -180.0f));
        ASSERT_TRUE(hinge->SetHighStopDeg(0, 180.0f));
        EXPECT_TRUE(lowFirst ? hinge->SetLowStopDeg(0, deg) : hinge->SetHighStopDeg(0, deg)) << deg;
        EXPECT_TRUE(lowFirst ? hinge->SetHighStopDeg(0, deg) : hinge->SetLowStopDeg(0, deg)) << deg;
    }
}

// Follows one joint through refusal and recovery: crossed stops are accepted by the setter, the
// next step detaches the joint and logs one line, and a later setter that uncrosses the stops
// attaches it again.
TEST_F(PhysicsTest, AJointTheStepRefusedIsAttachedAgainOnceAChangeMendsIt) {
    ExpectErrorLine(
        "Step of '/usr/scene/wheel/hinge/' refused the stops 20 deg (low) and 10 deg (high) of "
        "axis 0");
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakeBox(*mCore, "/usr/scene/wheel", salt::Vector3f(0, 0, 1),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 0.5f);
    auto hinge = MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/wheel/hinge");
    ASSERT_TRUE(hinge->Attach("../body", ""));
    ASSERT_TRUE(hinge->SetAxis(salt::Vector3f(0, 0, 1)));
    ASSERT_TRUE(hinge->SetMaxMotorForce(0, 10.0f));
    ASSERT_TRUE(hinge->SetHighStopDeg(0, 10.0f));
    // Taken alone, the stop crosses the high one: ODE keeps the joint as it was until the step.
    ASSERT_TRUE(hinge->SetLowStopDeg(0, 20.0f));
    // Still attached here, since the crossed stops, low 20 and high 10, are judged only when the
    // scene is stepped.
    EXPECT_EQ(hinge->GetBody(Joint::BI_FIRST), body);
    Run(0.1f);
    // With the joint detached nothing carries the body, so it falls during the rest of the 0.1 s.
    // The single error line shows that the refusal is not repeated in each of the five cycles.
    EXPECT_FALSE(hinge->GetBody(Joint::BI_FIRST));
    EXPECT_EQ(ErrorLineCount(), 1u);
    const float fallen = body->GetPosition().z();
    EXPECT_LT(fallen, 1.0f);

    // Mended, the joint holds the body where it now is, with the parameters it had.
    ASSERT_TRUE(hinge->SetHighStopDeg(0, 30.0f));
    // Low 20 and high 30 fit together again, and the setter itself attaches the joint; no Run lies
    // between the two lines.
    EXPECT_EQ(hinge->GetBody(Joint::BI_FIRST), body);
    EXPECT_FLOAT_EQ(hinge->GetMaxMotorForce(0), 10.0f);
    // The stop was given as 20 degrees and is read raw in radians, about 0.349. Together with the
    // motor force and the fudge factor it shows that the parameters outlive the detachment.
    EXPECT_NEAR(hinge->GetParameter(dParamLoStop), 20.0f * 0.0174533f, 1e-6f);
    EXPECT_NEAR(hinge->GetParameter(dParamFudgeFactor), physics::kJointFudgeFactor, 1e-6);
    Run(0.5f);
    // Compared with the fallen height, not the starting one: the joint takes the body as it finds
    // it and does not pull it back up to 1 m.
    EXPECT_NEAR(body->GetPosition().z(), fallen, 1e-3f);
    EXPECT_EQ(ErrorLineCount(), 1u);
}

TEST_F(PhysicsTest, AJointAttachedAgainStartsAfreshWithItsParameters) {
    // A hinge-2 joint between two unturned parts, then between the first and a part turned a
    // quarter about x: ODE's attach would read the old second axis, z in the old second body,
    // against the new one, where it lies along the first axis, y.
    MakeGround(*mCore, "/usr/scene/ground");
    auto upper = MakePart(*mCore, "/usr/scene/upper", salt::Vector3f(0, 0, 1));
    upper->SetBoxTotal(0.5f, salt::Vector3f(0.1f, 0.1f, 0.1f));
    MakePart(*mCore, "/usr/scene/lower", salt::Vector3f(0, 0, 0.8f))
        ->SetBoxTotal(0.5f, salt::Vector3f(0.1f, 0.1f, 0.1f));
    auto turned = MakePart(*mCore, "/usr/scene/turned", salt::Vector3f(0, 0.2f, 1));
    turned->SetBoxTotal(0.5f, salt::Vector3f(0.1f, 0.1f, 0.1f));
    // A quarter turn about x, as element (row, column): the second column becomes (0, 0, 1) and
    // the third (0, -1, 0). The body's own z axis therefore points along the world's -y, which
    // makes it parallel to the joint's first axis, the case this test needs.
    salt::Matrix quarter = salt::Matrix::GetIdentity();
    quarter.El(1, 1) = 0;
    quarter.El(2, 2) = 0;
    quarter.El(2, 1) = 1;
    quarter.El(1, 2) = -1;
    ASSERT_TRUE(turned->SetRotation(quarter));
    auto joint = MakeNode<Hinge2Joint>(*mCore, "Hinge2Joint", "/usr/scene/upper/joint");
    ASSERT_TRUE(joint->SetAxis1(salt::Vector3f(0, 1, 0)));
    ASSERT_TRUE(joint->SetAxis2(salt::Vector3f(0, 0, 1)));
    ASSERT_TRUE(joint->Attach("../body", "../../lower/body"));
    // Set between the two attaches, so that the check after the second one shows the value was
    // carried over and not merely left at its default.
    ASSERT_TRUE(joint->SetMaxMotorForce(1, 3.0f));
    ASSERT_TRUE(joint->Attach("../body", "../../turned/body"));
    EXPECT_EQ(joint->GetBody(Joint::BI_SECOND), turned);
    EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(1), 3.0f);
    // Asks ODE itself for the axis, in world coordinates. The first body is unturned, so the
    // requested (0, 0, 1) must come back unchanged, although the second body is now turned.
    dVector3 axis;
    dJointGetHinge2Axis2(joint->GetODEJoint(), axis);
    EXPECT_NEAR(axis[2], 1.0, 1e-6);
    Run(0.2f);
}

TEST_F(PhysicsTest, EveryJointKindConnectsAndReportsItsAxes) {
    MakeGround(*mCore, "/usr/scene/ground");
    // Pairs of light bars hanging in the air from a static base, one pair per joint kind.
    auto pair = [this](const std::string& name, const char* jointClass, float x) {
        MakePart(*mCore, "/usr/scene/" + name, salt::Vector3f(x, 0, 2))
            ->SetBoxTotal(0.1f, salt::Vector3f(0.02f, 0.02f, 0.02f));
        MakePart(*mCore, "/usr/scene/" + name + "/arm", salt::Vector3f(0, 0, -0.2f))
            ->SetBoxTotal(0.1f, salt::Vector3f(0.02f, 0.02f, 0.2f));
        auto base = boost::dynamic_pointer_cast<Body>(mCore->Get("/usr/scene/" + name + "/body"));
        auto fix = MakeNode<FixedJoint>(*mCore, "FixedJoint", "/usr/scene/" + name + "/fix");
        EXPECT_TRUE(fix->Attach("../body", ""));
        auto joint = MakeNode<Joint>(*mCore, jointClass, "/usr/scene/" + name + "/arm/joint");
        EXPECT_TRUE(joint->Attach("../body", "../../body"));
        return joint;
    };
    auto hinge2 = boost::dynamic_pointer_cast<Hinge2Joint>(pair("h2", "Hinge2Joint", 0));
    auto universal = boost::dynamic_pointer_cast<UniversalJoint>(pair("u", "UniversalJoint", 1));
    auto slider = boost::dynamic_pointer_cast<SliderJoint>(pair("s", "SliderJoint", 2));
    // The lambda returns a plain Joint, so each cast gives null if the class is not the expected
    // one; stopping here keeps the lines below from using it.
    ASSERT_TRUE(hinge2 && universal && slider);
    // The anchor's 0.2 m equals the distance by which the arm hangs below its base, which puts the
    // pivot at the base's centre.
    hinge2->SetAnchor(salt::Vector3f(0, 0, 0.2f));
    hinge2->SetAxis1(salt::Vector3f(0, 0, 1));
    hinge2->SetAxis2(salt::Vector3f(1, 0, 0));
    universal->SetAnchor(salt::Vector3f(0, 0, 0.2f));
    universal->SetAxis1(salt::Vector3f(1, 0, 0));
    universal->SetAxis2(salt::Vector3f(0, 1, 0));
    slider->SetAxis(salt::Vector3f(0, 0, 1));
    // An ODE motor does nothing while its maximum force is zero, so both axes of the two-axis
    // joints need a force before a speed has any effect. The raw pointers just give the two types
    // a common base; the shared pointers above keep the joints alive.
    for (Joint* joint : {static_cast<Joint*>(hinge2.get()), static_cast<Joint*>(universal.get())}) {
        joint->SetMaxMotorForce(0, 10.0f);
        joint->SetMaxMotorForce(1, 10.0f);
    }
    slider->SetMaxMotorForce(0, 10.0f);
    // Degrees per second for every kind, set as radians per second.
    hinge2->SetAngularMotorVelocity(0, 90.0f);
    EXPECT_FLOAT_EQ(hinge2->GetParameter(dParamVel), 1.5707964f);
    universal->SetParameter(dParamVel, 1.0f);
    universal->SetParameter(dParamVel2, -0.5f);
    slider->SetParameter(dParamVel, 0.1f);
    // Speed times 0.4 s gives the values below: 90 deg/s makes 36 degrees, 1 rad/s makes 0.4 rad
    // or 22.92 degrees, -0.5 rad/s makes -11.46 degrees, and the slider's 0.1 m/s makes 0.04 m.
    Run(0.4f);
    EXPECT_NEAR(hinge2->GetAngle(), 36.0f, 0.5f);
    EXPECT_NEAR(universal->GetAngle(0), 22.92f, 0.5f);
    EXPECT_NEAR(universal->GetAngle(1), -11.46f, 0.5f);
    EXPECT_NEAR(slider->GetPosition(), 0.04f, 0.002f);
    // The fixed joints held the bases where they were.
    auto base = boost::dynamic_pointer_cast<Body>(mCore->Get("/usr/scene/u/body"));
    EXPECT_NEAR(base->GetPosition().z(), 2.0f, 1e-4f);
}

// Axes a scene gives a universal joint (its bodies unturned, so its first body's frame is the
// world's); ODE holds x and y from the attach, and takes each new axis against the one it holds:
// the order the wrapper hands them in must never let it hold two parallel ones.
struct UniversalAxes {
    // Also used as the ending of the test's name, where gtest takes no spaces or punctuation.
    const char* name;
    salt::Vector3f axis1;
    salt::Vector3f axis2;
};

// gtest finds this by argument lookup and uses it in failure messages; without it, a struct is
// printed as raw bytes.
void PrintTo(const UniversalAxes& c, std::ostream* os) {
    *os << c.name;
}

// Joins the physics fixture with gtest's parameter interface, so that each pair of axes gets a
// fresh core and scene.
class UniversalJointAxes : public PhysicsTest,
                           public ::testing::WithParamInterface<UniversalAxes> {};

TEST_P(UniversalJointAxes, ReachODEWithoutEverHoldingTwoParallelOnes) {
    const UniversalAxes& c = GetParam();
    MakeGround(*mCore, "/usr/scene/ground");
    // A bar hanging from a base that a fixed joint holds in the air.
    auto base = MakePart(*mCore, "/usr/scene/base", salt::Vector3f(0, 0, 2));
    base->SetBoxTotal(0.1f, salt::Vector3f(0.02f, 0.02f, 0.02f));
    ASSERT_TRUE(
        MakeNode<FixedJoint>(*mCore, "FixedJoint", "/usr/scene/base/fix")->Attach("../body", ""));
    MakePart(*mCore, "/usr/scene/arm", salt::Vector3f(0, 0, 1.8f))
        ->SetBoxTotal(0.1f, salt::Vector3f(0.02f, 0.02f, 0.2f));
    auto joint = MakeNode<UniversalJoint>(*mCore, "UniversalJoint", "/usr/scene/arm/joint");
    // Anchor and axes are set while the joint has no bodies, so it is the attach further down that
    // has to hand them to ODE, in an order that suits the pair.
    ASSERT_TRUE(joint->SetAnchor(salt::Vector3f(0, 0, 0.2f)));
    ASSERT_TRUE(joint->SetAxis1(c.axis1));
    ASSERT_TRUE(joint->SetAxis2(c.axis2));
    // ODE reports a pair of axes it finds no rest rotation for on the standard error, and goes
    // on with a rotation it never wrote.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(joint->Attach("../body", "/usr/scene/base/body"));
    // Read straight after the attach, before stepping can swing the arm and turn the axes with it.
    // ODE gives them in world coordinates, which match the requested ones because both bodies are
    // unturned.
    dVector3 held[2];
    dJointGetUniversalAxis1(joint->GetODEJoint(), held[0]);
    dJointGetUniversalAxis2(joint->GetODEJoint(), held[1]);
    // Stepped while standard error is still captured, so a complaint from the solver counts as
    // well as one from the attach.
    Run(0.1f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(held[0][i], c.axis1[i], 1e-6) << i;
        EXPECT_NEAR(held[1][i], c.axis2[i], 1e-6) << i;
    }
}

// With x and y held, the first pair (y, x) fails in either plain order, as each new axis lies
// along the other held one. The second pair (y, z) works if the second axis goes first, since y
// would meet the held y. The third pair (x, z) works in both orders.
INSTANTIATE_TEST_SUITE_P(
    Axes, UniversalJointAxes,
    ::testing::Values(
        UniversalAxes{"EachAlongTheOtherHeldOne", salt::Vector3f(0, 1, 0), salt::Vector3f(1, 0, 0)},
        UniversalAxes{"FirstAlongTheHeldSecond", salt::Vector3f(0, 1, 0), salt::Vector3f(0, 0, 1)},
        UniversalAxes{"NeitherAlongAHeldOne", salt::Vector3f(1, 0, 0), salt::Vector3f(0, 0, 1)}),
    [](const ::testing::TestParamInfo<UniversalAxes>& info) {
        return std::string(info.param.name);
    });

// Unlinks only the top part and expects the physics objects of everything created below it to go
// too: the nested body, its geom and the joint between the two parts.
TEST_F(PhysicsTest, UnlinkingAPartFreesItsPhysics) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto a = MakeBox(*mCore, "/usr/scene/a", salt::Vector3f(0, 0, 0.05f),
                     salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    auto b = MakeBox(*mCore, "/usr/scene/a/b", salt::Vector3f(0, 0, 0.3f),
                     salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    auto joint = MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/a/b/joint");
    ASSERT_TRUE(joint->Attach("../body", "/usr/scene/a/body"));
    auto geom = boost::dynamic_pointer_cast<Collider>(mCore->Get("/usr/scene/a/b/geom"));
    // Confirms that the handles exist beforehand; otherwise the null checks after the unlink would
    // pass without proving anything.
    ASSERT_TRUE(geom && geom->GetODEGeom() && b->GetODEBody() && joint->GetODEJoint());
    Run(0.1f);

    // The local shared pointers still own the nodes, so none of the checked ones is destroyed
    // here. The handles must be cleared by the unlinking itself, not by a destructor.
    mCore->Get("/usr/scene/a")->Unlink();
    EXPECT_FALSE(a->GetODEBody());
    EXPECT_FALSE(b->GetODEBody());
    EXPECT_FALSE(joint->GetODEJoint());
    EXPECT_FALSE(geom->GetODEGeom());
    Run(0.1f);  // the world steps on without them
}

TEST_F(PhysicsTest, SetMassGivesTheTotalMassAndScalesTheInertia) {
    MakeGround(*mCore, "/usr/scene/ground");
    // Three different sides give three different moments of inertia: at 2.5 kg about 0.0271,
    // 0.0208 and 0.0104 kg m^2 around x, y and z. An inertia left unscaled, or scaled wrongly
    // about one axis, therefore shows in the angular velocity.
    const salt::Vector3f size(0.1f, 0.2f, 0.3f);
    // The same box twice: made at 2.5 kg, and made at 1 kg, then set to 2.5 kg by script.
    auto made = MakePart(*mCore, "/usr/scene/made", salt::Vector3f(0, 0, 2));
    ASSERT_TRUE(made->SetBoxTotal(2.5f, size));
    auto set = MakePart(*mCore, "/usr/scene/set", salt::Vector3f(1, 0, 2));
    ASSERT_TRUE(set->SetBoxTotal(1.0f, size));
    zeitgeist::GCValue result;
    bool ok = false;
    // Three results are kept apart: Eval says that the script ran, GetBool's return value that its
    // result could be read as a bool, and ok holds what setMass answered.
    ASSERT_TRUE(mCore->GetScriptServer()->Eval("get('/usr/scene/set/body').setMass(2.5)", result));
    EXPECT_TRUE(result.GetBool(ok) && ok);
    EXPECT_FLOAT_EQ(set->GetMass(), 2.5f);

    // Equal pushes and twists move both alike.
    for (const auto& body : {made, set}) {
        body->AddForce(salt::Vector3f(5, 0, 0));
        body->AddTorque(salt::Vector3f(0.01f, 0.02f, 0.03f));
    }
    Run(kCycle);
    // These two lines make sure the push and the twist had an effect; two bodies that never moved
    // would also agree with each other.
    EXPECT_GT(made->GetVelocity().x(), 0.001f);
    EXPECT_GT(made->GetAngularVelocity().Length(), 0.01f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(set->GetVelocity()[i], made->GetVelocity()[i], 1e-6f) << i;
        EXPECT_NEAR(set->GetAngularVelocity()[i], made->GetAngularVelocity()[i], 1e-5f) << i;
    }
}

TEST_F(PhysicsTest, MassesNoRealPartHasAreRefusedWithOneLineNamingBodyAndValue) {
    ExpectErrorLine("(Body) ERROR: ");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Pairs each setter with the method name its error line must carry, so that one loop can test
    // them all. The shape arguments are valid constants, which leaves the mass as the only reason
    // for a refusal.
    const std::vector<std::pair<const char*, std::function<bool(Body&, float)> > > setters = {
        {"setMass", [](Body& b, float m) { return b.SetMass(m); }},
        {"setBoxTotal",
         [](Body& b, float m) { return b.SetBoxTotal(m, salt::Vector3f(0.1f, 0.1f, 0.1f)); }},
        {"setSphereTotal", [](Body& b, float m) { return b.SetSphereTotal(m, 0.04f); }},
        {"setCappedCylinderTotal",
         [](Body& b, float m) { return b.SetCappedCylinderTotal(m, 0.015f, 0.08f); }},
    };
    auto body = MakePart(*mCore, "/usr/scene/part", salt::Vector3f(0, 0, 1));
    // The one error line written since the last call of Refused, which must hold the piece.
    auto refused = [this](const std::string& piece) {
        mCore->GetLogServer()->Flush();
        const std::vector<std::string> lines = mErrors->Lines();
        mErrors->Clear();
        ASSERT_EQ(lines.size(), 1u) << piece;
        EXPECT_NE(lines[0].find(piece), std::string::npos) << lines[0];
    };
    for (const auto& setter : setters) {
        // Gives the body a known good mass first, so that the check after each refusal can tell
        // whether the refused value, or part of it, was stored.
        ASSERT_TRUE(setter.second(*body, 0.026f)) << setter.first;
        // Besides zero, negative and non-finite values, the list holds positive masses that are
        // merely too small, such as half of kMinMass. The limit itself is accepted, as the check
        // after this loop shows.
        for (float mass : {0.0f, -1.0f, 1e-10f, 0.5f * physics::kMinMass, nan, inf, -inf}) {
            EXPECT_FALSE(setter.second(*body, mass)) << setter.first << " " << mass;
            EXPECT_FLOAT_EQ(body->GetMass(), 0.026f) << setter.first << " " << mass;
            std::ostringstream piece;
            piece << "(Body) ERROR: " << setter.first << " of '" << body->GetFullPath()
                  << "' refused the mass " << mass << " kg";
            refused(piece.str());
        }
        EXPECT_TRUE(setter.second(*body, physics::kMinMass)) << setter.first;
        EXPECT_FLOAT_EQ(body->GetMass(), physics::kMinMass) << setter.first;
    }

    // Shapes: sides and radii positive, a capsule's length not negative.
    EXPECT_FALSE(body->SetBoxTotal(1.0f, salt::Vector3f(0.1f, 0.0f, 0.1f)));
    refused("setBoxTotal of '" + body->GetFullPath() + "' refused the side 0 m");
    EXPECT_FALSE(body->SetSphereTotal(1.0f, -0.1f));
    refused("setSphereTotal of '" + body->GetFullPath() + "' refused the radius -0.1 m");
    EXPECT_FALSE(body->SetCappedCylinderTotal(1.0f, 0.1f, nan));
    refused("setCappedCylinderTotal of '" + body->GetFullPath() + "' refused the length nan m");
    // A capsule of length zero is simply a sphere, so it is accepted where a zero side of a box is
    // not.
    EXPECT_TRUE(body->SetCappedCylinderTotal(1.0f, 0.1f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);

    // A script's call fails with the same one line.
    zeitgeist::GCValue result;
    // Starts as true, so that the check below passes only if the call's own false was written into
    // it.
    bool ok = true;
    ASSERT_TRUE(
        mCore->GetScriptServer()->Eval("get('/usr/scene/part/body').setMass(1e-10)", result));
    EXPECT_TRUE(result.GetBool(ok) && !ok);
    refused("setMass of '" + body->GetFullPath() + "' refused the mass 1e-10 kg");
}

TEST_F(PhysicsTest, AColliderItsLightBodyCouldNotBearTakesContactsOnceAHeavierMassDoes) {
    // Built and sized in code before it is linked: its geom is refused only as it is made.
    ExpectErrorLine(
        "(BoxCollider) ERROR: PlaceGeom of '/usr/scene/part/holder/foot/' refused "
        "the placement it was linked with: it reaches 2.20887 m from its body's "
        "centre, which needs a smallest moment of inertia of at least 4.87912e-06 "
        "kg m^2, not 1.66667e-06; it takes no contacts until that changes");
    MakeGround(*mCore, "/usr/scene/ground");
    // A light part standing 1.5 m above a wide flat foot, its only collider.
    auto body = MakePart(*mCore, "/usr/scene/part", salt::Vector3f(0, 0, 1.6f));
    // Too light for its foot: a cube of 0.001 kg with 0.1 m sides has a moment of inertia of 0.001
    // / 12 * (0.01 + 0.01), the 1.66667e-06 kg m^2 in the message.
    ASSERT_TRUE(body->SetBoxTotal(0.001f, salt::Vector3f(0.1f, 0.1f, 0.1f)));
    ASSERT_TRUE(MakeNode<TransformCollider>(*mCore, "TransformCollider", "/usr/scene/part/holder")
                    ->SetPosition(salt::Vector3f(0, 0, -1.5f)));
    auto foot = boost::dynamic_pointer_cast<BoxCollider>(mCore->New("oxygen/BoxCollider"));
    // Half the foot's diagonal is sqrt(0.5^2 + 0.5^2 + 0.05^2) = 0.70887 m. Added to the holder's
    // 1.5 m offset, it gives the reach of 2.20887 m in the message, and its square times 1e-6
    // gives the 4.87912e-06 needed.
    ASSERT_TRUE(foot && foot->SetBoxLengths(salt::Vector3f(1.0f, 1.0f, 0.1f)));
    ASSERT_TRUE(mCore->Install(foot, "/usr/scene/part/holder/foot"));
    mCore->CreateNode("oxygen/ContactJointHandler", "/usr/scene/part/holder/foot/contact");
    EXPECT_EQ(ErrorLineCount(), 1u);
    // The geom exists but is switched off, which is how it takes no contacts while the body is too
    // light.
    EXPECT_FALSE(dGeomIsEnabled(foot->GetODEGeom()));

    // A thousand times the mass gives a thousand times the inertia, about 1.67e-03 kg m^2, far
    // above the limit. Nothing touches the foot itself, so it is the change of mass that must
    // switch its geom on again.
    ASSERT_TRUE(body->SetBoxTotal(1.0f, salt::Vector3f(0.1f, 0.1f, 0.1f)));
    // The foot's underside lies 1.5 + 0.05 m below the body's centre, so a part standing on it
    // comes to rest at 1.55 m.
    Run(3.0f);
    // Stood on its foot; without contacts it would have fallen some 40 m.
    EXPECT_NEAR(body->GetPosition().z(), 1.55f, 0.01f);
}

TEST_F(PhysicsTest, ARotationThatIsNotFiniteIsIgnored) {
    ExpectErrorLine("(Body) ERROR: SetRotation of '/usr/scene/box/body/' refused the rotation");
    ExpectErrorLine(
        "(Body) ERROR: SetWorldTransform of '/usr/scene/box/body/' refused the rotation");
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakeBox(*mCore, "/usr/scene/box", salt::Vector3f(0, 0, 1),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    // A valid turn that is not the identity, so that falling back to an unturned body would be
    // noticed as well as taking the bad values.
    salt::Matrix turned;
    turned.RotationZ(0.5f);
    body->SetRotation(turned);
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // One bad element at a time, in different places of the matrix, so that a check of only
        // part of the rotation would let one through. Each matrix goes to both setters, the second
        // time with a valid position added.
        for (int element : {0, 6, 9}) {
            salt::Matrix rotation = turned;
            rotation(element) = bad;
            body->SetRotation(rotation);
            rotation.SetPos(salt::Vector3f(0, 0, 2));
            body->SetWorldTransform(rotation);
        }
    }
    // Compares the first twelve elements with the last good rotation, after all the refused calls
    // and before any step can turn the body.
    const salt::Matrix kept = body->GetRotation();
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(kept(i), turned(i), 1e-6f) << i;
    Run(0.5f);  // ODE steps on
    EXPECT_TRUE(salt::IsFinite(body->GetPosition()));
}

// Counts the contacts its collider sees.
class SpaceContactCounter : public CollisionHandler {
public:
    // Called for contacts of the collider this handler sits under. It leaves the contact untouched
    // and ignores the other collider, since only the number matters.
    void HandleCollision(boost::shared_ptr<Collider>, dContact&) override { ++contacts; }
    int contacts = 0;
};

TEST_F(PhysicsTest, TheGeomsOfANestedSpaceDoNotCollideWithEachOther) {
    MakeGround(*mCore, "/usr/scene/ground");
    MakeNode<Space>(*mCore, "Space", "/usr/scene/robot");
    // Two overlapping boxes in the robot's space, one more outside touching the first.
    MakeBox(*mCore, "/usr/scene/robot/a", salt::Vector3f(0, 0, 1), salt::Vector3f(0.2f, 0.2f, 0.2f),
            1.0f);
    MakeBox(*mCore, "/usr/scene/robot/b", salt::Vector3f(0.05f, 0, 1),
            salt::Vector3f(0.2f, 0.2f, 0.2f), 1.0f);
    MakeBox(*mCore, "/usr/scene/c", salt::Vector3f(-0.15f, 0, 1), salt::Vector3f(0.2f, 0.2f, 0.2f),
            1.0f);
    boost::shared_ptr<SpaceContactCounter> counters[3];
    const char* geoms[3] = {"/usr/scene/robot/a/geom", "/usr/scene/robot/b/geom",
                            "/usr/scene/c/geom"};
    for (int i = 0; i < 3; ++i) {
        // Each geom gets a counter of its own as a child node, so that the contacts can be told
        // apart by collider.
        counters[i].reset(new SpaceContactCounter());
        mCore->Install(counters[i], std::string(geoms[i]) + "/counter");
    }
    // One physics step: one collision pass.
    mServer->GetActiveScene()->StepPhysics(kCycle);
    EXPECT_GT(counters[0]->contacts, 0);  // with c
    EXPECT_EQ(counters[1]->contacts, 0);  // with a only: the same space
    EXPECT_GT(counters[2]->contacts, 0);
    // The bound is the one for a single pair, since c is placed to meet a alone.
    EXPECT_LE(counters[2]->contacts, physics::kMaxContactsPerPair);
}

// The whole physical state of the scene's bodies, bit for bit.
std::vector<dReal> BodyStates(const std::vector<boost::shared_ptr<Body> >& bodies) {
    // Appends 21 numbers per body: three each for position, velocity and angular velocity, then
    // twelve for the rotation, which ODE stores as three rows of four. The order follows the
    // argument, so two results compare only if the bodies were listed alike. Each body needs a
    // live ODE body.
    std::vector<dReal> state;
    for (const auto& body : bodies) {
        dBodyID id = body->GetODEBody();
        for (const dReal* v : {dBodyGetPosition(id), dBodyGetLinearVel(id), dBodyGetAngularVel(id)})
            state.insert(state.end(), v, v + 3);
        const dReal* r = dBodyGetRotation(id);
        state.insert(state.end(), r, r + 12);
    }
    return state;
}

// A body's pose and motion setter given one value it must refuse.
struct BodyRefusal {
    // The method name as it appears in the error line, which the test joins with the body's path
    // and the refused value.
    const char* method;
    std::function<bool(Body&)> call;
    // The piece of the error line after "<method> of '<path>' refused the ".
    const char* value;
};

// Gives gtest a readable form of the case, such as "SetVelocity velocity (0 inf 0) m/s", for its
// messages.
void PrintTo(const BodyRefusal& r, std::ostream* os) {
    *os << r.method << " " << r.value;
}

// Runs each refusal on a fixture of its own, so that neither log lines nor body state carry over
// from one case to the next.
class BodyRefusals : public PhysicsTest, public ::testing::WithParamInterface<BodyRefusal> {};

TEST_P(BodyRefusals, WriteOneLineNamingMethodBodyAndValueAndKeepTheState) {
    const BodyRefusal& r = GetParam();
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakeBox(*mCore, "/usr/scene/box", salt::Vector3f(1, 2, 0.5f),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    // Gives the body some motion first; a refusal that reset the velocity to zero would go
    // unnoticed on a body at rest.
    body->SetVelocity(salt::Vector3f(0.5f, 0, 0));
    const std::vector<dReal> before = BodyStates({body});
    EXPECT_FALSE(r.call(*body));
    ASSERT_EQ(ErrorLineCount(), 1u);
    mCore->GetLogServer()->Flush();
    const std::string line = mErrors->Lines().at(0);
    mErrors->Clear();
    EXPECT_NE(line.find(std::string("(Body) ERROR: ") + r.method + " of '/usr/scene/box/body/' " +
                        "refused the " + r.value),
              std::string::npos)
        << line;
    // Exact equality of all 21 numbers: a refused call must not even write a rounded copy of the
    // old state.
    EXPECT_EQ(BodyStates({body}), before);
    // Forces and torques are summed until the next step, so a bad one would not show in the state
    // just compared. The box falls from 0.5 m and must rest with its centre half a side, 0.05 m,
    // above the ground.
    Run(1.0f);  // no force was kept for the step either
    EXPECT_TRUE(salt::IsFinite(body->GetPosition()));
    EXPECT_NEAR(body->GetPosition().z(), 0.05f, 0.01f);
}

// At namespace scope, so that the lambdas in the table below can use these two without capturing
// them.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Not all the values are NaN or infinite: 1e30 is finite but still refused as a position, and the
// all-zero matrix is finite but no rotation. No name generator is given, so gtest numbers the
// cases by their order here.
INSTANTIATE_TEST_SUITE_P(
    PoseAndMotion, BodyRefusals,
    ::testing::Values(
        BodyRefusal{"SetPosition",
                    [](Body& b) { return b.SetPosition(salt::Vector3f(kNaN, 0, 0)); },
                    "position (nan 0 0) m"},
        BodyRefusal{"SetPosition",
                    [](Body& b) { return b.SetPosition(salt::Vector3f(0, 1e30f, 0)); },
                    "position (0 1e+30 0) m"},
        BodyRefusal{"SetRotation", [](Body& b) { return b.SetRotation(salt::Matrix()); },
                    "rotation (0 0 0; 0 0 0; 0 0 0)"},
        BodyRefusal{"SetVelocity",
                    [](Body& b) { return b.SetVelocity(salt::Vector3f(0, kInf, 0)); },
                    "velocity (0 inf 0) m/s"},
        BodyRefusal{"SetAngularVelocity",
                    [](Body& b) { return b.SetAngularVelocity(salt::Vector3f(0, 0, kNaN)); },
                    "angular velocity (0 0 nan) rad/s"},
        BodyRefusal{"AddForce", [](Body& b) { return b.AddForce(salt::Vector3f(kNaN, 0, 0)); },
                    "force (nan 0 0) N"},
        BodyRefusal{"AddTorque", [](Body& b) { return b.AddTorque(salt::Vector3f(0, -kInf, 0)); },
                    "torque (0 -inf 0) N m"}));

// Creates its own core for each call, so that two runs share no scene state, and returns the final
// state of the robot's bodies followed by the ball's. The result is copied out of ODE before the
// core goes away.
std::vector<dReal> RunRobotWithBall(int cycles) {
    boost::shared_ptr<zeitgeist::Core> core = zeitgeist::Core::Create();
    korvanti_test::MakePhysicsScene(core);
    MakeGround(*core, "/usr/scene/ground");
    RobotScene robot(*core, 0.01f);
    std::vector<boost::shared_ptr<Body> > bodies = robot.Bodies();
    bodies.push_back(
        MakeSphere(*core, "/usr/scene/ball", salt::Vector3f(0.02f, 0.1f, 0.8f), 0.04f, 0.026f));
    // Joints moving back and forth, so the robot and the ball meet.
    auto server = boost::dynamic_pointer_cast<SceneServer>(core->Get("/sys/server/scene"));
    // The speeds depend only on the cycle i and the joint index j, so both runs get the same
    // commands. Adding j shifts neighbouring joints by one radian against each other, which keeps
    // them from all moving in step.
    for (int i = 0; i < cycles; ++i) {
        for (size_t j = 0; j < robot.Joints().size(); ++j)
            robot.Joints()[j]->SetParameter(dParamVel, std::sin(0.1f * i + j));
        server->Update(kCycle);
    }
    return BodyStates(bodies);
}

TEST(PhysicsDeterminism, TheSameSceneStepsToBitIdenticalStates) {
    const std::vector<dReal> first = RunRobotWithBall(100);
    const std::vector<dReal> second = RunRobotWithBall(100);
    // Fatal, because the comparison below reads as many bytes from the second run as the first one
    // has.
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, which is stricter than ==: it tells 0.0 from -0.0. It would also accept the
    // same NaN in both runs, so the loop after it makes sure that the numbers are finite.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(dReal)), 0);
    for (dReal v : first) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(PhysicsTest, TheRobotStandsStillOnTheGround) {
    MakeGround(*mCore, "/usr/scene/ground");
    RobotScene robot(*mCore);
    const salt::Vector3f start = robot.Torso()->GetPosition();
    // Ten seconds are 500 cycles, long enough for a slow slide or a gradual tilt to add up to
    // something the limits below can catch.
    Run(10.0f);
    const salt::Vector3f end = robot.Torso()->GetPosition();
    EXPECT_NEAR(end.z(), start.z(), 0.01f);
    EXPECT_LT((end - start).Length(), 0.01f);
    // Upright: the torso's z axis still points up.
    EXPECT_GT(robot.Torso()->GetRotation().El(2, 2), 0.999f);
    for (const auto& body : robot.Bodies()) EXPECT_TRUE(salt::IsFinite(body->GetPosition()));
}

TEST_F(PhysicsTest, TheRobotSquatsAndRisesOnItsMotors) {
    MakeGround(*mCore, "/usr/scene/ground");
    RobotScene robot(*mCore);
    // Lets the feet settle on the ground first, so that the starting pose is one the robot can
    // come back to.
    Run(0.2f);
    const salt::Vector3f start = robot.Torso()->GetPosition();
    // Hips and ankles turn by a, knees by -2a: the torso goes straight down and stays upright.
    auto command = [&robot](float v) {
        for (const char* side : {"l", "r"}) {
            const std::string s(side);
            robot.JointOf(s + "thigh")->SetParameter(dParamVel, v);
            robot.JointOf(s + "shank")->SetParameter(dParamVel, -2.0f * v);
            robot.JointOf(s + "ankle")->SetParameter(dParamVel, v);
        }
        // As the joint effectors do: a resting (auto-disabled) robot wakes on a command.
        if (v != 0.0f) robot.JointOf("rthigh")->GetBody(Joint::BI_FIRST)->Enable();
    };
    command(1.0f);
    Run(0.5f);  // to about 29 degrees at the hip
    // Zero speed with the motor force still in place makes the joints hold their angles, so the
    // robot should stay in the squat instead of folding under its weight.
    command(0.0f);
    Run(0.5f);
    const salt::Vector3f low = robot.Torso()->GetPosition();
    // The knee ran at -2 rad/s for 0.5 s, which is -1 rad or -57.3 degrees; the 3 degrees leave
    // room for the load on the motors.
    EXPECT_NEAR(robot.JointOf("rshank")->GetAngle(), -57.3f, 3.0f);
    EXPECT_LT(low.z(), start.z() - 0.02f);
    EXPECT_GT(robot.Torso()->GetRotation().El(2, 2), 0.99f);
    // The opposite speed for the same time undoes the squat, so the height must return to within 1
    // cm of the start.
    command(-1.0f);
    Run(0.5f);
    command(0.0f);
    Run(0.5f);
    const salt::Vector3f end = robot.Torso()->GetPosition();
    EXPECT_NEAR(end.z(), start.z(), 0.01f);
    // Horizontal drift is measured apart from the height and allowed 3 cm, since the feet may slip
    // a little during the two moves.
    EXPECT_LT(std::hypot(end.x() - start.x(), end.y() - start.y()), 0.03f);
    EXPECT_GT(robot.Torso()->GetRotation().El(2, 2), 0.99f);
}

}  // namespace
