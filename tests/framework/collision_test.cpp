// Colliders and collision handlers over real ODE: who sees which contact, contact joints and
// their forces, rest heights of shapes and offsets, recorders, and the robot space rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "oxygen/agentaspect.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/boxcollider.h"
#include "oxygen/physics/ccylindercollider.h"
#include "oxygen/physics/contactjointhandler.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/planecollider.h"
#include "oxygen/physics/raycollider.h"
#include "oxygen/physics/recorderhandler.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/physics/transformcollider.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "oxygen/transform.h"
#include "support/logcapture.h"
#include "support/physicsscene.h"

namespace {

using boost::shared_ptr;
using oxygen::Collider;
using salt::Vector3f;

// The time one Step() advances, in seconds: a whole simulation cycle, which may be made of several
// physics steps.
const float kStep = 0.02f;
// Used for the expected weights and for the sideways push, so it has to agree with the gravity of
// the test scene's world.
const float kGravity = 9.81f;

// One handler call: which handler ran and the partner it was given.
struct Event {
    // Name of the handler node that ran; its first letter tells the side it belongs to in the
    // dispatch test.
    std::string handler;
    std::string partner;
    bool operator==(const Event& o) const { return handler == o.handler && partner == o.partner; }
};

// Lets a failed comparison print an event as, for example, "a.own<-b" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << e.handler << "<-" << e.partner;
}

// Writes every contact it is given into a shared log.
class LogHandler : public oxygen::CollisionHandler {
public:
    // The log is borrowed, not owned: the scene may be stepped only while the vector lives. A
    // symmetric handler also runs when its collider is the second of a pair; one that is not runs
    // for the first collider alone.
    LogHandler(std::vector<Event>* log, bool symmetric) : mLog(log) {
        SetSymmetricHandler(symmetric);
    }
    void HandleCollision(shared_ptr<Collider> collidee, dContact& contact) override {
        (void)contact;
        // Recording is all that happens. No contact joint is made here, so parts that carry just
        // this handler pass through each other.
        mLog->push_back({GetName(), collidee->GetName()});
    }

private:
    std::vector<Event>* mLog;
};

// Makes the contact joints like its base and measures their forces, as a force sensor does:
// the records keep their addresses and are dropped before the next collision pass.
class FeedbackHandler : public oxygen::ContactJointHandler {
public:
    void PrePhysicsUpdateInternal(float deltaTime) override {
        (void)deltaTime;
        // Without this the records of earlier steps would add up, and Count and Force would no
        // longer describe the last step alone.
        mRecords.clear();
    }
    void HandleCollision(shared_ptr<Collider> collidee, dContact& contact) override {
        dJointID joint = CreateContactJoint(collidee, contact);
        // No joint is made when the partner has no contact-joint handler, for instance. A record
        // added for such a contact would be counted though no force ever reaches it.
        if (!joint) return;
        // ODE keeps just the address of the record and writes the forces into it during the world
        // step, so the record has to exist before the joint is told about it.
        mRecords.emplace_back();
        dJointSetFeedback(joint, &mRecords.back());
    }
    // The force on the first body of each joint made in the last step, N.
    Vector3f Force() const {
        // The values are there once the world has stepped after the contacts were found; with no
        // contact the sum stays zero.
        Vector3f sum(0, 0, 0);
        for (const dJointFeedback& f : mRecords)
            sum += Vector3f(static_cast<float>(f.f1[0]), static_cast<float>(f.f1[1]),
                            static_cast<float>(f.f1[2]));
        return sum;
    }
    size_t Count() const { return mRecords.size(); }

private:
    // A deque, because growing it at the end leaves existing elements where they are. A vector
    // would move them and leave ODE writing to old addresses.
    std::deque<dJointFeedback> mRecords;
};

// A contact-joint handler whose link step does not run its base's.
class UnlinkedBaseHandler : public oxygen::ContactJointHandler {
public:
    // Empty on purpose: whatever the base does when linked is left out for the test that uses this
    // class.
    void OnLink() override {}
};

// Gives each test a core with a physics scene and helpers that build parts, colliders and handlers
// by path. A part is a Transform with an optional Body, its collider sits below it, and the
// handlers sit below the collider. Tests then step the scene and read positions, logs or
// recorders.
class CollisionTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        korvanti_test::MakePhysicsScene(mCore);
        mServer = boost::dynamic_pointer_cast<oxygen::SceneServer>(mCore->Get("/sys/server/scene"));
        mWorld = boost::dynamic_pointer_cast<oxygen::World>(mCore->Get("/usr/scene/world"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use both
        // pointers without checking them.
        ASSERT_TRUE(mServer && mWorld);
    }

    // Creates a framework node at path and returns it as a T. A failure is reported with class and
    // path and gives null; ASSERT cannot be used here because it needs a function that returns
    // nothing.
    template <class T>
    shared_ptr<T> Make(const std::string& className, const std::string& path) {
        shared_ptr<T> node = korvanti_test::MakeNode<T>(*mCore, className, path);
        EXPECT_TRUE(node) << className << " at " << path;
        return node;
    }

    /** Installs a node made here (handlers of the tests) at path. */
    template <class T>
    shared_ptr<T> Put(const std::string& path, T* node) {
        // The shared pointer takes ownership before Install is tried, so the node is freed even if
        // installing fails. Once installed, the node bears the last part of its path as its name,
        // which is what LogHandler writes down.
        shared_ptr<T> leaf(node);
        EXPECT_TRUE(mCore->Install(leaf, path)) << path;
        return leaf;
    }

    // The ground at z = 0 carries a contact-joint handler, as a joint needs one on both colliders.
    // The plane collider itself is at this path, so a further handler can be put directly below
    // it.
    void Ground() { korvanti_test::MakeGround(*mCore, "/usr/scene/ground"); }

    /** A Transform at path placed at pos, with a Body of that mass ("body") when mass > 0. */
    shared_ptr<oxygen::Body> Part(const std::string& path, const Vector3f& pos, float mass) {
        // Written as a negation so that NaN also counts as no mass. The part then has no body: it
        // stays where it is put, and the caller gets null.
        if (!(mass > 0)) {
            Make<oxygen::Transform>("Transform", path)->SetLocalPos(pos);
            return shared_ptr<oxygen::Body>();
        }
        shared_ptr<oxygen::Body> body = korvanti_test::MakePart(*mCore, path, pos);
        // Sets the mass alone. Tests that need inertia to fit a shape call SetBoxTotal or
        // SetSphereTotal on the returned body.
        body->SetMass(mass);
        return body;
    }

    /** A ball part at path: a sphere "geom" of radius 0.1 m and 0.4 kg with a contact-joint
        handler "geom/contact". */
    shared_ptr<oxygen::Body> Ball(const std::string& path, const Vector3f& pos) {
        return korvanti_test::MakeSphere(*mCore, path, pos, 0.1f, 0.4f);
    }

    /** A sphere collider with a contact-joint handler below path. */
    shared_ptr<oxygen::SphereCollider> Sphere(const std::string& path, float radius) {
        auto geom = Make<oxygen::SphereCollider>("SphereCollider", path);
        EXPECT_TRUE(geom->SetRadius(radius));
        Make<oxygen::ContactJointHandler>("ContactJointHandler", path + "/contact");
        return geom;
    }

    // Runs n whole cycles. A test that needs exactly one collision pass, or has to act between
    // passes, calls StepPhysics on the active scene instead.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) mServer->Update(kStep);
    }

    shared_ptr<oxygen::SceneServer> mServer;
    shared_ptr<oxygen::World> mWorld;
};

// --- Dispatch --------------------------------------------------------------------------------

TEST_F(CollisionTest, EveryHandlerOfTheFirstColliderThenTheSymmetricOnesOfTheSecond) {
    // A box lying on a static box: several contacts of one pair in one collision pass.
    std::vector<Event> log;
    // The boxes overlap from the start: this one reaches down to 0.19 - 0.1 = 0.09 m, while the
    // static one below reaches up to 0.1 m. One physics step is therefore enough for contacts.
    Part("/usr/scene/a", Vector3f(0, 0, 0.19f), 1.0f);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/a/a")
        ->SetBoxLengths(Vector3f(0.2f, 0.2f, 0.2f));
    Part("/usr/scene/b", Vector3f(0, 0, 0), 0.0f);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/b/b")
        ->SetBoxLengths(Vector3f(0.4f, 0.4f, 0.2f));
    for (const std::string side : {"a", "b"}) {
        const std::string geom = "/usr/scene/" + side + "/" + side;
        // The order of installing is the child order, which the expected sequence below relies on:
        // own before sym.
        Put(geom + "/" + side + ".own", new LogHandler(&log, false));
        Put(geom + "/" + side + ".sym", new LogHandler(&log, true));
    }
    // One physics step: one collision pass.
    mServer->GetActiveScene()->StepPhysics(kStep);

    // Fatal, because front() below must not be called on an empty log.
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.size() % 3, 0u) << "three handler calls per contact";
    // Which box ODE hands over first is not fixed by the test, so it is read from the first event
    // and the expected names are derived from it.
    const std::string first = log.front().handler.substr(0, 1);
    const std::string second = first == "a" ? "b" : "a";
    // Per contact: the first collider's handlers in child order, then the second's symmetric one,
    // each given the other collider; the second's own handler never runs.
    const std::vector<Event> perContact = {
        {first + ".own", second}, {first + ".sym", second}, {second + ".sym", first}};
    // Calls 0 to 2 belong to the first contact, 3 to 5 to the second, and so on. A dispatcher that
    // ran one handler over all contacts before the next would break this pattern.
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], perContact[i % 3]) << "call " << i;
    EXPECT_GE(log.size(), 6u) << "a box on a box touches at more than one point";
}

// --- Contact joints and their forces ---------------------------------------------------------

TEST_F(CollisionTest, ContactForceUnderARestingBoxIsItsWeight) {
    const float mass = 2.5f;
    // The underside starts at 0.06 - 0.05 = 0.01 m, so the box drops one centimetre and has the 2
    // s of the 100 cycles to settle.
    auto body = Part("/usr/scene/box", Vector3f(0.3f, -0.2f, 0.06f), mass);
    // Gives the body the inertia of a solid box with these sides, which matches the collider made
    // below.
    body->SetBoxTotal(mass, Vector3f(0.2f, 0.3f, 0.1f));
    // Measured while it lies still: a body put to rest by the world takes no step at all.
    body->SetAutoDisable(false);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/box/geom")
        ->SetBoxLengths(Vector3f(0.2f, 0.3f, 0.1f));
    // Whichever of the pair comes first makes the joints: both measure (the first body of a
    // joint is the box either way).
    auto onBox = Put("/usr/scene/box/geom/contact", new FeedbackHandler());
    // Made by hand instead of through Ground(), so that the contact handler below it is the
    // measuring one.
    Make<oxygen::PlaneCollider>("PlaneCollider", "/usr/scene/ground");
    auto onGround = Put("/usr/scene/ground/contact", new FeedbackHandler());
    Step(100);

    // The handler of the first collider alone makes the joints, so one of the counts is zero. If
    // both sides made them there would be 8, and the force would be shared out between doubled
    // joints.
    EXPECT_EQ(onBox->Count() + onGround->Count(), 4u) << "four corners on the ground";
    const Vector3f force = onBox->Force() + onGround->Force();
    // The weight is 2.5 * 9.81 = 24.5 N, and one percent of it, about 0.25 N, is allowed as error.
    EXPECT_NEAR(force.z(), mass * kGravity, 0.01f * mass * kGravity);
    EXPECT_NEAR(force.x(), 0.0f, 1e-3f);
    EXPECT_NEAR(force.y(), 0.0f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().z(), 0.05f, 0.002f);
}

// A foot coming down at walking speed, half the robot's weight on it, its sole just above the
// ground as a cycle begins (the deepest case): the physics must meet it within a few
// millimetres, as the gait lifts the swinging foot only 2 to 5 cm. A 20 ms step let it sink 20.
TEST_F(CollisionTest, AFootLandingAtWalkingSpeedSinksOnlyAFewMillimetres) {
    const float mass = 2.3f;
    const Vector3f size(0.08f, 0.16f, 0.03f);
    Ground();
    // Half the thickness is 0.015 m, so the sole starts 0.1 mm above the ground. At 0.8 m/s a
    // whole 20 ms cycle without contact would carry it 16 mm down, far past the 6 mm allowed
    // below.
    auto body = Part("/usr/scene/foot", Vector3f(0, 0, 0.0151f), mass);
    body->SetBoxTotal(mass, size);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/foot/geom")->SetBoxLengths(size);
    Make<oxygen::ContactJointHandler>("ContactJointHandler", "/usr/scene/foot/geom/contact");
    body->SetVelocity(Vector3f(0, 0, -0.8f));
    // Starts above any height the sole can have here, so the first cycle replaces it.
    float lowestSole = 1;
    for (int i = 0; i < 10; ++i) {
        Step();
        // Centre height less half the thickness gives the sole; a negative value is the depth
        // below the ground. It is sampled once per cycle, at its end.
        lowestSole = std::min(lowestSole, body->GetPosition().z() - 0.015f);
    }
    EXPECT_GT(lowestSole, -0.006f);
    EXPECT_NEAR(body->GetPosition().z(), 0.015f, 0.002f) << "it comes to rest on its sole";
}

// A box resting on the ground pushed sideways with twice its weight for half a second: by
// default a contact never slips, so the box keeps its place; a surface with a finite coefficient
// slides. Either way the push leaves the box on the ground.
struct GripCase {
    const char* name;
    // With 0 the setter is not called at all, so this case tests the default surface and not a
    // frictionless one.
    float boxMu;  // 0: the default surface
    bool slides;
};

class Grip : public CollisionTest, public ::testing::WithParamInterface<GripCase> {};

TEST_P(Grip, PushedBoxSlidesOnlyOnAFiniteFriction) {
    const GripCase& c = GetParam();
    const float mass = 1.0f;
    const Vector3f size(0.08f, 0.16f, 0.03f);
    Ground();
    auto body = Part("/usr/scene/box", Vector3f(0, 0, 0.015f), mass);
    body->SetBoxTotal(mass, size);
    // ODE leaves a disabled body out of its steps, so a box put to rest during the settling cycles
    // could miss the push.
    body->SetAutoDisable(false);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/box/geom")->SetBoxLengths(size);
    auto surface =
        Make<oxygen::ContactJointHandler>("ContactJointHandler", "/usr/scene/box/geom/contact");
    // The ground keeps its default grip. A finite coefficient against a grip decides the pair, so
    // setting it on the box alone is enough.
    if (c.boxMu > 0) {
        ASSERT_TRUE(surface->SetContactFrictionMu(c.boxMu));
    }
    Step(10);
    // Taken after the settling cycles, so that the small movements of settling do not count as
    // sliding.
    const Vector3f start = body->GetPosition();
    // A body's force lasts one physics step: push in every step of the 25 cycles.
    for (int i = 0; i < 25 * oxygen::physics::kSubStepsPerCycle; ++i) {
        body->AddForce(Vector3f(2.0f * mass * kGravity, 0, 0));
        // Stepping the scene directly allows a push before each physics step. Dividing kStep keeps
        // the whole push at 25 * 0.02 = 0.5 s, whatever the number of steps per cycle.
        mServer->GetActiveScene()->StepPhysics(kStep / oxygen::physics::kSubStepsPerCycle);
    }
    const Vector3f moved = body->GetPosition() - start;
    if (c.slides) {
        // The push is 19.6 N and friction at coefficient 0.5 can hold back about 4.9 N. The
        // remaining 14.7 N move 1 kg by roughly 1.8 m in half a second, so 5 cm is a cautious
        // bound.
        EXPECT_GT(moved.x(), 0.05f);
    } else {
        EXPECT_NEAR(moved.x(), 0.0f, 0.002f);
    }
    // The push must not tip the box. Acting at the centre, 0.015 m up, it turns the box with 0.29
    // N m, less than the 0.39 N m with which the weight holds it down over the half length of 0.04
    // m.
    EXPECT_NEAR(body->GetPosition().z(), 0.015f, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(CollisionTest, Grip,
                         ::testing::Values(GripCase{"DefaultNeverSlips", 0.0f, false},
                                           GripCase{"FiniteCoefficientSlides", 0.5f, true}),
                         [](const ::testing::TestParamInfo<GripCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CollisionTest, NoContactJointWithoutAHandlerOnThePartnerOrForARay) {
    // A falling ball meets a sensor volume (a recorder, no contact-joint handler) and a ray with
    // a contact-joint handler: it passes both, seen by both, and comes to rest on the ground.
    Ground();
    // Falling 1.4 m to its rest height takes about 0.53 s, or 27 cycles, so the 100 cycles below
    // leave time to settle.
    Ball("/usr/scene/ball", Vector3f(0, 0, 1.5f));
    Part("/usr/scene/volume", Vector3f(0, 0, 1.0f), 0.0f);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/volume/geom")
        ->SetBoxLengths(Vector3f(1, 1, 0.4f));
    // Recording does not depend on contact joints: this volume, from 0.8 to 1.2 m, has no joint
    // handler and still notes the ball passing through.
    auto volume = Make<oxygen::RecorderHandler>("RecorderHandler", "/usr/scene/volume/geom/rec");
    Part("/usr/scene/beam", Vector3f(0, 0, 0.4f), 0.0f);
    // The ray starts at 0.4 m and is 0.3 m long, so it cannot reach the ground at 0 or the
    // underside of the volume at 0.8 m. The ball is the only partner it can have.
    Make<oxygen::RayCollider>("RayCollider", "/usr/scene/beam/geom")->SetLength(0.3f);
    // With joint handlers on both the ray and the ball, only the rule for rays can keep the ball
    // from being stopped here.
    Make<oxygen::ContactJointHandler>("ContactJointHandler", "/usr/scene/beam/geom/contact");
    auto beam = Make<oxygen::RecorderHandler>("RecorderHandler", "/usr/scene/beam/geom/rec");
    Step(100);

    auto ball = boost::dynamic_pointer_cast<oxygen::Transform>(mCore->Get("/usr/scene/ball"));
    EXPECT_NEAR(ball->GetWorldTransform().Pos().z(), 0.1f, 0.003f);
    for (const auto& recorder : {volume, beam}) {
        std::list<shared_ptr<oxygen::Transform> > seen;
        // Goes from each recorded collider up to the Transform above it. The ball is in touch over
        // several steps but appears once.
        recorder->GetParentsSupportingClass<oxygen::Transform>(seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), ball);
    }
}

// --- Shapes and offsets at rest --------------------------------------------------------------

class RestHeight;

// One shape to drop: build makes the colliders and their contact handlers, and restZ follows from
// the shape's lowest point relative to the body's centre.
struct RestCase {
    const char* name;
    // Builds the colliders below the part "/usr/scene/obj" (Transform with Body).
    std::function<void(RestHeight&)> build;
    float restZ;  // height of the part's centre at rest, m
};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

// The using lines make the protected helpers public, because the build functions of the cases are
// lambdas outside the class and call them on the fixture they are given.
class RestHeight : public CollisionTest, public ::testing::WithParamInterface<RestCase> {
public:
    using CollisionTest::Make;
    using CollisionTest::Sphere;
};

TEST_P(RestHeight, DroppedPartComesToRestWithItsShapeOnTheGround) {
    Ground();
    auto body = Part("/usr/scene/obj", Vector3f(0, 0, 0.6f), 0.5f);
    // The same inertia serves every shape, so the cases differ in their colliders alone. Build
    // runs after the body exists, so the shapes are made below a part that can move.
    body->SetSphereTotal(0.5f, 0.1f);
    GetParam().build(*this);
    // 3 s, enough to fall from 0.6 m and come to rest.
    Step(150);
    EXPECT_NEAR(body->GetPosition().z(), GetParam().restZ, 0.003f);
    // The height alone could be met in passing; together with almost no speed it shows that the
    // part really lies still.
    EXPECT_NEAR(body->GetVelocity().Length(), 0.0f, 0.01f);
    EXPECT_NEAR(body->GetPosition().x(), 0.0f, 1e-3f);
}

// Ends in a slash so that the cases can append the collider's name directly.
const std::string kObj = "/usr/scene/obj/";

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestHeight,
    ::testing::Values(
        RestCase{"Sphere", [](RestHeight& r) { r.Sphere(kObj + "g", 0.1f); }, 0.1f},
        RestCase{"Box",
                 [](RestHeight& r) {
                     // The 0.4 m side stands upright, so the centre rests at half of it, 0.2 m.
                     r.Make<oxygen::BoxCollider>("BoxCollider", kObj + "g")
                         ->SetBoxLengths(Vector3f(0.2f, 0.3f, 0.4f));
                     r.Make<oxygen::ContactJointHandler>("ContactJointHandler", kObj + "g/c");
                 },
                 0.2f},
        RestCase{"Capsule",
                 [](RestHeight& r) {
                     // Radius and length of the straight part without the caps. Standing upright,
                     // the centre rests at 0.2 / 2 + 0.05 = 0.15 m.
                     r.Make<oxygen::CCylinderCollider>("CCylinderCollider", kObj + "g")
                         ->SetParams(0.05f, 0.2f);
                     r.Make<oxygen::ContactJointHandler>("ContactJointHandler", kObj + "g/c");
                 },
                 0.15f},
        RestCase{"BoxTurnedOnItsSide",
                 [](RestHeight& r) {
                     auto box = r.Make<oxygen::BoxCollider>("BoxCollider", kObj + "g");
                     box->SetBoxLengths(Vector3f(0.1f, 0.1f, 0.4f));
                     // A quarter turn about x lays the 0.4 m side along y, and the centre rests at
                     // half of the 0.1 m side. Were the turn lost, it would be 0.2 m.
                     EXPECT_TRUE(box->SetRotation(Vector3f(90, 0, 0)));
                     r.Make<oxygen::ContactJointHandler>("ContactJointHandler", kObj + "g/c");
                 },
                 0.05f},
        RestCase{"SphereBelowTheBody",
                 [](RestHeight& r) {
                     auto sphere = r.Sphere(kObj + "g", 0.1f);
                     // The sphere's centre rests at its radius, 0.1 m, and the body is 0.05 m
                     // above that, at 0.15 m.
                     EXPECT_TRUE(sphere->SetPosition(Vector3f(0, 0, -0.05f)));
                 },
                 0.15f},
        RestCase{"CapsuleLaidDownByATransformCollider",
                 [](RestHeight& r) {
                     // The group is lowered and turned after its shape exists, as queued scene
                     // calls do.
                     auto group =
                         r.Make<oxygen::TransformCollider>("TransformCollider", kObj + "t");
                     // The quarter turn of the group lays the capsule along x, so its length no
                     // longer matters: radius 0.05 m plus the 0.1 m by which the group is lowered
                     // gives 0.15 m. Upright it would be 0.3 m.
                     r.Make<oxygen::CCylinderCollider>("CCylinderCollider", kObj + "t/g")
                         ->SetParams(0.05f, 0.3f);
                     r.Make<oxygen::ContactJointHandler>("ContactJointHandler", kObj + "t/g/c");
                     EXPECT_TRUE(group->SetRotation(Vector3f(0, 90, 0)));
                     EXPECT_TRUE(group->SetPosition(Vector3f(0, 0, -0.1f)));
                 },
                 0.15f}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

TEST_F(CollisionTest, ContactJointHandlersWorkWithoutTheirBaseLinkStep) {
    Make<oxygen::PlaneCollider>("PlaneCollider", "/usr/scene/ground");
    // Both sides of the contact skip the base's link step. The ball resting at its radius shows
    // that joints are still made, so ContactJointHandler must not depend on OnLink for what a
    // contact needs.
    Put("/usr/scene/ground/contact", new UnlinkedBaseHandler());
    auto body = Part("/usr/scene/ball", Vector3f(0, 0, 0.5f), 0.4f);
    Make<oxygen::SphereCollider>("SphereCollider", "/usr/scene/ball/geom")->SetRadius(0.1f);
    Put("/usr/scene/ball/geom/contact", new UnlinkedBaseHandler());
    Step(100);
    EXPECT_NEAR(body->GetPosition().z(), 0.1f, 0.003f);
}

TEST_F(CollisionTest, BouncyBallBouncesOnAGroundThatDoesNot) {
    Ground();
    auto body = Ball("/usr/scene/ball", Vector3f(0, 0, 1.0f));
    auto surface = boost::dynamic_pointer_cast<oxygen::ContactJointHandler>(
        mCore->Get("/usr/scene/ball/geom/contact"));
    // The mode has to be on for the value to count. The ground keeps its default without bounce,
    // and a pair with one bouncing side takes that side's value.
    surface->SetContactBounceMode(true);
    ASSERT_TRUE(surface->SetContactBounceValue(0.8f));
    float lowest = 1.0f;
    float peakAfter = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Step();
        const float z = body->GetPosition().z();
        // The order of the next lines matters: the lowest height is updated first, and heights
        // count as a rebound peak once the ball has been within 2 cm of its rest height. Otherwise
        // the fall from 1 m would itself be the peak.
        if (z < lowest) lowest = z;
        if (lowest < 0.12f) peakAfter = std::max(peakAfter, z);
    }
    // Restitution 0.8 returns 0.64 of the 0.9 m fall; a dead contact would leave it at 0.1.
    EXPECT_GT(peakAfter, 0.1f + 0.5f * 0.9f);
    // The ideal peak is 0.1 + 0.64 * 0.9 = 0.676 m. The bounds of 0.55 and 0.82 m leave room for
    // the finite step; the upper one would catch a rebound that returns 0.8 of the height instead
    // of the speed.
    EXPECT_LT(peakAfter, 0.1f + 0.8f * 0.9f);
}

TEST_F(CollisionTest, WorldBoxOfAColliderFollowsItsShapeAndOffset) {
    Part("/usr/scene/post", Vector3f(1, 2, 3), 0.0f);
    auto box = Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/post/g");
    box->SetBoxLengths(Vector3f(0.2f, 0.4f, 1.0f));
    box->SetPosition(Vector3f(0, 0, 0.5f));
    Step();
    const salt::AABB3& aabb = box->GetWorldBoundingBox();
    // Half the lengths around the shifted centre (1, 2, 3.5) give x from 1 - 0.1 = 0.9, y up to 2
    // + 0.2 = 2.2, and z from 3 to 4. Without the offset z would run from 2.5 to 3.5.
    EXPECT_NEAR(aabb.minVec.x(), 0.9f, 1e-4f);
    EXPECT_NEAR(aabb.maxVec.y(), 2.2f, 1e-4f);
    EXPECT_NEAR(aabb.minVec.z(), 3.0f, 1e-4f);
    EXPECT_NEAR(aabb.maxVec.z(), 4.0f, 1e-4f);
}

// --- Recorders -------------------------------------------------------------------------------

TEST_F(CollisionTest, RecorderListsThePartnersAgentOnceUntilCleared) {
    // A ball lies on a robot part (two contact points per step over several steps) and on a
    // field post outside any agent.
    Make<oxygen::AgentAspect>("AgentAspect", "/usr/scene/AgentAspect1");
    Make<oxygen::Space>("Space", "/usr/scene/AgentAspect1/spacenao");
    // The foot spans x from -0.1 to 0.1 and the post below from 0.1 to 0.3, both with their top at
    // 0.1 m. The ball comes down at x = 0.1, on the seam, and so touches both.
    Part("/usr/scene/AgentAspect1/spacenao/foot", Vector3f(0, 0, 0.05f), 0.0f);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/AgentAspect1/spacenao/foot/g")
        ->SetBoxLengths(Vector3f(0.2f, 0.2f, 0.1f));
    Make<oxygen::ContactJointHandler>("ContactJointHandler",
                                      "/usr/scene/AgentAspect1/spacenao/foot/g/c");
    Part("/usr/scene/post", Vector3f(0.2f, 0, 0.05f), 0.0f);
    Make<oxygen::BoxCollider>("BoxCollider", "/usr/scene/post/g")
        ->SetBoxLengths(Vector3f(0.2f, 0.2f, 0.1f));
    Make<oxygen::ContactJointHandler>("ContactJointHandler", "/usr/scene/post/g/c");
    Ball("/usr/scene/ball", Vector3f(0.1f, 0, 0.3f));
    // Sits beside the ball's contact-joint handler, so the ball is held up while its contacts are
    // recorded.
    auto recorder = Make<oxygen::RecorderHandler>("RecorderHandler", "/usr/scene/ball/geom/rec");
    Step(30);

    std::list<shared_ptr<oxygen::AgentAspect> > agents;
    // Looks for an AgentAspect above each recorded partner. The foot has one and the post has
    // none, so the post is skipped here, while the query for Transforms below finds both.
    recorder->GetParentsSupportingClass<oxygen::AgentAspect>(agents);
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents.front(), mCore->Get("/usr/scene/AgentAspect1"));
    std::list<shared_ptr<oxygen::Transform> > parts;
    recorder->GetParentsSupportingClass<oxygen::Transform>(parts);
    EXPECT_EQ(parts.size(), 2u) << "the foot and the post, each once";

    recorder->Clear();
    // Emptied by hand, so that anything found after the second query comes from that query.
    agents.clear();
    recorder->GetParentsSupportingClass<oxygen::AgentAspect>(agents);
    EXPECT_TRUE(agents.empty());
}

TEST_F(CollisionTest, RecorderDropsAPartnerRemovedFromTheScene) {
    Ground();
    // The centre is 1 mm lower than the radius, so the ball overlaps the ground and touches it in
    // the very first cycle.
    Ball("/usr/scene/ball", Vector3f(0, 0, 0.099f));
    // The recorder belongs to the ground, the side that stays in the scene after the ball has been
    // removed.
    auto recorder = Make<oxygen::RecorderHandler>("RecorderHandler", "/usr/scene/ground/rec");
    Step();
    std::list<shared_ptr<oxygen::Transform> > seen;
    recorder->GetParentsSupportingClass<oxygen::Transform>(seen);
    ASSERT_EQ(seen.size(), 1u);
    // The list holds a shared pointer to the ball's Transform. It must go, or the list itself
    // would keep the removed node alive.
    seen.clear();

    auto ball = mCore->Get("/usr/scene/ball");
    // The part is taken apart from below before it is unlinked, so that its children no longer
    // hang on it.
    boost::dynamic_pointer_cast<zeitgeist::Node>(ball)->UnlinkChildren();
    ball->Unlink();
    // Drops the test's own reference as well. From here on the ball can live on only if something
    // else still holds it, and the recorder must not report it.
    ball.reset();
    recorder->GetParentsSupportingClass<oxygen::Transform>(seen);
    EXPECT_TRUE(seen.empty());
}

// --- Spaces ----------------------------------------------------------------------------------

struct SpaceCase {
    const char* name;
    const char* spaceA;  // the agent whose space holds part a ("" the scene's space)
    const char* spaceB;
    bool collide;
};

void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << c.name;
}

class SpaceRule : public CollisionTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SpaceRule, PartsCollideUnlessTheyShareARobotSpace) {
    // Without gravity the two boxes do not fall, so their overlap is the one they were placed
    // with.
    mWorld->SetGravity(Vector3f(0, 0, 0));
    std::vector<Event> log;
    const SpaceCase& c = GetParam();
    int part = 0;
    for (const std::string aspect : {c.spaceA, c.spaceB}) {
        std::string parent = "/usr/scene/";
        if (!aspect.empty()) {
            const std::string space = parent + aspect + "/spacenao";
            // In the SameRobot case the second part finds the space made for the first and joins
            // it. With two agents, a separate space is made for each.
            if (!mCore->Get(space)) {
                Make<oxygen::AgentAspect>("AgentAspect", parent + aspect);
                Make<oxygen::Space>("Space", space);
            }
            parent = space + "/";
        }
        // The part, its collider and the last folder of the handler's path follow this letter, so
        // both parts can stand below one parent without a clash of names.
        const std::string name = part == 0 ? "a" : "b";
        // Two overlapping moving boxes, like neighbouring limbs of one robot.
        Part(parent + name, Vector3f(0.05f * part, 0, 1), 1.0f);
        // Sides of 0.1 m with the centres 0.05 m apart make the boxes overlap by half.
        Make<oxygen::BoxCollider>("BoxCollider", parent + name + "/" + name)
            ->SetBoxLengths(Vector3f(0.1f, 0.1f, 0.1f));
        // A symmetric handler on both parts logs the contact whichever collider comes first. It
        // makes no joint, so the boxes are not pushed apart.
        Put(parent + name + "/" + name + "/log", new LogHandler(&log, true));
        ++part;
    }
    // A static floor far below keeps the scene stepping.
    Make<oxygen::PlaneCollider>("PlaneCollider", "/usr/scene/ground")->SetParams(0, 0, 1, -10);
    Step();
    // Any call at all counts as a collision: their number depends on how many contact points are
    // found and is printed for information.
    EXPECT_EQ(!log.empty(), c.collide) << log.size() << " handler calls";
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, SpaceRule,
    ::testing::Values(SpaceCase{"SameRobot", "AgentAspect1", "AgentAspect1", false},
                      SpaceCase{"TwoRobots", "AgentAspect1", "AgentAspect2", true},
                      SpaceCase{"RobotAndField", "AgentAspect1", "", true},
                      SpaceCase{"FieldOnly", "", "", true}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// --- Surface combination ---------------------------------------------------------------------

dSurfaceParameters Surface(std::function<void(oxygen::ContactJointHandler&)> set) {
    // The handler stands alone, outside any scene, since the surface values need none. The result
    // is returned by value because the handler ends with this function.
    oxygen::ContactJointHandler handler;
    set(handler);
    return handler.GetSurfaceParameter();
}

TEST(ContactSurface, CombinationRule) {
    using H = oxygen::ContactJointHandler;
    auto defaults = [](H&) {};
    // Two sides of a contact, each set up by a function on a fresh handler, and a check of the
    // combined surface.
    struct Case {
        const char* name;
        std::function<void(H&)> own, other;
        std::function<void(const dSurfaceParameters&)> check;
    };
    // The frictionless case has infinity on one side and 0 on the other. Their product is NaN in
    // floating point, so the rule has to treat that pair separately to give 0.
    const std::vector<Case> cases = {
        {"defaults", defaults, defaults,
         [](const dSurfaceParameters& s) {
             // Compared as a whole and not bit by bit: an extra mode such as dContactApprox1 would
             // also fail here.
             EXPECT_EQ(s.mode, dContactSoftERP | dContactSoftCFM) << "a grip needs no scaling";
             EXPECT_TRUE(std::isinf(s.mu)) << "never slips";
             EXPECT_DOUBLE_EQ(s.soft_erp, 0.2);
             // Each side has 1e-4 by default and the two add up, like springs in a row.
             EXPECT_DOUBLE_EQ(s.soft_cfm, 2e-4) << "two equal layers: twice as soft";
         }},
        {"friction", [](H& h) { h.SetContactFrictionMu(0.25f); },
         [](H& h) { h.SetContactFrictionMu(4.0f); },
         [](const dSurfaceParameters& s) {
             // The coefficients are chosen so that 0.25 * 4 = 1. The smaller, the larger or the
             // average of the two (2.125) would each fail here.
             EXPECT_DOUBLE_EQ(s.mu, 1.0);
             EXPECT_TRUE(s.mode & dContactApprox1) << "a coefficient scales the normal force";
         }},
        {"finite against a grip", defaults, [](H& h) { h.SetContactFrictionMu(0.5f); },
         [](const dSurfaceParameters& s) {
             // The finite side decides. Multiplying by the grip's infinite coefficient would turn
             // the pair into a grip.
             EXPECT_DOUBLE_EQ(s.mu, 0.5);
             EXPECT_TRUE(s.mode & dContactApprox1);
         }},
        {"frictionless", [](H& h) { h.GetSurfaceParameter().mu = dInfinity; },
         [](H& h) { h.SetContactFrictionMu(0.0f); },
         [](const dSurfaceParameters& s) { EXPECT_EQ(s.mu, 0.0); }},
        {"one bounces",
         [](H& h) {
             h.SetContactBounceMode(true);
             h.SetContactBounceValue(0.7f);
             h.SetMinBounceVel(0.3f);
         },
         [](H& h) { h.SetContactSoftCFMMode(false); },
         [](const dSurfaceParameters& s) {
             // The other side has bounce switched off, yet the pair bounces with the values of the
             // one that has it on; they are not averaged with the silent side.
             EXPECT_TRUE(s.mode & dContactBounce);
             EXPECT_FLOAT_EQ(s.bounce, 0.7f);
             EXPECT_FLOAT_EQ(s.bounce_vel, 0.3f);
             EXPECT_DOUBLE_EQ(s.soft_cfm, 1e-4) << "the rigid side adds no softness";
         }},
        {"both bounce",
         [](H& h) {
             h.SetContactBounceMode(true);
             h.SetContactBounceValue(0.2f);
             h.SetMinBounceVel(0.5f);
         },
         [](H& h) {
             h.SetContactBounceMode(true);
             h.SetContactBounceValue(0.6f);
             h.SetMinBounceVel(0.1f);
         },
         [](const dSurfaceParameters& s) {
             // The larger restitution and the larger threshold win, each for itself: 0.6 comes
             // from the second side and 0.5 from the first.
             EXPECT_FLOAT_EQ(s.bounce, 0.6f);
             EXPECT_FLOAT_EQ(s.bounce_vel, 0.5f);
         }},
        {"rigid and slipping",
         [](H& h) {
             h.SetContactSoftERPMode(false);
             h.SetContactSoftCFMMode(false);
             h.SetContactSlipMode(true);
             h.SetContactSlip(0.01f);
         },
         [](H& h) {
             h.SetContactSoftERPMode(false);
             h.SetContactSoftCFMMode(false);
             h.SetContactSlipMode(true);
             h.SetContactSlip(0.02f);
         },
         [](const dSurfaceParameters& s) {
             // With ERP and CFM off on both sides neither bit may appear, and the grip adds no
             // dContactApprox1. What remains is slip in both friction directions.
             EXPECT_EQ(s.mode, dContactSlip1 | dContactSlip2);
             // The slips add up like the softness: 0.01 + 0.02 = 0.03. The tolerance covers the
             // rounding of the float inputs.
             EXPECT_NEAR(s.slip1, 0.03, 1e-7);
             EXPECT_NEAR(s.slip2, 0.03, 1e-7);
         }},
    };
    for (const Case& c : cases) {
        // The checks are lambdas shared by one loop, so without this a failure would not tell
        // which case it belongs to.
        SCOPED_TRACE(c.name);
        const dSurfaceParameters own = Surface(c.own);
        const dSurfaceParameters other = Surface(c.other);
        // Neither result is initialised, so CalcSurfaceParam has to write each field compared
        // below, including those whose mode bit stays off.
        dSurfaceParameters forward;
        dSurfaceParameters backward;
        H::CalcSurfaceParam(forward, own, other);
        // The same pair with the sides exchanged. The cases check forward alone; the comparisons
        // below carry the result over to backward.
        H::CalcSurfaceParam(backward, other, own);
        c.check(forward);
        // The contact does not depend on which collider came first.
        EXPECT_EQ(forward.mode, backward.mode);
        EXPECT_EQ(forward.mu, backward.mu);
        EXPECT_EQ(forward.bounce, backward.bounce);
        EXPECT_EQ(forward.bounce_vel, backward.bounce_vel);
        EXPECT_EQ(forward.soft_erp, backward.soft_erp);
        EXPECT_EQ(forward.soft_cfm, backward.soft_cfm);
        EXPECT_EQ(forward.slip1, backward.slip1);
    }
}

// --- Script functions ------------------------------------------------------------------------

// The state the script functions may change: shape values as the live geom has them, the offset
// and the contact surface.
std::string Describe(const shared_ptr<zeitgeist::Leaf>& node) {
    // Numbers are written with the stream's default six significant digits, so a test value must
    // differ from the old one within those digits to show as a change.
    std::ostringstream os;
    if (auto c = boost::dynamic_pointer_cast<Collider>(node)) {
        for (float v : c->GetOffset().m) os << v << ' ';
        // The values are read back from ODE and not from the node, so a value that was stored but
        // never reached the geom would show as no change. A collider without a geom gives its
        // offset alone.
        dGeomID g = c->GetODEGeom();
        if (g && dGeomGetClass(g) == dBoxClass) {
            dVector3 l;
            dGeomBoxGetLengths(g, l);
            os << "box " << l[0] << ' ' << l[1] << ' ' << l[2];
        } else if (g && dGeomGetClass(g) == dSphereClass) {
            os << "sphere " << dGeomSphereGetRadius(g);
        } else if (g && dGeomGetClass(g) == dCapsuleClass) {
            dReal r, l;
            dGeomCapsuleGetParams(g, &r, &l);
            os << "capsule " << r << ' ' << l;
        } else if (g && dGeomGetClass(g) == dPlaneClass) {
            dVector4 p;
            dGeomPlaneGetParams(g, p);
            os << "plane " << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3];
        } else if (g && dGeomGetClass(g) == dRayClass) {
            os << "ray " << dGeomRayGetLength(g);
        }
    }
    // The mode is part of the text, so switching a mode on or off shows even when the value that
    // goes with it stays the same.
    if (auto h = boost::dynamic_pointer_cast<oxygen::ContactJointHandler>(node)) {
        const dSurfaceParameters& s = h->GetSurfaceParameter();
        os << "surface " << s.mode << ' ' << s.mu << ' ' << s.bounce << ' ' << s.bounce_vel << ' '
           << s.soft_erp << ' ' << s.soft_cfm << ' ' << s.slip1;
    }
    return os.str();
}

struct ScriptCase {
    const char* cls;
    const char* function;
    std::vector<zeitgeist::Value> args;
    // The answer the script function must give, and also whether the node must have changed
    // afterwards.
    bool ok;
    // A piece of the error line a refused value writes (none for a call of the wrong shape).
    const char* error = nullptr;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.cls << "." << c.function << " with " << c.args.size() << " arguments";
}

class ScriptFunctions : public CollisionTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptFunctions, GoodCallsChangeTheNodeBadOnesChangeNothing) {
    const ScriptCase& c = GetParam();
    if (c.error) ExpectErrorLine(c.error);
    // The part has a mass and therefore a body, which the cases that refuse a distant or oversized
    // shape depend on.
    Part("/usr/scene/part", Vector3f(0, 0, 1), 1.0f);
    const std::string cls = c.cls;
    // A contact-joint handler belongs below a collider, so its path is one level deeper and a
    // sphere is put in between.
    const std::string path =
        cls == "ContactJointHandler" ? "/usr/scene/part/g/h" : "/usr/scene/part/g";
    if (path != "/usr/scene/part/g")
        Make<oxygen::SphereCollider>("SphereCollider", "/usr/scene/part/g");
    shared_ptr<zeitgeist::Leaf> node = mCore->CreateNode("oxygen/" + cls, path);
    ASSERT_TRUE(node);
    // Taken before the call, so that success and refusal are judged against the same starting
    // state.
    const std::string before = Describe(node);
    zeitgeist::ParameterList in;
    for (const zeitgeist::Value& v : c.args) in.AddValue(v);
    zeitgeist::GCValue out;
    // Invoke is true even for calls the function refuses: it tells that the function exists and
    // ran. The refusal itself is in the value it returns.
    ASSERT_TRUE(node->GetClass()->Invoke(node.get(), c.function, in, out)) << c.function;
    // Starts at the opposite of the expected answer, so the comparison cannot pass on an untouched
    // variable.
    bool result = !c.ok;
    ASSERT_TRUE(out.GetBool(result));
    EXPECT_EQ(result, c.ok);
    if (c.ok) {
        // A good case must therefore use a value other than the default. For example,
        // setContactSoftERP is called with 0.5 because the default is 0.2, and the soft modes are
        // set to false because they start on.
        EXPECT_NE(Describe(node), before);
    } else {
        EXPECT_EQ(Describe(node), before);
    }
    if (c.error) {
        // Exactly one line, so a refused value is not reported again by a function further down.
        EXPECT_EQ(ErrorLineCount(), 1u);
    }
}

using V = std::vector<zeitgeist::Value>;
// Numbers may also come as text, such as "0.1", and an integer serves as a float, but true, "nan"
// and "inf" are refused as numbers. A mode takes true or "true" but not "yes". Limits differ by
// shape: a capsule may have length 0, which is a sphere, while a box side or ray length may not. A
// plane takes a normal of length 2 but not the zero vector, and it refuses a position because ODE
// planes cannot be placed.
INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptFunctions,
    ::testing::Values(
        ScriptCase{"BoxCollider", "setBoxLengths", V{0.1f, 0.2f, 0.3f}, true},
        ScriptCase{"BoxCollider", "setBoxLengths", V{"0.1", "0.2", "0.3"}, true},
        ScriptCase{"BoxCollider", "setBoxLengths", V{0.1f, 0.2f}, false},
        ScriptCase{"BoxCollider", "setBoxLengths", V{0.1f, 0.2f, 0.3f, 0.4f}, false},
        ScriptCase{"BoxCollider", "setBoxLengths", V{0.1f, 0.0f, 0.3f}, false,
                   "setBoxLengths of '/usr/scene/part/g/' refused the side 0 m"},
        ScriptCase{"BoxCollider", "setBoxLengths", V{0.1f, true, 0.3f}, false},
        ScriptCase{"SphereCollider", "setRadius", V{0.25f}, true},
        ScriptCase{"SphereCollider", "setRadius", V{-0.25f}, false,
                   "setRadius of '/usr/scene/part/g/' refused the radius -0.25 m"},
        ScriptCase{"SphereCollider", "setRadius", V{}, false},
        ScriptCase{"CCylinderCollider", "setParams", V{0.02f, 0.0f}, true},
        ScriptCase{"CCylinderCollider", "setParams", V{0.02f, -0.1f}, false,
                   "setParams of '/usr/scene/part/g/' refused the length -0.1 m"},
        ScriptCase{"CCylinderCollider", "setParams", V{0.02f}, false},
        ScriptCase{"PlaneCollider", "setParams", V{0.0f, 0.0f, 2.0f, 1.0f}, true},
        ScriptCase{"PlaneCollider", "setParams", V{0.0f, 0.0f, 0.0f, 1.0f}, false,
                   "setParams of '/usr/scene/part/g/' refused the normal (0 0 0)"},
        ScriptCase{"PlaneCollider", "setParams", V{0.0f, 0.0f, 1.0f}, false},
        ScriptCase{"PlaneCollider", "setPosition", V{0.0f, 0.0f, 1.0f}, false,
                   "setPosition of '/usr/scene/part/g/' refused the position (0 0 1)"},
        ScriptCase{"RayCollider", "setParams", V{2.0f}, true},
        ScriptCase{"RayCollider", "setParams", V{0.0f}, false,
                   "setParams of '/usr/scene/part/g/' refused the length 0 m"},
        ScriptCase{"BoxCollider", "setPosition", V{0.0f, 0.0f, -0.05f}, true},
        ScriptCase{"BoxCollider", "setPosition", V{0.0f, 0.0f}, false},
        // The part has a body: a shape far off it would be a lever on its small inertia.
        ScriptCase{"BoxCollider", "setPosition", V{0.0f, 0.0f, 20.0f}, false,
                   "setPosition of '/usr/scene/part/g/' refused the position (0 0 20) m"},
        ScriptCase{"SphereCollider", "setRadius", V{20.0f}, false,
                   "setRadius of '/usr/scene/part/g/' refused the radius 20 m"},
        ScriptCase{"TransformCollider", "setRotation", V{90.0f, 0.0f, 0.0f}, true},
        ScriptCase{"TransformCollider", "setRotation", V{90.0f, "nan", 0.0f}, false},
        ScriptCase{"ContactJointHandler", "setContactFrictionMu", V{0.7f}, true},
        ScriptCase{"ContactJointHandler", "setContactFrictionMu", V{-1.0f}, false,
                   "setContactFrictionMu of '/usr/scene/part/g/h/' refused the "
                   "friction -1"},
        ScriptCase{"ContactJointHandler", "setContactBounceMode", V{true}, true},
        ScriptCase{"ContactJointHandler", "setContactBounceMode", V{"true"}, true},
        ScriptCase{"ContactJointHandler", "setContactBounceMode", V{"yes"}, false},
        ScriptCase{"ContactJointHandler", "setContactBounceValue", V{0.5f}, true},
        ScriptCase{"ContactJointHandler", "setContactBounceValue", V{1.5f}, false,
                   "setContactBounceValue of '/usr/scene/part/g/h/' refused the "
                   "restitution 1.5"},
        ScriptCase{"ContactJointHandler", "setMinBounceVel", V{0.5f}, true},
        ScriptCase{"ContactJointHandler", "setMinBounceVel", V{0.5f, 0.5f}, false},
        ScriptCase{"ContactJointHandler", "setContactSoftERPMode", V{false}, true},
        ScriptCase{"ContactJointHandler", "setContactSoftERP", V{0.5f}, true},
        ScriptCase{"ContactJointHandler", "setContactSoftERP", V{-0.1f}, false,
                   "setContactSoftERP of '/usr/scene/part/g/h/' refused the ERP -0.1"},
        ScriptCase{"ContactJointHandler", "setContactSoftCFMMode", V{false}, true},
        ScriptCase{"ContactJointHandler", "setContactSoftCFM", V{0.001f}, true},
        ScriptCase{"ContactJointHandler", "setContactSoftCFM", V{-0.001f}, false,
                   "setContactSoftCFM of '/usr/scene/part/g/h/' refused the CFM "
                   "-0.001"},
        ScriptCase{"ContactJointHandler", "setContactSlipMode", V{true}, true},
        ScriptCase{"ContactJointHandler", "setContactSlip", V{0.01f}, true},
        ScriptCase{"ContactJointHandler", "setContactSlip", V{1}, true},
        ScriptCase{"ContactJointHandler", "setContactSlip", V{"inf"}, false}));

}  // namespace
