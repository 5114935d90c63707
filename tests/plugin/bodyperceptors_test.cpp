// The senses of a body part: gyro, time, collision and touch, foot pressure on the ground.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>

#include "localsimfixture.h"
#include "oxygen/physics/boxcollider.h"
#include "plugin/collisionperceptor.h"
#include "plugin/forceresistanceperceptor.h"
#include "plugin/gyrorateperceptor.h"
#include "plugin/perceptorhandler.h"
#include "plugin/timeperceptor.h"
#include "plugin/touchperceptorhandler.h"

using salt::Vector3f;

namespace {

// Builds single body parts under the scene and reads their perceptors as text through Perceive.
// Contacts come either from hand-made HandleCollision calls, which need no physics step, or from
// real steps on a ground plane. An empty text means that the perceptor reported nothing.
class BodyPerceptorsTest : public korvanti_test::LocalSimFixture {
protected:
    // A part with its perceptor (when one is named) and a 0.1 m box collider that has the given
    // handler classes as its children; the handlers find the perceptor made before them.
    boost::shared_ptr<oxygen::BoxCollider> MakeTouchablePart(
        const std::string& path, const Vector3f& pos, float mass,
        std::initializer_list<const char*> handlers, const char* perceptorClass = nullptr,
        const std::string& perceptorName = "") {
        MakePart(path, pos, mass);
        // The perceptor becomes a sibling of the collider, both being children of the part.
        // Without a class name the part gets no perceptor, which the test of the missing perceptor
        // relies on.
        if (perceptorClass != nullptr)
            mCore->CreateNode(perceptorClass, path + "/" + perceptorName);
        auto box = Make<oxygen::BoxCollider>("oxygen/BoxCollider", path + "/geom");
        box->SetBoxLengths(Vector3f(0.1f, 0.1f, 0.1f));
        int n = 0;
        for (const char* handler : handlers) {
            // Handlers are named by their place in the list, handler0 first, and tests fetch them
            // by that path.
            mCore->CreateNode(handler, path + "/geom/handler" + std::to_string(n++));
        }
        return box;
    }

    static std::vector<float> Rates(const std::string& text) {
        // Values that sscanf cannot fill stay NAN, and a NAN fails every EXPECT_NEAR, so a
        // malformed percept cannot pass for a zero rate.
        std::vector<float> v(3, NAN);
        std::sscanf(text.c_str(), "(GYR (n torso) (rt %f %f %f))", &v[0], &v[1], &v[2]);
        return v;
    }
};

TEST_F(BodyPerceptorsTest, GyroReportsTheRateInTheBodysOwnFrame) {
    MakePart("/usr/scene/torso", Vector3f(0, 0, 1));
    Make<GyroRatePerceptor>("GyroRatePerceptor", "/usr/scene/torso/torso");
    EXPECT_EQ(Perceive("/usr/scene/torso/torso"), "(GYR (n torso) (rt 0.00 0.00 0.00))");

    // Body y along world z, spinning about world z at 1 rad/s: its own y rate is 180/pi deg/s.
    auto body = BodyOf("/usr/scene/torso");
    // A quarter turn about x carries the body's y axis onto world z. The world rate (0, 0, 1) is
    // therefore (0, 1, 0) in the body's frame, and 1 rad/s reads as 57.30 degrees per second. A
    // gyro reporting in the world frame would show the rate in the third value instead.
    body->SetRotation(salt::Matrix::RotX(static_cast<float>(M_PI / 2)));
    body->SetAngularVelocity(Vector3f(0, 0, 1));
    const std::vector<float> rate = Rates(Perceive("/usr/scene/torso/torso"));
    EXPECT_NEAR(rate[0], 0, 0.01);
    EXPECT_NEAR(rate[1], 57.30, 0.01);
    EXPECT_NEAR(rate[2], 0, 0.01);
}

// The body sits one level too deep, below inner, while the gyro hangs directly under torso. The
// search does not descend into inner, so there is no percept.
TEST_F(BodyPerceptorsTest, GyroFindsOnlyABodyThatIsADirectChildOfItsPart) {
    Make<oxygen::Transform>("oxygen/Transform", "/usr/scene/torso");
    MakePart("/usr/scene/torso/inner", Vector3f(0, 0, 1));
    Make<GyroRatePerceptor>("GyroRatePerceptor", "/usr/scene/torso/gyro");
    EXPECT_EQ(Perceive("/usr/scene/torso/gyro"), "");
}

TEST_F(BodyPerceptorsTest, TimeIsTheSimulationTime) {
    Make<TimePerceptor>("TimePerceptor", "/usr/scene/clock");
    EXPECT_EQ(Perceive("/usr/scene/clock"), "(time (now 0.00))");
    // The clock is set without a step, so the second percept shows that the time is read anew at
    // each call and not kept from the first.
    mSimulation->SetTime(12.34f);
    EXPECT_EQ(Perceive("/usr/scene/clock"), "(time (now 12.34))");
}

TEST_F(BodyPerceptorsTest, TimeWithoutSimulationServerReportsNothing) {
    ExpectErrorLine("(TimePerceptor) ERROR: SimulationServer not found");
    // The server has to be gone before the perceptor is made, because the perceptor looks for it
    // on being linked and logs the error then.
    mSimulation->Unlink();
    Make<TimePerceptor>("TimePerceptor", "/usr/scene/clock");
    EXPECT_EQ(Perceive("/usr/scene/clock"), "");
}

// A collision percept is left out while there is no contact, unlike the touch percept, which
// reports 0.
TEST_F(BodyPerceptorsTest, CollisionListsEachContactAndTouchTellsWhetherAny) {
    MakeTouchablePart("/usr/scene/hand", Vector3f(0, 0, 1), 1, {"PerceptorHandler"},
                      "CollisionPerceptor", "collision");
    auto wall = MakeTouchablePart("/usr/scene/wall", Vector3f(0, 0, 2), 1, {});
    auto handler =
        boost::dynamic_pointer_cast<PerceptorHandler>(mCore->Get("/usr/scene/hand/geom/handler0"));
    auto collision =
        boost::dynamic_pointer_cast<CollisionPerceptor>(mCore->Get("/usr/scene/hand/collision"));

    EXPECT_EQ(Perceive("/usr/scene/hand/collision"), "");
    dContact contact{};
    // The same partner is recorded three times and gives three entries: contacts are listed one by
    // one, not merged by node. Each entry is the wall's part, not the box collider handed in.
    for (int i = 0; i < 3; ++i) handler->HandleCollision(wall, contact);
    ASSERT_EQ(collision->GetTouchedNodes().size(), 3u);
    EXPECT_EQ(collision->GetTouchedNodes()[2], mCore->Get("/usr/scene/wall"));
    // The hook that runs before a physics step empties the list, so contacts do not pile up from
    // one step to the next.
    collision->PrePhysicsUpdateInternal(0.02f);
    EXPECT_TRUE(collision->GetTouchedNodes().empty());
}

TEST_F(BodyPerceptorsTest, TouchReportsEveryTimeWithTextValues) {
    MakeTouchablePart("/usr/scene/hand", Vector3f(0, 0, 1), 1, {"PerceptorHandler"},
                      "TouchPerceptor", "tch");
    auto wall = MakeTouchablePart("/usr/scene/wall", Vector3f(0, 0, 2), 1, {});
    EXPECT_EQ(Perceive("/usr/scene/hand/tch"), "(TCH (n tch) (val 0))");
    dContact contact{};
    boost::dynamic_pointer_cast<PerceptorHandler>(mCore->Get("/usr/scene/hand/geom/handler0"))
        ->HandleCollision(wall, contact);
    EXPECT_EQ(Perceive("/usr/scene/hand/tch"), "(TCH (n tch) (val 1))");
}

// The handler records the transform above the partner's collider. This box hangs directly under
// the scene and has none, so the contact is dropped and the touch value stays 0.
TEST_F(BodyPerceptorsTest, PartnerOutsideAnyTransformIsNotRecorded) {
    MakeTouchablePart("/usr/scene/hand", Vector3f(0, 0, 1), 1, {"PerceptorHandler"},
                      "TouchPerceptor", "tch");
    auto loose = Make<oxygen::BoxCollider>("oxygen/BoxCollider", "/usr/scene/loose");
    dContact contact{};
    boost::dynamic_pointer_cast<PerceptorHandler>(mCore->Get("/usr/scene/hand/geom/handler0"))
        ->HandleCollision(loose, contact);
    EXPECT_EQ(Perceive("/usr/scene/hand/tch"), "(TCH (n tch) (val 0))");
}

TEST_F(BodyPerceptorsTest, HandlerWithoutPerceptorSaysSo) {
    ExpectErrorLine("PerceptorHandler: no suitable child node found!");
    ExpectErrorLine("TouchPerceptorHandler: no suitable child node found!");
    // No perceptor class is given, so each handler searches in vain when it is linked and logs its
    // own line.
    MakeTouchablePart("/usr/scene/hand", Vector3f(0, 0, 1), 1,
                      {"PerceptorHandler", "TouchPerceptorHandler"});
}

TEST_F(BodyPerceptorsTest, FootStandingOnTheGroundFeelsItsWeight) {
    MakeGround();
    // With its centre at 0.05 and a box 0.1 high, the foot starts with its sole just at ground
    // level, so it neither drops nor has to be pushed out.
    MakePart("/usr/scene/foot", Vector3f(0, 0, 0.05f), 2);
    auto frp = Make<ForceResistancePerceptor>("ForceResistancePerceptor", "/usr/scene/foot/lf");
    auto box = Make<oxygen::BoxCollider>("oxygen/BoxCollider", "/usr/scene/foot/geom");
    box->SetBoxLengths(Vector3f(0.1f, 0.1f, 0.1f));
    mCore->CreateNode("TouchPerceptorHandler", "/usr/scene/foot/geom/touch");

    // Several steps let the contact forces settle to the weight, 2 kg * 9.81 = 19.62 N, before
    // they are read.
    for (int i = 0; i < 5; ++i) Step();
    const std::string text = Perceive("/usr/scene/foot/lf");
    // rfind with start 0 can match only at the beginning, so this checks the prefix and leaves the
    // numbers to the tolerances below.
    EXPECT_EQ(text.rfind("(FRP (n lf) (c ", 0), 0u) << text;
    EXPECT_NEAR(frp->GetReportedForce().z(), 2 * 9.81, 0.2) << text;
    EXPECT_NEAR(frp->GetReportedForce().x(), 0, 0.05) << text;
    // The contacts lie on the sole, 0.05 below the foot's centre.
    EXPECT_NEAR(frp->GetReportedCenter().z(), -0.05, 0.01) << text;
    EXPECT_NEAR(frp->GetReportedCenter().x(), 0, 0.01) << text;
}

TEST_F(BodyPerceptorsTest, FootInTheAirFeelsNothing) {
    MakeGround();
    // The part is made without handlers because the touch handler has to find the perceptor when
    // it is created, so the perceptor goes in first. The foot's sole starts 1.95 m up, far too
    // high to land within one step.
    MakeTouchablePart("/usr/scene/foot", Vector3f(0, 0, 2), 2, {});
    Make<ForceResistancePerceptor>("ForceResistancePerceptor", "/usr/scene/foot/lf");
    mCore->CreateNode("TouchPerceptorHandler", "/usr/scene/foot/geom/touch");
    Step();
    EXPECT_EQ(Perceive("/usr/scene/foot/lf"), "");
}

}  // namespace
