#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/jointeffector.h"
#include "oxygen/jointperceptor.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/universaljoint.h"
#include "support/logcapture.h"
#include "support/physicsscene.h"
#include "zeitgeist/scriptserver.h"

using namespace oxygen;
using korvanti_test::MakeBox;
using korvanti_test::MakeGround;
using korvanti_test::MakeNode;
using korvanti_test::MakePart;

namespace {

std::vector<std::string> gHookEvents;

// Logs the framework's calls of the scene-node hooks.
class HookProbe : public BaseNode {
public:
    void PrePhysicsUpdateInternal(float deltaTime) override {
        gHookEvents.push_back("pre " + GetName() + " " + std::to_string(deltaTime));
    }
    void PostPhysicsUpdateInternal() override { gHookEvents.push_back("post " + GetName()); }
};

// In its pre-physics hook takes the node "victim" out of the tree (its last owner) and puts a new
// probe "fresh" in; logs its calls as a HookProbe does.
class TreeChangingProbe : public HookProbe {
public:
    void PrePhysicsUpdateInternal(float deltaTime) override {
        HookProbe::PrePhysicsUpdateInternal(deltaTime);
        if (done) return;
        done = true;
        GetParent()->GetChild("victim")->Unlink();
        boost::shared_ptr<HookProbe> fresh(new HookProbe());
        fresh->SetName("fresh");
        GetParent()->AddChildReference(fresh);
    }
    bool done = false;
};

class CollisionOrderProbe : public CollisionHandler {
public:
    void HandleCollision(boost::shared_ptr<Collider>, dContact&) override {
        gHookEvents.push_back("collision " + GetParent()->GetName());
    }
};

// The events of `steps` physics steps of a 20 ms cycle, each logging the pre-physics hooks of
// `names` (in that order) and then `after`, when given.
void AddSteps(std::vector<std::string>& events, int steps, const std::vector<std::string>& names,
              const std::string& after = "") {
    const std::string step = std::to_string(0.02f / physics::kSubStepsPerCycle);
    for (int i = 0; i < steps; ++i) {
        for (const std::string& name : names) events.push_back("pre " + name + " " + step);
        if (!after.empty()) events.push_back(after);
    }
}

// The post-physics events of one cycle: once, after all of its physics steps.
void AddPost(std::vector<std::string>& events, const std::vector<std::string>& names) {
    for (const std::string& name : names) events.push_back("post " + name);
}

class HingeReader : public JointPerceptor<HingeJoint> {
public:
    bool Percept(boost::shared_ptr<PredicateList>) override { return mJoint != nullptr; }
    boost::shared_ptr<HingeJoint> Joint() const { return mJoint; }
};
DECLARE_CLASS(HingeReader)
void CLASS(HingeReader)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}

class UniversalDriver : public JointEffector<UniversalJoint> {
public:
    bool Realize(boost::shared_ptr<ActionObject>) override { return mJoint != nullptr; }
    boost::shared_ptr<ActionObject> GetActionObject(const Predicate&) override {
        return boost::shared_ptr<ActionObject>();
    }
    boost::shared_ptr<UniversalJoint> Joint() const { return mJoint; }
};
DECLARE_CLASS(UniversalDriver)
void CLASS(UniversalDriver)::DefineClass() {
    AddBaseClass("oxygen/Effector");
}

class SceneGraphTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        korvanti_test::MakePhysicsScene(mCore);
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(HingeReader)),
                                   "/");
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(UniversalDriver)),
                                   "/");
        mServer = boost::dynamic_pointer_cast<SceneServer>(mCore->Get("/sys/server/scene"));
        gHookEvents.clear();
    }

    bool Eval(const std::string& code) { return mCore->GetScriptServer()->Eval(code); }

    boost::shared_ptr<SceneServer> mServer;
};

TEST_F(SceneGraphTest, EachPhysicsStepRunsTheHookThenCollisionThenTheCycleSyncsPosesOnce) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto body = MakeBox(*mCore, "/usr/scene/box", salt::Vector3f(0, 0, 0.049f),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new CollisionOrderProbe()),
                   "/usr/scene/box/geom/probe");
    // Probes at the top and deep in a part; a plain Node between hides none of them.
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()), "/usr/scene/top");
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()),
                   "/usr/scene/box/plain/deep");

    mServer->Update(0.02f);
    // Tree order: the box came before the top probe.
    std::vector<std::string> expected;
    AddSteps(expected, physics::kSubStepsPerCycle, {"deep", "top"}, "collision geom");
    AddPost(expected, {"deep", "top"});
    // One contact per box corner on the ground.
    std::vector<std::string> events;
    for (const std::string& e : gHookEvents)
        if (events.empty() || e != events.back()) events.push_back(e);
    EXPECT_EQ(events, expected);
    auto box = boost::dynamic_pointer_cast<Transform>(mCore->Get("/usr/scene/box"));
    EXPECT_EQ(box->GetWorldTransform().Pos(), body->GetPosition());
}

// The passes keep the list of the scene's nodes from step to step: nodes put in or taken out
// between two steps, at any depth, must count in the second one.
TEST_F(SceneGraphTest, HookNodesAddedOrTakenOutBetweenStepsAreFollowed) {
    MakeGround(*mCore, "/usr/scene/ground");
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()), "/usr/scene/top");
    mServer->Update(0.02f);
    std::vector<std::string> expected;
    AddSteps(expected, physics::kSubStepsPerCycle, {"top"});
    AddPost(expected, {"top"});
    EXPECT_EQ(gHookEvents, expected);

    gHookEvents.clear();
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()),
                   "/usr/scene/top/plain/deep");
    mServer->Update(0.02f);
    expected.clear();
    AddSteps(expected, physics::kSubStepsPerCycle, {"top", "deep"});
    AddPost(expected, {"top", "deep"});
    EXPECT_EQ(gHookEvents, expected);

    gHookEvents.clear();
    boost::weak_ptr<zeitgeist::Leaf> top = mCore->Get("/usr/scene/top");
    mCore->Get("/usr/scene/top")->Unlink();
    mServer->Update(0.02f);
    EXPECT_TRUE(gHookEvents.empty());
    EXPECT_TRUE(top.expired());
}

// A hook may change the tree while a pass runs: a node it takes out (and frees) is not visited
// any more, one it puts in is visited from the next pass on (the cycle's next physics step).
TEST_F(SceneGraphTest, AHookThatChangesTheTreeMidPassIsSafe) {
    MakeGround(*mCore, "/usr/scene/ground");
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new TreeChangingProbe()),
                   "/usr/scene/changer");
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()), "/usr/scene/victim");
    mCore->Install(boost::shared_ptr<zeitgeist::Leaf>(new HookProbe()), "/usr/scene/last");
    mServer->Update(0.02f);
    std::vector<std::string> expected;
    AddSteps(expected, 1, {"changer", "last"});
    AddSteps(expected, physics::kSubStepsPerCycle - 1, {"changer", "last", "fresh"});
    AddPost(expected, {"changer", "last", "fresh"});
    EXPECT_EQ(gHookEvents, expected);

    gHookEvents.clear();
    mServer->Update(0.02f);
    expected.clear();
    AddSteps(expected, physics::kSubStepsPerCycle, {"changer", "last", "fresh"});
    AddPost(expected, {"changer", "last", "fresh"});
    EXPECT_EQ(gHookEvents, expected);
}

// A part's pose sync keeps its body and the node above between steps: a body put below the part
// or taken out, and a part moved below another one, must count in the next step.
TEST_F(SceneGraphTest, ThePoseSyncFollowsBodiesAndParentsChangedBetweenSteps) {
    MakeGround(*mCore, "/usr/scene/ground");
    auto part = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/part");
    part->SetLocalPos(salt::Vector3f(0, 0, 1));
    mServer->Update(0.02f);
    EXPECT_EQ(part->GetWorldTransform().Pos(), salt::Vector3f(0, 0, 1));

    auto body = MakeNode<Body>(*mCore, "Body", "/usr/scene/part/body");
    body->SetBoxTotal(1.0f, salt::Vector3f(0.1f, 0.1f, 0.1f));
    mServer->Update(0.02f);
    const float fallen = part->GetWorldTransform().Pos().z();
    EXPECT_LT(fallen, 1.0f);
    EXPECT_EQ(part->GetWorldTransform().Pos(), body->GetPosition());

    body->Unlink();
    body.reset();
    mServer->Update(0.02f);
    EXPECT_EQ(part->GetWorldTransform().Pos().z(), fallen);

    // Moved below a carrier at x = 2, the part (now without body) follows the carrier.
    auto carrier = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/carrier");
    carrier->SetLocalPos(salt::Vector3f(2, 0, 0));
    carrier->AddChildReference(part);
    mServer->Update(0.02f);
    EXPECT_EQ(part->GetWorldTransform().Pos(), salt::Vector3f(2, 0, fallen));
}

// A moved transform carries its subtree's world boxes: a collider put below it after an earlier
// move must be in the box of the next one.
TEST_F(SceneGraphTest, AMoveAfterTheTreeChangedBoxesTheNewGeometry) {
    auto part = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/part");
    part->SetLocalPos(salt::Vector3f(1, 0, 0));
    EXPECT_FALSE(part->GetWorldBoundingBox().Contains(salt::Vector3f(1, 0, 0)));
    MakeNode<BoxCollider>(*mCore, "BoxCollider", "/usr/scene/part/plain/geom")
        ->SetBoxLengths(salt::Vector3f(0.2f, 0.2f, 0.2f));
    part->SetLocalPos(salt::Vector3f(2, 0, 0));
    EXPECT_TRUE(part->GetWorldBoundingBox().Contains(salt::Vector3f(2.05f, 0, 0)));
    EXPECT_FALSE(part->GetWorldBoundingBox().Contains(salt::Vector3f(1, 0, 0)));
}

// A script may nest scene nodes at any depth; the passes of a step must not recurse per level.
TEST_F(SceneGraphTest, ADeepSceneStepsAndUnlinksWithoutRecursion) {
    MakeGround(*mCore, "/usr/scene/ground");
    std::string path = "/usr/scene/top";
    for (int i = 0; i < 200000; ++i) path += "/d";
    auto top = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/top");
    auto body = MakeBox(*mCore, path + "/box", salt::Vector3f(0, 0, 1),
                        salt::Vector3f(0.1f, 0.1f, 0.1f), 1.0f);
    top->SetLocalPos(salt::Vector3f(1, 0, 0));
    EXPECT_EQ(body->GetPosition(), salt::Vector3f(1, 0, 1));
    mServer->Update(0.02f);
    EXPECT_LT(body->GetPosition().z(), 1.0f);
    EXPECT_TRUE(top->GetWorldBoundingBox().Contains(body->GetPosition()));
    top->Unlink();
    EXPECT_FALSE(body->GetODEBody());
}

// Perceives its own path.
class PathPerceptor : public Perceptor {
public:
    bool Percept(boost::shared_ptr<PredicateList> predicates) override {
        predicates->AddPredicate().name = GetFullPath();
        return true;
    }
};

// Scene nodes without a placement of their own, nested deep: a part below them takes the
// placement from above through all of them, the agent finds its perceptor, and the whole goes.
TEST_F(SceneGraphTest, ADeepChainOfPlainSceneNodesPlacesWalksAndUnlinksWithoutRecursion) {
    const int depth = 200000;
    auto aspect = MakeNode<AgentAspect>(*mCore, "AgentAspect", "/usr/scene/AgentAspect1");
    boost::shared_ptr<zeitgeist::Node> node = aspect;
    std::string path = "/usr/scene/AgentAspect1/";
    for (int i = 0; i < depth; ++i) {
        boost::shared_ptr<BaseNode> plain(new BaseNode("d"));
        node->AddChildReference(plain);
        node = plain;
        path += "d/";
    }
    boost::shared_ptr<Transform> part(new Transform("part"));
    node->AddChildReference(part);
    part->SetLocalPos(salt::Vector3f(0, 0, 1));
    boost::shared_ptr<PathPerceptor> perceptor(new PathPerceptor());
    perceptor->SetName("eye");
    part->AddChildReference(perceptor);
    node.reset();

    aspect->SetLocalPos(salt::Vector3f(1, 0, 0));
    EXPECT_EQ(part->GetWorldTransform().Pos(), salt::Vector3f(1, 0, 1));
    mServer->Update(0.02f);
    EXPECT_EQ(part->GetWorldTransform().Pos(), salt::Vector3f(1, 0, 1));
    const boost::shared_ptr<PredicateList> perceived = aspect->QueryPerceptors();
    ASSERT_EQ(perceived->GetSize(), 1u);
    // Compared as a truth value: a failure would print the long path.
    EXPECT_TRUE(perceived->begin()->name == path + "part/eye/");

    aspect->Unlink();
    EXPECT_FALSE(perceptor->GetParent());
    const boost::weak_ptr<Transform> gone = part;
    part.reset();
    aspect.reset();
    EXPECT_TRUE(gone.expired());
}

TEST_F(SceneGraphTest, ScriptsBuildAndConnectPhysicsNodes) {
    MakeGround(*mCore, "/usr/scene/ground");
    ASSERT_TRUE(Eval(R"(
        new('oxygen/Transform', '/usr/scene/arm').setLocalPos(0.0, 0.0, 1.0)
        new('oxygen/Body', '/usr/scene/arm/body').setBoxTotal(0.5, 0.1, 0.3, 0.1)
        j = new('oxygen/HingeJoint', '/usr/scene/arm/joint')
        j.attach('../body', '')
        j.setAnchor(0.0, 0.15, 0.0)
        j.setAxis(1.0, 0.0, 0.0)
        j.setMaxMotorForce(0, 0.5)
        j.setLowStopDeg(0, -30.0)
        j.setHighStopDeg(0, 30.0)
        j.setJointMaxSpeed1(-2.0)
    )"));
    auto body = boost::dynamic_pointer_cast<Body>(mCore->Get("/usr/scene/arm/body"));
    auto joint = boost::dynamic_pointer_cast<HingeJoint>(mCore->Get("/usr/scene/arm/joint"));
    ASSERT_TRUE(body && joint);
    EXPECT_FLOAT_EQ(body->GetMass(), 0.5f);
    EXPECT_EQ(joint->GetAnchor(Joint::BI_FIRST), salt::Vector3f(0, 0.15f, 1));
    EXPECT_EQ(joint->GetAxis(), salt::Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(joint->GetMaxMotorForce(0), 0.5f);
    float speed = 0.0f;
    EXPECT_TRUE(joint->GetJointMaxSpeed1(speed));
    EXPECT_FLOAT_EQ(speed, 2.0f);
    EXPECT_FALSE(joint->GetJointMaxSpeed2(speed));

    // The arm, level at first, swings down about its anchor to its stop at 30 degrees: its
    // weight (0.74 N m) beats the motor (0.5 N m).
    for (int i = 0; i < 100; ++i) mServer->Update(0.02f);
    EXPECT_NEAR(std::fabs(joint->GetAngle()), 30.0f, 1.0f);
}

TEST_F(SceneGraphTest, ScriptFunctionsRefuseBadArguments) {
    ExpectErrorLine("found no body at 'nothing'");
    ExpectErrorLine(
        "attach of '/usr/scene/part/joint/' refused the bodies the world and the world: a joint "
        "connects at least one body");
    ExpectErrorLine("setMass of '/usr/scene/part/body/' refused the mass 0 kg");
    ExpectErrorLine("setMaxMotorForce of '/usr/scene/part/joint/' refused the axis number 3");
    ExpectErrorLine("setMaxMotorForce of '/usr/scene/part/joint/' refused the force -1 N m");
    ExpectErrorLine("setLocalPos of '/usr/scene/part/' refused the position (nan 0 0) m");
    ExpectErrorLine("setLocalPos of '/usr/scene/part/' refused the position (0 0 -inf) m");
    ExpectErrorLine("setLocalRotation of '/usr/scene/part/' refused the rotation (0 nan 0) deg");
    MakePart(*mCore, "/usr/scene/part", salt::Vector3f());
    MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/part/joint");
    const char* calls[] = {
        "get('/usr/scene/part/joint').attach('nothing', '')",
        "get('/usr/scene/part/joint').attach('', '')",
        "get('/usr/scene/part/joint').setAxis(1.0, 0.0)",
        "get('/usr/scene/part/joint').setMaxMotorForce(3, 1.0)",
        "get('/usr/scene/part/joint').setMaxMotorForce(0, -1.0)",
        "get('/usr/scene/part/body').setMass(0.0)",
        "get('/usr/scene/part/body').setSphereTotal(1.0)",
        "get('/usr/scene/part').setLocalPos(1.0, 'x')",
        "get('/usr/scene/part').setLocalTransform(1.0, 0.0)",
        "get('/usr/scene/part').setLocalPos(Float::NAN, 0.0, 0.0)",
        "get('/usr/scene/part').setLocalPos(0.0, 0.0, -Float::INFINITY)",
        "get('/usr/scene/part').setLocalRotation(0.0, Float::NAN, 0.0)",
    };
    for (const char* call : calls) {
        zeitgeist::GCValue result;
        ASSERT_TRUE(mCore->GetScriptServer()->Eval(call, result)) << call;
        bool ok = true;
        EXPECT_TRUE(result.GetBool(ok) && !ok) << call;
    }
    const salt::Matrix pose =
        boost::dynamic_pointer_cast<oxygen::Transform>(mCore->Get("/usr/scene/part"))
            ->GetLocalTransform();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pose.m[i], salt::Matrix::GetIdentity().m[i]) << i;
}

TEST_F(SceneGraphTest, LocalTransformsComposeDownTheTree) {
    auto outer = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/outer");
    auto inner = MakeNode<Transform>(*mCore, "Transform", "/usr/scene/outer/plain/inner");
    inner->SetLocalPos(salt::Vector3f(1, 0, 0));
    ASSERT_TRUE(Eval("get('/usr/scene/outer').setLocalRotation(0.0, 0.0, 90.0)"));
    ASSERT_TRUE(Eval("get('/usr/scene/outer').setLocalPos(0.0, 0.0, 2.0)"));
    const salt::Vector3f pos = inner->GetWorldTransform().Pos();
    EXPECT_NEAR(pos.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(pos.y(), 1.0f, 1e-6f);
    EXPECT_NEAR(pos.z(), 2.0f, 1e-6f);
    // A world transform set directly keeps the parent's and changes the local one.
    inner->SetWorldTransform(salt::Matrix::Translate(salt::Vector3f(0, 0, 5)));
    EXPECT_NEAR(inner->GetLocalTransform().Pos().z(), 3.0f, 1e-6f);
    EXPECT_EQ(outer->GetWorldTransform().Pos(), salt::Vector3f(0, 0, 2));
}

TEST_F(SceneGraphTest, JointTemplatesFindTheNearestJointOfTheirType) {
    ExpectErrorLine("(HingeReader) ERROR: found no Joint parent");
    ExpectErrorLine("(UniversalDriver) ERROR: found no Joint parent");
    MakePart(*mCore, "/usr/scene/part", salt::Vector3f());
    auto hinge = MakeNode<HingeJoint>(*mCore, "HingeJoint", "/usr/scene/part/hinge");
    auto universal =
        MakeNode<UniversalJoint>(*mCore, "UniversalJoint", "/usr/scene/part/hinge/universal");
    auto reader = boost::dynamic_pointer_cast<HingeReader>(
        mCore->CreateNode("HingeReader", "/usr/scene/part/hinge/universal/reader"));
    auto driver = boost::dynamic_pointer_cast<UniversalDriver>(
        mCore->CreateNode("UniversalDriver", "/usr/scene/part/hinge/universal/driver"));
    EXPECT_EQ(reader->Joint(), hinge);  // the universal joint between is of another type
    EXPECT_EQ(driver->Joint(), universal);
    auto lone = boost::dynamic_pointer_cast<HingeReader>(
        mCore->CreateNode("HingeReader", "/usr/scene/part/reader"));
    auto loneDriver = boost::dynamic_pointer_cast<UniversalDriver>(
        mCore->CreateNode("UniversalDriver", "/usr/scene/part/hinge/driver"));
    EXPECT_FALSE(lone->Joint());
    EXPECT_FALSE(loneDriver->Joint());

    // Moved below a hinge, the cache update of the whole tree finds it; unlinking drops it.
    hinge->AddChildReference(lone);
    lone->Joint();
    ASSERT_TRUE(Eval("updateCachedAllNodes"));
    EXPECT_EQ(lone->Joint(), hinge);
    lone->Unlink();
    EXPECT_FALSE(lone->Joint());
}

TEST_F(SceneGraphTest, AgentsJoinTheActiveSceneAndLeaveWithTheirPhysics) {
    auto gcs = MakeNode<GameControlServer>(*mCore, "GameControlServer", "/sys/server/gamecontrol");
    MakeGround(*mCore, "/usr/scene/ground");
    korvanti_test::RobotScene robot(*mCore);
    auto aspect = boost::dynamic_pointer_cast<AgentAspect>(mCore->Get("/usr/scene/AgentAspect1"));
    ASSERT_TRUE(aspect);
    mCore->Get("/usr/scene/AgentAspect1")->Unlink();
    for (const auto& body : robot.Bodies()) EXPECT_FALSE(body->GetODEBody());
    for (const auto& joint : robot.Joints()) EXPECT_FALSE(joint->GetODEJoint());

    ASSERT_TRUE(gcs->AgentConnect(2));
    EXPECT_EQ(gcs->GetAgentAspect(2), mCore->Get("/usr/scene/AgentAspect2"));
    EXPECT_EQ(gcs->GetAgentAspect(2)->GetScene(), mServer->GetActiveScene());
    EXPECT_EQ(gcs->GetAgentCount(), 1);
}

TEST(ParameterListTest, HoldsNodeReferences) {
    boost::shared_ptr<zeitgeist::Leaf> node(new zeitgeist::Leaf("partner"));
    zeitgeist::ParameterList list;
    list.AddValue(node);
    list.AddValue(1.5f);
    zeitgeist::ParameterList copy = list;
    boost::shared_ptr<zeitgeist::Leaf> out;
    EXPECT_TRUE(copy.GetValue(copy.begin(), out));
    EXPECT_EQ(out, node);
    EXPECT_FALSE(copy.GetValue(copy.begin() + 1, out));
    std::string text;
    EXPECT_FALSE(copy.GetValue(copy.begin(), text));
    list.Clear();
    EXPECT_EQ(node.use_count(), 3);  // node, out and the copy's value
}

}  // namespace
