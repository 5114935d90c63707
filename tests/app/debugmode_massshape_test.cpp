// The bounds of a body's mass shape at their corners, on the shipped robot in debug mode: each
// kind of part the robot has (box, sphere, capsule) is given a mass shape with its mass and its
// size at their limits together, or its inertia just beside the smallest the part takes, and the
// agent's walk then drives the robot for 10 s. A value is taken or refused with one line; either
// way ODE keeps solving: no assertion, no solver message, every body where a number puts it. (A
// part of the heaviest mass sinks through the ground, which cannot hold it up: no fault of the
// solver.)
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "oxygen/physics/body.h"
#include "support/debugwalk.h"
#include "zeitgeist/core.h"

namespace {

const std::string kRobot = "/usr/scene/AgentAspect1/spacenao/";
const float kLightest = 1e-4f;
const float kHeaviest = std::numeric_limits<float>::max();
const float kSmallest = 1e-4f;
const float kLargest = 10.0f;
// Cycles of 20 ms: 10 s.
const int kCycles = 500;

enum class Shape { kBox, kSphere, kCapsule };

struct MassCase {
    const char* name;
    // The part below the robot's space, whose body takes the shape.
    const char* part;
    Shape shape;
    float mass;
    // A box's sides, a sphere's radius, a capsule's radius and length.
    float size;
    bool taken;
};

// Gives the part its mass shape once the robot is built; what it did, for the checks.
struct MassChange {
    boost::shared_ptr<oxygen::Body> body;
    float massBefore = 0.0f;
    bool taken = false;

    void Apply(zeitgeist::Core& core, const MassCase& c) {
        body = boost::dynamic_pointer_cast<oxygen::Body>(core.Get(kRobot + c.part + "/physics"));
        if (!body) return;
        massBefore = body->GetMass();
        switch (c.shape) {
            case Shape::kBox:
                taken = body->SetBoxTotal(c.mass, salt::Vector3f(c.size, c.size, c.size));
                break;
            case Shape::kSphere:
                taken = body->SetSphereTotal(c.mass, c.size);
                break;
            case Shape::kCapsule:
                taken = body->SetCappedCylinderTotal(c.mass, c.size, c.size);
                break;
        }
    }
};

// One debug run with the case's mass shape, checked.
void RunCase(const MassCase& c) {
    korvanti_test::DebugWalk walk;
    MassChange change;
    ASSERT_TRUE(walk.Run([&](zeitgeist::Core& core) { change.Apply(core, c); }, kCycles));

    ASSERT_TRUE(change.body) << c.part;
    EXPECT_EQ(change.taken, c.taken);
    EXPECT_FLOAT_EQ(change.body->GetMass(), c.taken ? c.mass : change.massBefore);
    const std::vector<std::string> lines = walk.Errors();
    if (c.taken) {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    } else {
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("of '" + kRobot + c.part + "/physics/' refused the inertia "),
                  std::string::npos)
            << lines[0];
    }
    walk.ExpectWalkedThrough();
}

class MassShapeCorners : public ::testing::TestWithParam<MassCase> {};

TEST_P(MassShapeCorners, AreTakenOrRefusedAndTheRobotWalksOnWithoutAnOdeFault) {
    korvanti_test::ExpectCleanRunInItsOwnProcess([] { RunCase(GetParam()); });
}

// The foot and the torso are boxes, the ankle a sphere, the neck a capsule. The smallest
// inertia a part takes is 1e-8 kg m^2, and more where its collider or a joint's anchor lies far
// from its centre: the hips' anchors lie 0.128 m from the torso's, so it needs 1.64e-8
// (physicsparams.h). A cube of side s and mass m has the smallest moment m s^2 / 6, a sphere of
// radius s 0.4 m s^2, a capsule of radius and length s (3/14 + 8/35) m s^2, about its axis.
INSTANTIATE_TEST_SUITE_P(
    OnTheRobot, MassShapeCorners,
    ::testing::Values(
        MassCase{"FootLightestSmallest", "lfoot", Shape::kBox, kLightest, kSmallest, false},
        MassCase{"FootLightestLargest", "lfoot", Shape::kBox, kLightest, kLargest, true},
        MassCase{"FootHeaviestSmallest", "lfoot", Shape::kBox, kHeaviest, kSmallest, true},
        MassCase{"FootHeaviestLargest", "lfoot", Shape::kBox, kHeaviest, kLargest, true},
        MassCase{"FootLightestAtTheLeastInertia", "lfoot", Shape::kBox, kLightest, 0.02450f, true},
        MassCase{"FootLightestUnderTheLeastInertia", "lfoot", Shape::kBox, kLightest, 0.02448f,
                 false},
        MassCase{"TorsoLightestSmallest", "body", Shape::kBox, kLightest, kSmallest, false},
        MassCase{"TorsoLightestLargest", "body", Shape::kBox, kLightest, kLargest, true},
        MassCase{"TorsoHeaviestSmallest", "body", Shape::kBox, kHeaviest, kSmallest, true},
        MassCase{"TorsoHeaviestLargest", "body", Shape::kBox, kHeaviest, kLargest, true},
        MassCase{"TorsoLightestAtItsLeastInertia", "body", Shape::kBox, kLightest, 0.03134f, true},
        MassCase{"TorsoLightestUnderItsLeastInertia", "body", Shape::kBox, kLightest, 0.03130f,
                 false},
        MassCase{"AnkleLightestSmallest", "lankle", Shape::kSphere, kLightest, kSmallest, false},
        MassCase{"AnkleLightestLargest", "lankle", Shape::kSphere, kLightest, kLargest, true},
        MassCase{"AnkleHeaviestSmallest", "lankle", Shape::kSphere, kHeaviest, kSmallest, true},
        MassCase{"AnkleHeaviestLargest", "lankle", Shape::kSphere, kHeaviest, kLargest, true},
        MassCase{"AnkleLightestAtTheLeastInertia", "lankle", Shape::kSphere, kLightest, 0.01582f,
                 true},
        MassCase{"AnkleLightestUnderTheLeastInertia", "lankle", Shape::kSphere, kLightest, 0.01580f,
                 false},
        MassCase{"NeckLightestSmallest", "neck", Shape::kCapsule, kLightest, kSmallest, false},
        MassCase{"NeckLightestLargest", "neck", Shape::kCapsule, kLightest, kLargest, true},
        MassCase{"NeckHeaviestSmallest", "neck", Shape::kCapsule, kHeaviest, kSmallest, true},
        MassCase{"NeckHeaviestLargest", "neck", Shape::kCapsule, kHeaviest, kLargest, true},
        MassCase{"NeckLightestAtTheLeastInertia", "neck", Shape::kCapsule, kLightest, 0.01504f,
                 true},
        MassCase{"NeckLightestUnderTheLeastInertia", "neck", Shape::kCapsule, kLightest, 0.01500f,
                 false}),
    [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

}  // namespace
