// The in-process agent bridge over the framework's simulation and game control servers, with
// test behaviours, effectors and perceptors standing in for a robot.
#include "train/oxygentraincontrol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "app/sexpparser.h"
#include "oxygen/agentaspect.h"
#include "oxygen/effector.h"
#include "oxygen/oxygen.h"
#include "oxygen/perceptor.h"
#include "oxygen/simulationserver.h"
#include "support/clocknodes.h"
#include "support/localrobot.h"
#include "support/logcapture.h"
#include "train/oxygenbehavior.h"

namespace {

using korvanti_test::ClockPerceptor;
using korvanti_test::RecordingEffector;

// Thinks by recording the simulation time of each perception (-1 for none) and always asks
// for the effector "rec".
class RecordingBehavior : public oxygen::Behavior {
public:
    void Init() override {}
    void Think(boost::shared_ptr<oxygen::PredicateList> perception) override {
        float time = -1.0f;
        if (perception) {
            for (const oxygen::Predicate& p : *perception) {
                if (p.name == "time") p.GetValue("now", time);
            }
        }
        mSeen.push_back(time);
        SetCommand("(rec)");
    }
    std::vector<float> mSeen;
};

class BridgeTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        oxygen::Oxygen::BridgeClasses bridge;
        bridge.mTrainControl.reset(new oxygen::CLASS(TrainControl));
        bridge.mBehavior.reset(new oxygen::CLASS(Behavior));
        oxygen::Oxygen classes(mCore, bridge);
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SexpParser)), "/");
        mSim = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
            mCore->CreateNode("oxygen/SimulationServer", "/sys/server/simulation"));
        mGameControl = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            mCore->CreateNode("oxygen/GameControlServer", "/sys/server/gamecontrol"));
        ASSERT_TRUE(mSim && mGameControl && mGameControl->InitParser("SexpParser"));
        ASSERT_TRUE(mSim->RegisterControlNode("oxygen/TrainControl", "TrainControl"));
        mBridge = boost::dynamic_pointer_cast<oxygen::TrainControl>(
            mCore->Get(oxygen::Behavior::kBridgePath));
        ASSERT_TRUE(mBridge);
    }

    boost::shared_ptr<RecordingBehavior> Link(const std::string& name) {
        auto behavior = boost::make_shared<RecordingBehavior>();
        EXPECT_TRUE(mCore->Install(behavior, "/usr/behaviors/" + name));
        return behavior;
    }

    // Gives agent id a clock and the effector "rec"; returns the effector.
    boost::shared_ptr<RecordingEffector> Equip(int id) {
        auto aspect = mGameControl->GetAgentAspect(id);
        EXPECT_TRUE(aspect);
        if (!aspect) return nullptr;
        aspect->AddChildReference(boost::make_shared<ClockPerceptor>(*mSim));
        auto effector = boost::make_shared<RecordingEffector>(*mSim);
        effector->SetName("rec");
        aspect->AddChildReference(effector);
        return effector;
    }

    boost::shared_ptr<oxygen::SimulationServer> mSim;
    boost::shared_ptr<oxygen::GameControlServer> mGameControl;
    boost::shared_ptr<oxygen::TrainControl> mBridge;
};

TEST_F(BridgeTest, ABehaviourActsThroughTheBridgeOneCycleBehind) {
    auto behavior = Link("b");

    // Cycle 0: the agent is connected, realises no command, and the behaviour thinks without a
    // perception; cycle 1: the end step alone (the node is due again once the clock has moved);
    // from cycle 2 on every step, each acting on the last end step.
    mSim->Cycle();
    auto effector = Equip(1);
    ASSERT_TRUE(effector);
    for (int cycle = 1; cycle < 5; ++cycle) mSim->Cycle();
    EXPECT_EQ(behavior->mSeen.size(), 4u);
    EXPECT_EQ(behavior->mSeen[0], -1.0f);
    EXPECT_FLOAT_EQ(behavior->mSeen[1], 0.02f);
    EXPECT_FLOAT_EQ(behavior->mSeen[2], 0.04f);
    EXPECT_FLOAT_EQ(behavior->mSeen[3], 0.06f);
    EXPECT_EQ(effector->mCycles, (std::vector<int>{2, 3, 4}));
}

TEST_F(BridgeTest, AgentIdsFollowRegistrationAndAreNeverReused) {
    auto first = Link("first");
    auto second = Link("second");
    mSim->Cycle();
    ASSERT_TRUE(mBridge->GetClient(1) && mBridge->GetClient(2));
    EXPECT_EQ(mBridge->GetClient(1)->mBehavior, first);
    EXPECT_EQ(mBridge->GetClient(2)->mBehavior, second);

    first->Unlink();
    EXPECT_FALSE(mGameControl->GetAgentAspect(1));
    EXPECT_TRUE(mGameControl->GetAgentAspect(2));
    EXPECT_FALSE(mBridge->GetClient(1));
    EXPECT_EQ(first.use_count(), 1);  // the bridge lets go of it

    auto third = Link("third");
    ASSERT_TRUE(mBridge->GetClient(3));
    EXPECT_EQ(mBridge->GetClient(3)->mBehavior, third);
    EXPECT_EQ(mBridge->GetClient(2)->mBehavior, second);
    EXPECT_EQ(mBridge->GetClientCount(), 2u);
}

TEST_F(BridgeTest, BehavioursTakeIdsNoConnectedAgentHoldsAndLeaveOtherAgentsAlone) {
    mSim->Cycle();
    // Agents of others, connected while the run goes on.
    ASSERT_TRUE(mGameControl->AgentConnect(1));
    ASSERT_TRUE(mGameControl->AgentConnect(3));
    auto first = Link("first");
    auto second = Link("second");
    ASSERT_TRUE(mBridge->GetClient(2) && mBridge->GetClient(4));
    EXPECT_EQ(mBridge->GetClient(2)->mBehavior, first);
    EXPECT_EQ(mBridge->GetClient(4)->mBehavior, second);
    EXPECT_FALSE(mBridge->GetClient(1) || mBridge->GetClient(3));

    first->Unlink();
    second->Unlink();
    EXPECT_EQ(mBridge->GetClientCount(), 0u);
    EXPECT_FALSE(mGameControl->GetAgentAspect(2) || mGameControl->GetAgentAspect(4));
    EXPECT_TRUE(mGameControl->GetAgentAspect(1) && mGameControl->GetAgentAspect(3));
}

// Stands in for the program's own control node: connects agent 1, with the effector "rec", at
// the run's init event, and ends the run after its third act step.
class OwnAgentNode : public oxygen::SimControlNode {
public:
    void InitSimulation() override {
        auto sim = GetSimulationServer();
        auto gcs = sim->GetGameControlServer();
        mConnected = gcs->AgentConnect(1);
        mEffector = boost::make_shared<RecordingEffector>(*sim);
        mEffector->SetName("rec");
        gcs->GetAgentAspect(1)->AddChildReference(mEffector);
    }
    void ActAgent() override {
        if (++mActs == 3) GetSimulationServer()->Quit();
    }
    bool mConnected = false;
    int mActs = 0;
    boost::shared_ptr<RecordingEffector> mEffector;
};

TEST_F(BridgeTest, BehavioursLinkedBeforeTheRunLeaveTheAgentsConnectedAtItsStartAlone) {
    // As from a start-up script: behaviours linked before the run, one of them unlinked again,
    // and a control node after the bridge that connects its own agent at the init event.
    auto first = Link("first");
    auto dropped = Link("dropped");
    auto second = Link("second");
    dropped->Unlink();
    EXPECT_EQ(dropped.use_count(), 1);
    EXPECT_FALSE(mBridge->GetClient(1));
    EXPECT_EQ(mBridge->GetClientCount(), 2u);
    auto own = boost::make_shared<OwnAgentNode>();
    ASSERT_TRUE(mCore->Install(own, "/sys/server/simulation/own"));

    mSim->Run(0, nullptr);  // cycles 0 to 3
    EXPECT_TRUE(own->mConnected);
    ASSERT_TRUE(mBridge->GetClient(2) && mBridge->GetClient(3));
    EXPECT_EQ(mBridge->GetClient(2)->mBehavior, first);
    EXPECT_EQ(mBridge->GetClient(3)->mBehavior, second);
    EXPECT_FALSE(mBridge->GetClient(1));
    EXPECT_EQ(first->mSeen, (std::vector<float>{-1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(own->mEffector->mCycles.empty());  // the behaviours' commands never reach it

    first->Unlink();
    second->Unlink();
    EXPECT_EQ(mBridge->GetClientCount(), 0u);
    EXPECT_FALSE(mGameControl->GetAgentAspect(2) || mGameControl->GetAgentAspect(3));
    ASSERT_TRUE(mGameControl->GetAgentAspect(1));
    EXPECT_EQ(mGameControl->GetAgentAspect(1)->GetChild("rec"), own->mEffector);
}

TEST_F(BridgeTest, ABehaviourWhoseAgentItCouldNotConnectLeavesThatIdToItsOwner) {
    ExpectErrorLine("(GameControlServer) ERROR: cannot create the aspect of agent 1");
    ExpectErrorLine("(Core) ERROR: cannot install");
    ExpectErrorLine("(TrainControl) ERROR: StartCycle agent 1 not found");
    ExpectErrorLine("(TrainControl) ERROR: agent 1 not found");
    mSim->Cycle();
    // A leaf where the scene directory belongs: no aspect can be made below it.
    auto blocker = boost::make_shared<zeitgeist::Leaf>();
    mCore->Install(blocker, "/usr/scene");
    auto behavior = Link("b");
    ASSERT_TRUE(mBridge->GetClient(1));
    blocker->Unlink();
    ASSERT_TRUE(mGameControl->AgentConnect(1));  // another's agent
    auto effector = Equip(1);
    ASSERT_TRUE(effector);

    // The behaviour neither drives nor perceives the other's agent.
    for (int cycle = 0; cycle < 4; ++cycle) mSim->Cycle();
    EXPECT_TRUE(effector->mCycles.empty());
    EXPECT_EQ(behavior->mSeen, (std::vector<float>{-1.0f, -1.0f, -1.0f}));

    behavior->Unlink();
    EXPECT_FALSE(mBridge->GetClient(1));
    EXPECT_TRUE(mGameControl->GetAgentAspect(1));
}

TEST_F(BridgeTest, RelinkingTheBridgeKeepsItsClients) {
    auto behavior = Link("b");
    mBridge->Unlink();
    mSim->AddChildReference(mBridge);
    EXPECT_EQ(mBridge->GetClientCount(), 1u);
    mSim->Cycle();
    auto effector = Equip(1);
    mSim->Cycle();
    mSim->Cycle();
    EXPECT_EQ(effector->mCycles, std::vector<int>{2});
}

TEST_F(BridgeTest, AClientWithoutAspectIsReportedEveryCycleAndStillThinks) {
    ExpectErrorLine("(GameControlServer) ERROR: cannot create the aspect of agent 1");
    ExpectErrorLine("(Core) ERROR: cannot install");
    ExpectErrorLine("(TrainControl) ERROR: StartCycle agent 1 not found");
    ExpectErrorLine("(TrainControl) ERROR: agent 1 not found");
    // A leaf where the scene directory belongs: no aspect can be made below it.
    mCore->Install(boost::make_shared<zeitgeist::Leaf>(), "/usr/scene");
    auto behavior = Link("b");
    for (int cycle = 0; cycle < 3; ++cycle) mSim->Cycle();
    ASSERT_TRUE(mBridge->GetClient(1));
    mCore->GetLogServer()->Flush();
    int starts = 0, ends = 0;
    for (const std::string& line : mErrors->Lines()) {
        starts += line == "(TrainControl) ERROR: StartCycle agent 1 not found";
        ends += line == "(TrainControl) ERROR: agent 1 not found";
    }
    EXPECT_EQ(starts, 2);  // cycles 0 and 2
    EXPECT_EQ(ends, 2);    // cycles 1 and 2
    EXPECT_EQ(behavior->mSeen, (std::vector<float>{-1.0f, -1.0f}));
}

TEST_F(BridgeTest, WithoutParserPerceptionsStayAsTheyWere) {
    ExpectErrorLine("(TrainControl) ERROR: got no parser from  the GameControlServer");
    ExpectErrorLine("(GameControlServer) ERROR: no parser");
    auto behavior = Link("b");
    mSim->Cycle();
    Equip(1);
    mSim->Cycle();  // the end step sees 0.02
    // A game control server without parser takes the place of the old one.
    mGameControl = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
        mCore->CreateNode("oxygen/GameControlServer", "/sys/server/gamecontrol"));
    mGameControl->AgentConnect(1);
    mSim->Cycle();
    mSim->Cycle();
    EXPECT_EQ(behavior->mSeen, (std::vector<float>{-1.0f, 0.02f, 0.02f}));
}

TEST_F(BridgeTest, BehavioursWithoutBridgeAreReportedAndNotRegistered) {
    ExpectErrorLine("(Behavior) ERROR: (OnLink) TrainControl not found");
    ExpectErrorLine("(Behavior) ERROR: (OnUnlink) TrainControl not found");
    mBridge->Unlink();
    auto behavior = Link("b");
    behavior->Unlink();
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mErrors->Contains("(Behavior) ERROR: (OnLink) TrainControl not found\n"));
    EXPECT_TRUE(mErrors->Contains("(Behavior) ERROR: (OnUnlink) TrainControl not found\n"));
    EXPECT_EQ(mBridge->GetClientCount(), 0u);
}

TEST_F(BridgeTest, ABridgeWithoutGameControlServerRegistersNobody) {
    ExpectErrorLine("(TrainControl) ERROR: (OnLink) GameControlServer get failed");
    mGameControl->Unlink();
    mBridge->Unlink();
    mSim->AddChildReference(mBridge);
    Link("b");
    EXPECT_EQ(mBridge->GetClientCount(), 0u);
}

// Notes its name in a shared log at every think; at its first it links the behaviour it was
// given and unlinks the nodes it was given (itself among them).
class UnlinkingBehavior : public oxygen::Behavior {
public:
    void Init() override {}
    void Think(boost::shared_ptr<oxygen::PredicateList>) override {
        mThinks->push_back(GetName());
        if (mLink) GetCore()->Install(mLink, "/usr/behaviors/" + mLink->GetName());
        mLink.reset();
        for (const auto& node : mUnlink) {
            if (auto leaf = node.lock()) leaf->Unlink();
        }
        mUnlink.clear();
    }
    std::vector<std::string>* mThinks = nullptr;
    boost::shared_ptr<UnlinkingBehavior> mLink;
    std::vector<boost::weak_ptr<zeitgeist::Leaf> > mUnlink;
};

TEST_F(BridgeTest, BehavioursUnlinkedWhileThinkingThinkNoMore) {
    std::vector<std::string> thinks;
    std::vector<boost::weak_ptr<UnlinkingBehavior> > behaviors;
    for (const char* name : {"a", "b", "c"}) {
        auto behavior = boost::make_shared<UnlinkingBehavior>();
        behavior->mThinks = &thinks;
        ASSERT_TRUE(mCore->Install(behavior, std::string("/usr/behaviors/") + name));
        behaviors.push_back(behavior);
    }
    // Agent 1 ("a") links "d", unlinks agent 2 ("b"), whose turn comes next, and then itself;
    // the tree alone owns them. "d" first thinks after its first start step.
    auto linked = boost::make_shared<UnlinkingBehavior>();
    linked->SetName("d");
    linked->mThinks = &thinks;
    behaviors[0].lock()->mLink = linked;
    behaviors[0].lock()->mUnlink = {behaviors[1], behaviors[0]};
    linked.reset();

    for (int cycle = 0; cycle < 3; ++cycle) mSim->Cycle();  // two act steps
    EXPECT_EQ(thinks, (std::vector<std::string>{"a", "c", "c", "d"}));
    EXPECT_TRUE(behaviors[0].expired() && behaviors[1].expired());
    EXPECT_EQ(mBridge->GetClientCount(), 2u);
    EXPECT_FALSE(mGameControl->GetAgentAspect(1) || mGameControl->GetAgentAspect(2));
    EXPECT_TRUE(mGameControl->GetAgentAspect(3) && mGameControl->GetAgentAspect(4));
}

TEST_F(BridgeTest, SetCommandTakesExactlyOneText) {
    auto behavior = Link("b");
    auto cls = mCore->GetClass("oxygen/Behavior");
    ASSERT_TRUE(cls);
    behavior->SetClass(cls);
    zeitgeist::GCValue out;
    bool result = false;
    zeitgeist::ParameterList text;
    text.AddValue(std::string("(rec)"));
    ASSERT_TRUE(cls->Invoke(behavior.get(), "setCommand", text, out));
    EXPECT_TRUE(out.GetBool(result) && result);
    EXPECT_EQ(behavior->GetCommand(), "(rec)");

    zeitgeist::ParameterList two, none;
    two.AddValue(std::string("a"));
    two.AddValue(std::string("b"));
    for (const auto* args : {&two, &none}) {
        ASSERT_TRUE(cls->Invoke(behavior.get(), "setCommand", *args, out));
        EXPECT_TRUE(out.GetBool(result));
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(behavior->GetCommand(), "(rec)");
}

}  // namespace

namespace {

// Turns the neck at 2 rad/s and records the neck angle its robot reports, degrees.
class NeckTurner : public oxygen::Behavior {
public:
    void Init() override {}
    void Think(boost::shared_ptr<oxygen::PredicateList> perception) override {
        if (perception) {
            for (const oxygen::Predicate& p : *perception) {
                std::string name;
                float angle = 0.0f;
                if (p.name == "HJ" && p.GetValue("n", name) && name == "hj1" &&
                    p.GetValue("ax", angle)) {
                    mNeck.push_back(angle);
                }
            }
        }
        SetCommand("(he1 2.0)");
    }
    std::vector<float> mNeck;
};

class BridgeLocalRobotTest : public korvanti_test::LocalRobotFixture {
protected:
    void SetUp() override { StartSimulation(); }
};

TEST_F(BridgeLocalRobotTest, ABehaviourTurnsTheNeckOfItsRobot) {
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new oxygen::CLASS(TrainControl)),
                               "oxygen/");
    auto sim = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
        mCore->Get(SERVER_PATH + "simulation"));
    ASSERT_TRUE(sim && sim->RegisterControlNode("oxygen/TrainControl", "TrainControl"));
    auto behavior = boost::make_shared<NeckTurner>();
    ASSERT_TRUE(mCore->Install(behavior, "/usr/behaviors/neck"));
    sim->Cycle();
    ImportRobot(1);  // the bridge connected the behaviour as agent 1 at its first start step

    for (int cycle = 1; cycle < 20; ++cycle) sim->Cycle();
    // Perceptions from the second cycle's end step on; the neck turns from the third cycle.
    ASSERT_EQ(behavior->mNeck.size(), 18u);
    EXPECT_NEAR(behavior->mNeck.front(), 0.0f, 0.5f);
    EXPECT_GT(behavior->mNeck.back(), 30.0f);  // 2 rad/s for about 0.34 s
    EXPECT_TRUE(std::is_sorted(behavior->mNeck.begin(), behavior->mNeck.end()));
}

}  // namespace
