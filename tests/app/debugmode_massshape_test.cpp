// The bounds of a body's mass shape at their corners, on the shipped robot in debug mode: each
// kind of part the robot has (box, sphere, capsule) is given a mass shape with its mass and its
// size at their limits together, or its inertia just beside the smallest the part takes, and the
// agent's walk then drives the robot for 10 s. A value is taken or refused with one line; either
// way ODE keeps solving: no assertion, no solver message, every body where a number puts it. (A
// part of the heaviest mass sinks through the ground, which cannot hold it up: no fault of the
// solver.)
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <boost/make_shared.hpp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "app/agentsetup.h"
#include "app/simspark.h"
#include "oxygen/physics/body.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "support/logcapture.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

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

// Counts ODE's messages: a solver that fails says so there, before it turns a body not finite.
int gOdeMessages = 0;
void CountOdeMessage(int, const char*, va_list) {
    ++gOdeMessages;
}

// The program's start-up in debug mode with the walk challenge and a monitor port of the
// system's choice.
class WalkApp : public SimSpark {
public:
    bool InitApp(int, char**) override {
        // Port 0: the system picks a free one, so that runs side by side do not collide.
        GetScriptServer()->Eval("setVar('Monitor.Port', 0)");
        setenv("KORVANTI_DEBUG_MODE", "1", 1);
        GetScriptServer()->Run("korvanti.rb");
        unsetenv("KORVANTI_DEBUG_MODE");
        GetScriptServer()->Eval("setVar('Agent.Challenge', 2)");
        RegisterAgentClasses(*GetCore());
        InitNodes();
        return true;
    }
};

// Gives the part its mass shape once the robot is built, and ends the run after kCycles.
class MassProbe : public oxygen::SimControlNode {
public:
    explicit MassProbe(const MassCase& c) : mCase(c) {}

    void InitSimulation() override {
        mBody = boost::dynamic_pointer_cast<oxygen::Body>(
            GetCore()->Get(kRobot + mCase.part + "/physics"));
        if (!mBody) return;
        mMassBefore = mBody->GetMass();
        switch (mCase.shape) {
            case Shape::kBox:
                mTaken = mBody->SetBoxTotal(mCase.mass,
                                            salt::Vector3f(mCase.size, mCase.size, mCase.size));
                break;
            case Shape::kSphere:
                mTaken = mBody->SetSphereTotal(mCase.mass, mCase.size);
                break;
            case Shape::kCapsule:
                mTaken = mBody->SetCappedCylinderTotal(mCase.mass, mCase.size, mCase.size);
                break;
        }
    }

    void EndCycle() override {
        if (++mCycles >= kCycles) GetSimulationServer()->Quit();
    }

    const MassCase mCase;
    boost::shared_ptr<oxygen::Body> mBody;
    float mMassBefore = 0.0f;
    bool mTaken = false;
    int mCycles = 0;
};

// One debug run with the case's mass shape, checked. A run needs a process of its own: the
// program's control node is numbered per process.
void RunCase(const MassCase& c) {
    WalkApp app;
    app.GetCore()->GetLogServer()->RemoveAllStreams();
    korvanti_test::LogCapture errors(app.GetCore()->GetLogServer(), zeitgeist::LogServer::eError);
    dSetMessageHandler(&CountOdeMessage);
    char name[] = "korvanti";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(app.Init(1, argv));
    auto simulation = app.GetSimulationServer();
    ASSERT_TRUE(simulation);
    simulation->SetSimStep(0.02f);
    auto probe = boost::make_shared<MassProbe>(c);
    probe->SetName("massprobe");
    simulation->AddChildReference(probe);
    simulation->Run(1, argv);
    app.GetCore()->GetLogServer()->Flush();

    ASSERT_TRUE(probe->mBody) << c.part;
    EXPECT_EQ(probe->mTaken, c.taken);
    EXPECT_FLOAT_EQ(probe->mBody->GetMass(), c.taken ? c.mass : probe->mMassBefore);
    // The agent reports its first cycle, which follows no earlier one, as a time jump.
    std::vector<std::string> lines;
    for (const std::string& line : errors.Lines())
        if (line.rfind("(Time Jump) 0 ", 0) != 0) lines.push_back(line);
    if (c.taken) {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    } else {
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find("of '" + kRobot + c.part + "/physics/' refused the inertia "),
                  std::string::npos)
            << lines[0];
    }
    EXPECT_EQ(probe->mCycles, kCycles);
    EXPECT_EQ(gOdeMessages, 0);
    std::list<boost::shared_ptr<oxygen::Body>> bodies;
    boost::dynamic_pointer_cast<zeitgeist::Node>(app.GetCore()->Get("/usr/scene"))
        ->ListChildrenSupportingClass<oxygen::Body>(bodies, true);
    for (const auto& body : bodies)
        EXPECT_TRUE(salt::IsFinite(body->GetPosition())) << body->GetFullPath();
}

class MassShapeCorners : public ::testing::TestWithParam<MassCase> {};

TEST_P(MassShapeCorners, AreTakenOrRefusedAndTheRobotWalksOnWithoutAnOdeFault) {
    // The run's own checks print their failures and end it with 1; an ODE assertion aborts it.
    EXPECT_EXIT(
        {
            RunCase(GetParam());
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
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
