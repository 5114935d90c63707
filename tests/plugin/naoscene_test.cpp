// The robot scene "rsg/agent/nao/nao.rsg", imported into agent 1's aspect the way a normal start
// does, checked against the public facts of the league's robot: the expected world anchors,
// axes and ranges are computed here from the facts' table, not read from the scene file.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/plugin.h"
#include "oxygen/agentaspect.h"
#include "oxygen/basenode.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/space.h"
#include "oxygen/sceneserver.h"
#include "plugin/rubysceneimporter.h"
#include "spark/spark.h"
#include "support/expectnear.h"
#include "support/logcapture.h"
#include "zeitgeist/logserver.h"

namespace {

using korvanti_test::ExpectNear;
using korvanti_test::LogCapture;
using salt::Vector3f;

// One row of the facts' table: a part, its parent, its offset from the parent; the hinge that
// moves it (perceptor, effector), its anchor in the part, axis and range in degrees.
struct PartFact {
    const char* part;
    // Empty for the torso, which ends the chain of offsets.
    const char* parent;
    // In metres, from the parent's centre to this part's centre.
    Vector3f offset;
    // Empty for the torso, which no hinge moves; the hinge test skips such a row.
    const char* perceptor;
    const char* effector;
    // Measured from the centre of the moved part, not of its parent. For rupperarm the offset
    // (0.01, 0.02, 0) and the anchor (-0.01, -0.02, 0) cancel out, so that hinge sits at the
    // shoulder's centre.
    Vector3f anchor;
    // Need not have length 1, as the test divides by the length before comparing.
    Vector3f axis;
    float low;
    float high;
};

// Half the square root of two, rounded: the first hip axes lie at 45 degrees between x and z.
const float kS = 0.7071f;

const std::vector<PartFact>& Facts() {
    // 23 rows, the torso and 22 moved parts. Left and right parts mirror their x offsets. Ranges
    // are mirrored for some joints, such as -95 to 1 for rae2 against -1 to 95 for lae2, but equal
    // for others, such as both knees. Rows are looked up by name, so their order is free. The
    // table is built once, and the references handed out by Fact stay valid.
    static const std::vector<PartFact> facts = {
        {"body", "", {0, 0, 0}, "", "", {0, 0, 0}, {0, 0, 0}, 0, 0},
        {"neck", "body", {0, 0, 0.09f}, "hj1", "he1", {0, 0, 0}, {0, 0, 1}, -120, 120},
        {"head", "neck", {0, 0, 0.065f}, "hj2", "he2", {0, 0, -0.005f}, {1, 0, 0}, -45, 45},
        {"rshoulder", "body", {0.098f, 0, 0.075f}, "raj1", "rae1", {0, 0, 0}, {1, 0, 0}, -120, 120},
        {"lshoulder",
         "body",
         {-0.098f, 0, 0.075f},
         "laj1",
         "lae1",
         {0, 0, 0},
         {1, 0, 0},
         -120,
         120},
        {"rupperarm",
         "rshoulder",
         {0.01f, 0.02f, 0},
         "raj2",
         "rae2",
         {-0.01f, -0.02f, 0},
         {0, 0, 1},
         -95,
         1},
        {"lupperarm",
         "lshoulder",
         {-0.01f, 0.02f, 0},
         "laj2",
         "lae2",
         {0.01f, -0.02f, 0},
         {0, 0, 1},
         -1,
         95},
        {"relbow",
         "rupperarm",
         {-0.01f, 0.07f, 0.009f},
         "raj3",
         "rae3",
         {0, 0, 0},
         {0, 1, 0},
         -120,
         120},
        {"lelbow",
         "lupperarm",
         {0.01f, 0.07f, 0.009f},
         "laj3",
         "lae3",
         {0, 0, 0},
         {0, 1, 0},
         -120,
         120},
        {"rlowerarm", "relbow", {0, 0.05f, 0}, "raj4", "rae4", {0, -0.05f, 0}, {0, 0, 1}, -1, 90},
        {"llowerarm", "lelbow", {0, 0.05f, 0}, "laj4", "lae4", {0, -0.05f, 0}, {0, 0, 1}, -90, 1},
        {"rhip1",
         "body",
         {0.055f, -0.01f, -0.115f},
         "rlj1",
         "rle1",
         {0, 0, 0},
         {-kS, 0, kS},
         -90,
         1},
        {"lhip1",
         "body",
         {-0.055f, -0.01f, -0.115f},
         "llj1",
         "lle1",
         {0, 0, 0},
         {-kS, 0, -kS},
         -90,
         1},
        {"rhip2", "rhip1", {0, 0, 0}, "rlj2", "rle2", {0, 0, 0}, {0, 1, 0}, -45, 25},
        {"lhip2", "lhip1", {0, 0, 0}, "llj2", "lle2", {0, 0, 0}, {0, 1, 0}, -25, 45},
        {"rthigh",
         "rhip2",
         {0, 0.01f, -0.04f},
         "rlj3",
         "rle3",
         {0, -0.01f, 0.04f},
         {1, 0, 0},
         -25,
         100},
        {"lthigh",
         "lhip2",
         {0, 0.01f, -0.04f},
         "llj3",
         "lle3",
         {0, -0.01f, 0.04f},
         {1, 0, 0},
         -25,
         100},
        {"rshank",
         "rthigh",
         {0, 0.005f, -0.125f},
         "rlj4",
         "rle4",
         {0, -0.01f, 0.045f},
         {1, 0, 0},
         -130,
         1},
        {"lshank",
         "lthigh",
         {0, 0.005f, -0.125f},
         "llj4",
         "lle4",
         {0, -0.01f, 0.045f},
         {1, 0, 0},
         -130,
         1},
        {"rankle", "rshank", {0, -0.01f, -0.055f}, "rlj5", "rle5", {0, 0, 0}, {1, 0, 0}, -45, 75},
        {"lankle", "lshank", {0, -0.01f, -0.055f}, "llj5", "lle5", {0, 0, 0}, {1, 0, 0}, -45, 75},
        {"rfoot",
         "rankle",
         {0, 0.03f, -0.035f},
         "rlj6",
         "rle6",
         {0, -0.03f, 0.035f},
         {0, 1, 0},
         -25,
         45},
        {"lfoot",
         "lankle",
         {0, 0.03f, -0.035f},
         "llj6",
         "lle6",
         {0, -0.03f, 0.035f},
         {0, 1, 0},
         -45,
         25},
    };
    return facts;
}

// In metres; with the soles on the ground, a foot's centre is half of this above it.
const float kFootThickness = 0.03f;
// In kilograms, the sum over the bodies of all 23 parts.
const float kRobotMass = 4.607f;

const PartFact& Fact(const std::string& part) {
    for (const PartFact& f : Facts())
        if (part == f.part) return f;
    // A misspelt name in the table or in a test ends that test with an exception, instead of
    // comparing against made-up numbers.
    throw std::logic_error("no part " + part);
}

// The part's centre relative to the torso's, summing the offsets up the chain.
Vector3f OffsetFromTorso(const std::string& part) {
    // Adding plain offsets is enough because no part is turned against its parent in the start
    // pose. For lfoot the z values -0.035, -0.055, -0.125, -0.04, 0 and -0.115 add up to -0.37.
    const PartFact& f = Fact(part);
    return f.parent[0] == '\0' ? Vector3f(0, 0, 0) : f.offset + OffsetFromTorso(f.parent);
}

// Standing upright with the soles on z = 0: the torso centre is as high as the foot centre is
// below it, plus half the foot.
Vector3f WorldPosition(const std::string& part) {
    // With lfoot 0.37 m below the torso and half a foot of 0.015 m, the torso centre stands at z =
    // 0.385.
    const float torsoZ = -OffsetFromTorso("lfoot").z() + kFootThickness / 2;
    // For the head this gives 0.09 + 0.065 + 0.385 = 0.54 m.
    return OffsetFromTorso(part) + Vector3f(0, 0, torsoZ);
}

// Starts the whole application for each test and imports the robot into agent 1's aspect. The
// tests then compare the resulting nodes and bodies with the table above.
class NaoSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        mApp.reset(new spark::Spark(KORVANTI_SOURCE_DIR "/"));
        // Built before Init, so that the program's classes are known when start-up and the scene
        // import create nodes by class name.
        plugin::Plugin classes(mApp->GetZeitgeist());
        mCore = mApp->GetCore();
        mCore->GetLogServer()->RemoveAllStreams();
        // The capture is in place before Init, so error lines from start-up count as well as those
        // of the import.
        mErrors.reset(new LogCapture(mCore->GetLogServer(), zeitgeist::LogServer::eError));
        ASSERT_TRUE(mApp->Init(0, nullptr));

        auto gcs = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            mCore->Get("/sys/server/gamecontrol"));
        // The agent has to be connected first, since its aspect is fetched right after by the same
        // number.
        ASSERT_TRUE(gcs && gcs->AgentConnect(1));
        mAspect = gcs->GetAgentAspect(1);
        ASSERT_TRUE(mAspect);
        // The result is stored and not asserted here, so that a failed import is reported by the
        // test made for it.
        mImported = mAspect->ImportScene(
            "rsg/agent/nao/nao.rsg",
            boost::shared_ptr<zeitgeist::ParameterList>(new zeitgeist::ParameterList()));
        // Pushes out pending log lines before a test reads the captured text.
        mCore->GetLogServer()->Flush();
    }

    void TearDown() override {
        // The capture was built on the application's log server and the aspect belongs to its
        // tree, so both are let go before the application itself.
        mErrors.reset();
        mAspect.reset();
        mApp.reset();
    }

    /** Every node below the aspect whose class has that name. */
    std::vector<boost::shared_ptr<zeitgeist::Leaf>> NodesOfClass(const std::string& name) const {
        std::list<boost::shared_ptr<zeitgeist::Leaf>> all;
        mAspect->ListChildrenSupportingClass<zeitgeist::Leaf>(all);
        std::vector<boost::shared_ptr<zeitgeist::Leaf>> found;
        // The class name must match exactly, so an object of a derived class is not counted under
        // its base. A leaf without a class object is passed over.
        for (const auto& leaf : all)
            if (leaf->GetClass() && leaf->GetClass()->GetName() == name) found.push_back(leaf);
        return found;
    }

    std::set<std::string> NamesOfClass(const std::string& name) const {
        // Equal names merge into one entry, so this cannot reveal duplicates; the tests check
        // numbers through NodesOfClass where they matter.
        std::set<std::string> names;
        for (const auto& leaf : NodesOfClass(name)) names.insert(leaf->GetName());
        return names;
    }

    boost::shared_ptr<zeitgeist::Node> Part(const std::string& name) const {
        // The aspect's full path already ends in a slash, so the name of the space is joined on
        // directly. The result is null when the part is missing.
        return boost::dynamic_pointer_cast<zeitgeist::Node>(
            mCore->Get(mAspect->GetFullPath() + "spacenao/" + name));
    }

    std::unique_ptr<spark::Spark> mApp;
    boost::shared_ptr<zeitgeist::Core> mCore;
    std::unique_ptr<LogCapture> mErrors;
    boost::shared_ptr<oxygen::AgentAspect> mAspect;
    bool mImported = false;
};

TEST_F(NaoSceneTest, ImportsWithoutAnErrorLine) {
    EXPECT_TRUE(mImported);
    EXPECT_EQ(mErrors->Text(), "");
}

TEST_F(NaoSceneTest, TheSpaceHoldsTheTwentyThreePartsEachWithItsBody) {
    auto space =
        boost::dynamic_pointer_cast<oxygen::Space>(mCore->Get(mAspect->GetFullPath() + "spacenao"));
    ASSERT_TRUE(space);
    std::set<std::string> parts;
    for (const auto& child : *space) parts.insert(child->GetName());
    std::set<std::string> expected;
    for (const PartFact& f : Facts()) expected.insert(f.part);
    // Comparing whole sets catches a surplus part as well as a missing one.
    EXPECT_EQ(parts, expected);

    float mass = 0;
    for (const PartFact& f : Facts()) {
        auto part = Part(f.part);
        ASSERT_TRUE(part && part->GetClass()->GetName() == "Transform") << f.part;
        auto body = part->GetChildOfClass<oxygen::Body>();
        ASSERT_TRUE(body) << f.part;
        mass += body->GetMass();
        // No physics step has run yet, so the bodies must be where the import put them, within a
        // hundredth of a millimetre.
        ExpectNear(body->GetPosition(), WorldPosition(f.part), 1e-5f, f.part);
    }
    // Counts bodies anywhere below the aspect, so an extra one outside the 23 parts, or a second
    // one inside a part, would show.
    EXPECT_EQ(NodesOfClass("Body").size(), 23u);
    EXPECT_NEAR(mass, kRobotMass, 0.01f);
}

TEST_F(NaoSceneTest, EveryHingeSitsInItsPartWithTheFactsAnchorAxisAndRange) {
    // One hinge for each part except the torso.
    EXPECT_EQ(NodesOfClass("HingeJoint").size(), 22u);
    std::set<std::string> perceptors, effectors;
    for (const PartFact& f : Facts()) {
        if (f.perceptor[0] == '\0') continue;
        perceptors.insert(f.perceptor);
        effectors.insert(f.effector);
        auto part = Part(f.part);
        ASSERT_TRUE(part) << f.part;
        auto joint = part->GetChildOfClass<oxygen::HingeJoint>();
        ASSERT_TRUE(joint) << f.part;
        // the moved part first: its anchor and axis are given in that part's frame
        EXPECT_EQ(joint->GetBody(oxygen::Joint::BI_FIRST), part->GetChildOfClass<oxygen::Body>());
        // The second body must be the table's parent: a joint tied to the wrong part could still
        // have the right anchor.
        auto parent = Part(f.parent);
        ASSERT_TRUE(parent) << f.parent;
        EXPECT_EQ(joint->GetBody(oxygen::Joint::BI_SECOND), parent->GetChildOfClass<oxygen::Body>())
            << f.part;

        // Each body's view of the anchor has to give the same world point, or the joint would
        // start under strain and pull the robot out of its pose. For the head this point is at z =
        // 0.54 - 0.005 = 0.535.
        ExpectNear(joint->GetAnchor(oxygen::Joint::BI_FIRST), WorldPosition(f.part) + f.anchor,
                   1e-5f, std::string(f.perceptor) + " anchor");
        ExpectNear(joint->GetAnchor(oxygen::Joint::BI_SECOND), WorldPosition(f.part) + f.anchor,
                   1e-5f, std::string(f.perceptor) + " anchor on the parent");
        // The table's axis is in the part's frame and the joint's is in the world's; they can be
        // compared directly because the parts start unrotated.
        ExpectNear(joint->GetAxis(), f.axis / f.axis.Length(), 1e-4f,
                   std::string(f.perceptor) + " axis");
        // ODE keeps the stops in radians, and 57.29578 is the number of degrees in one radian.
        EXPECT_NEAR(joint->GetParameter(dParamLoStop) * 57.29578f, f.low, 1e-3f) << f.perceptor;
        EXPECT_NEAR(joint->GetParameter(dParamHiStop) * 57.29578f, f.high, 1e-3f) << f.perceptor;

        std::set<std::string> below;
        for (const auto& child : *joint)
            below.insert(child->GetClass()->GetName() + " " + child->GetName());
        // The joint must hold exactly these two children, each with the right class and name; the
        // names become part of the messages exchanged with the agent.
        EXPECT_EQ(below, (std::set<std::string>{std::string("HingePerceptor ") + f.perceptor,
                                                std::string("HingeEffector ") + f.effector}));
    }
    // Looks at the whole robot and not just below the joints, so a perceptor or effector with an
    // unknown name elsewhere would also fail.
    EXPECT_EQ(NamesOfClass("HingePerceptor"), perceptors);
    EXPECT_EQ(NamesOfClass("HingeEffector"), effectors);
    // A set drops repeats, so 22 entries prove that no two rows of the table share a perceptor
    // name.
    EXPECT_EQ(perceptors.size(), 22u);
}

TEST_F(NaoSceneTest, SensorsSitWhereTheWorldModelAndTheSoccerClassesLookForThem) {
    EXPECT_EQ(NamesOfClass("GyroRatePerceptor"), std::set<std::string>{"torso"});
    // The names alone do not tell where a sensor hangs, so the paths below also tie each one to
    // its part.
    EXPECT_TRUE(mCore->Get(Part("body")->GetFullPath() + "torso"));
    EXPECT_EQ(NamesOfClass("ForceResistancePerceptor"), (std::set<std::string>{"lf", "rf"}));
    EXPECT_TRUE(mCore->Get(Part("lfoot")->GetFullPath() + "lf"));
    EXPECT_TRUE(mCore->Get(Part("rfoot")->GetFullPath() + "rf"));
    EXPECT_EQ(NodesOfClass("TouchPerceptorHandler").size(), 2u);
    EXPECT_EQ(NodesOfClass("TimePerceptor").size(), 1u);
    EXPECT_EQ(NodesOfClass("VisionPerceptor").size(), 1u);
    EXPECT_TRUE(mCore->Get(Part("head")->GetFullPath() + "AgentState"));
    EXPECT_EQ(NodesOfClass("AgentState").size(), 1u);

    // every part's joints are motors with the same limits
    for (const auto& leaf : NodesOfClass("HingeJoint")) {
        auto joint = boost::dynamic_pointer_cast<oxygen::HingeJoint>(leaf);
        // The speed is handed back through this variable; the call's own result says whether a
        // limit is set at all.
        float speed = 0;
        EXPECT_TRUE(joint->GetJointMaxSpeed1(speed));
        // 7.03 degrees in 0.02 s are 351.5 degrees per second, or about 6.1348 rad/s.
        EXPECT_FLOAT_EQ(speed, 6.1348f) << "7.03 degrees per 20 ms cycle";
        EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(0), 20.0f);
    }
}

TEST_F(NaoSceneTest, StandsOnTheGroundWithItsMotorsHoldingStill) {
    auto scene = boost::dynamic_pointer_cast<oxygen::BaseNode>(mCore->Get("/usr/scene"));
    auto importer = boost::dynamic_pointer_cast<RubySceneImporter>(
        mCore->Get("/sys/server/scene/RubySceneImporter"));
    ASSERT_TRUE(scene && importer);
    // The imported robot brings no floor, so a plane z = 0 is added as scene text. It goes below
    // the scene and not below the agent's aspect.
    const std::string ground =
        "(RSG 0 1) ((node Transform (setName ground) (node PlaneCollider (setParams 0 0 1 0) "
        "(node ContactJointHandler))))";
    ASSERT_TRUE(importer->ParseScene(ground.data(), static_cast<int>(ground.size()), scene,
                                     boost::shared_ptr<zeitgeist::ParameterList>()));
    auto server = boost::dynamic_pointer_cast<oxygen::SceneServer>(mCore->Get("/sys/server/scene"));
    auto torso = Part("body")->GetChildOfClass<oxygen::Body>();
    // 150 cycles of 0.02 s make 3 s, time for a badly balanced robot to tip or sink.
    for (int cycle = 0; cycle < 150; ++cycle) server->Update(0.02f);

    const Vector3f start = WorldPosition("body");
    ExpectNear(torso->GetPosition(), start, 0.01f, "torso after 3 s");
    const salt::Matrix r = torso->GetRotation();
    // This element is the cosine of the angle between the torso's z axis and the vertical, so
    // 0.999 allows a lean of about 2.6 degrees.
    EXPECT_GT(r.El(2, 2), 0.999f) << "the torso leans";
    for (const char* foot : {"lfoot", "rfoot"}) {
        const Vector3f p = Part(foot)->GetChildOfClass<oxygen::Body>()->GetPosition();
        // A foot centre should be at 0.015 m; 5 mm either way leaves room for the contact to give
        // a little.
        EXPECT_NEAR(p.z(), kFootThickness / 2, 0.005f) << foot;
    }

    // The soles carry the robot's weight, about half each, and the gyro reads a robot at rest;
    // the resting robot went to sleep, so it is woken (as a motor command does) for one step.
    torso->Enable();
    server->Update(0.02f);
    std::map<std::string, float> push;
    // A length cannot be negative, so if no gyro value arrives the -1 stays and fails the last
    // check, being more than 0.5 away from 0.
    float rate = -1;
    const boost::shared_ptr<oxygen::PredicateList> perceived = mAspect->QueryPerceptors();
    for (const oxygen::Predicate& p : *perceived) {
        std::string name;
        // Predicates without a name entry are skipped; the force and gyro ones are told apart
        // below by their own names.
        if (!p.GetValue("n", name)) continue;
        oxygen::Predicate::Iterator it;
        const zeitgeist::ParameterList* values = nullptr;
        Vector3f v;
        // The list is tested for null before a value is taken from it, and the value is stored
        // just when it could be read as a vector. The z part is the upward push on the foot.
        if (p.name == "FRP" && (values = p.FindParameter("f", it)) && values->AdvanceValue(it, v))
            push[name] = v.z();
        if (p.name == "GYR" && (values = p.FindParameter("rt", it)) && values->AdvanceValue(it, v))
            rate = v.Length();
    }
    // About 45.2 N, so the two feet together may be off by some 2.3 N and may differ from each
    // other by about 9 N.
    const float weight = kRobotMass * 9.81f;
    // Has to come before the lookups below, because the map's index operator would quietly add a
    // missing foot with a push of 0.
    ASSERT_EQ(push.size(), 2u);
    EXPECT_NEAR(push["lf"] + push["rf"], weight, 0.05f * weight);
    EXPECT_NEAR(push["lf"], push["rf"], 0.2f * weight);
    EXPECT_NEAR(rate, 0.0f, 0.5f);
}

}  // namespace
