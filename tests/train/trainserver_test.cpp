/*
 * Drives the training server against a simulation server and a control node, with a training
 * system that only counts its calls. The fixture builds the node tree and creates the server in
 * it. A test then loads a system by class name through Init, sets the clocks by hand, calls Update
 * and reads the counters to see whether the server updated or reset the system. The clocks are the
 * shared state: the simulation time decides between update and reset, and a reset sets both clocks
 * back to zero.
 */
#include "train/trainserver.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <vector>

#include "app/constants.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "support/logcapture.h"
#include "support/scriptcall.h"
#include "train/trainsystem.h"

namespace {

// A training system that counts how it is driven.
class CountingSystem : public TrainSystem {
public:
    bool Init() override {
        ++mInits;
        return mInitResult;
    }
    void Update() override { ++mUpdates; }
    void Reset() override { ++mResets; }
    // Exposes the reference inherited from TrainSystem, so a test can compare it with the server
    // that was created.
    boost::shared_ptr<TrainServer> Server() const { return mTrainServer.get(); }

    // Static because the server creates the node from its class name, so a test has no instance to
    // configure before Init runs. The value outlives a test, which is why SetUp puts it back to
    // true.
    static bool mInitResult;
    int mInits = 0;
    int mUpdates = 0;
    int mResets = 0;
};
bool CountingSystem::mInitResult = true;

DECLARE_CLASS(CountingSystem)
void CLASS(CountingSystem)::DefineClass() {
    AddBaseClass("TrainSystem");
}

class TrainServerTest : public korvanti_test::CoreFixture {
protected:
    // The order matters: the class objects have to be registered before CreateNode can build the
    // training server by name. The simulation server and its control node are in place before that
    // too.
    void SetUp() override {
        CoreFixture::SetUp();
        CountingSystem::mInitResult = true;
        mSimulation.reset(new oxygen::SimulationServer());
        mCore->Install(mSimulation, SERVER_PATH + "simulation");
        mControl.reset(new oxygen::SimControlNode());
        mSimulation->AddChildReference(mControl);
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(TrainSystem)()),
                                   "/");
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(CountingSystem)()),
                                   "/");
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(TrainServer)()),
                                   TEAM_PREFIX + "/");
        mServer = boost::dynamic_pointer_cast<TrainServer>(
            mCore->CreateNode(TEAM_PREFIX + "/TrainServer", SERVER_PATH + "trainserver"));
        ASSERT_TRUE(mServer);
    }

    // Keeps the success of the invocation apart from the function's own return value, which
    // arrives in out.
    bool Call(const std::string& function, const zeitgeist::ParameterList& args,
              zeitgeist::GCValue& out) {
        return mServer->GetClass()->Invoke(mServer.get(), function, args, out);
    }

    bool CallResult(const std::string& function, const zeitgeist::ParameterList& args) {
        return korvanti_test::CallBool(*mServer, function, args);
    }

    // Needs a CountingSystem to be loaded. It asks the server on each call, so after a second Init
    // it refers to the newer system; keep a pointer to the older one beforehand if it is still
    // needed.
    CountingSystem& System() {
        auto system = boost::dynamic_pointer_cast<CountingSystem>(mServer->GetTrainSystem());
        EXPECT_TRUE(system);
        return *system;
    }

    boost::shared_ptr<oxygen::SimulationServer> mSimulation;
    boost::shared_ptr<oxygen::SimControlNode> mControl;
    boost::shared_ptr<TrainServer> mServer;
};

TEST_F(TrainServerTest, LinkingSetsTheOwnRobotAsActive) {
    EXPECT_EQ(mServer->GetActiveId(), "1");
    // An empty id does not clear the active robot: it is still 1 afterwards.
    mServer->SetActiveId("");
    EXPECT_EQ(mServer->GetActiveId(), "1");
    mServer->SetActiveId("2");
    EXPECT_EQ(mServer->GetActiveId(), "2");
}

TEST_F(TrainServerTest, UpdatesUpTo1200SecondsAndResetsTheClocksAfter) {
    ASSERT_TRUE(mServer->Init("CountingSystem"));
    EXPECT_EQ(System().mInits, 1);
    EXPECT_TRUE(mCore->Get(SERVER_PATH + "trainserver/CountingSystem"));

    mSimulation->SetTime(1200.0f);
    // The control clock is already past the limit while the simulation clock sits exactly on it.
    // The update still happens, so the simulation clock decides and 1200 itself counts as inside
    // the episode.
    mControl->SetTime(1200.02f);
    mServer->Update();
    EXPECT_EQ(System().mUpdates, 1);
    EXPECT_EQ(System().mResets, 0);

    mSimulation->SetTime(1200.02f);
    mServer->Update();
    EXPECT_EQ(System().mUpdates, 1);
    EXPECT_EQ(System().mResets, 1);
    EXPECT_EQ(mSimulation->GetTime(), 0.0f);
    EXPECT_EQ(mControl->GetTime(), 0.0f);
}

TEST_F(TrainServerTest, EmptyNameDropsTheTrainingSystem) {
    ASSERT_TRUE(mServer->Init("CountingSystem"));
    EXPECT_TRUE(mServer->Init(""));
    // The name is empty, so the log line ends with the space that follows Init.
    EXPECT_TRUE(mNormal->Contains("(TrainServer) Init \n"));
    EXPECT_FALSE(mServer->GetTrainSystem());
    // Past the 1200 second limit, yet the clock stays at 1300: without a training system Update
    // does not reset the time.
    mSimulation->SetTime(1300.0f);
    mServer->Update();
    EXPECT_EQ(mSimulation->GetTime(), 1300.0f);
}

TEST_F(TrainServerTest, UnknownClassLeavesNoTrainingSystemAndTheScriptCallFails) {
    ExpectErrorLine("NoSuchSystem");
    zeitgeist::ParameterList args;
    args.AddValue(std::string("NoSuchSystem"));
    EXPECT_FALSE(CallResult("init", args));
    EXPECT_FALSE(mServer->GetTrainSystem());
    EXPECT_TRUE(mErrors->Contains("(TrainServer) ERROR: unable to create NoSuchSystem"));
}

TEST_F(TrainServerTest, AFailedInitLeavesNoTrainingSystemToStep) {
    ExpectErrorLine("(TrainServer) ERROR: unable to initialize CountingSystem");
    CountingSystem::mInitResult = false;
    zeitgeist::ParameterList args;
    args.AddValue(std::string("CountingSystem"));
    EXPECT_FALSE(CallResult("init", args));
    EXPECT_FALSE(mServer->GetTrainSystem());
    auto node = boost::dynamic_pointer_cast<CountingSystem>(
        mCore->Get(SERVER_PATH + "trainserver/CountingSystem"));
    ASSERT_TRUE(node);  // the tree keeps the node
    mSimulation->SetTime(1300.0f);
    mServer->Update();
    // Neither counter can go below zero, so a sum of 0 shows that both are 0.
    EXPECT_EQ(node->mUpdates + node->mResets, 0);
}

TEST_F(TrainServerTest, OnlyTheLastInitialisedSystemIsStepped) {
    ASSERT_TRUE(mServer->Init("CountingSystem"));
    auto first = boost::dynamic_pointer_cast<CountingSystem>(mServer->GetTrainSystem());
    // Registering the same class under a second path gives the second system its own node name, so
    // both nodes can exist in the tree while only the newer one is stepped.
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(CountingSystem)()),
                               "/other/");
    ASSERT_TRUE(mServer->Init("other/CountingSystem"));
    mServer->Update();
    EXPECT_EQ(first->mUpdates, 0);
    EXPECT_EQ(System().mUpdates, 1);
    EXPECT_TRUE(mCore->Get(SERVER_PATH + "trainserver/CountingSystem"));
    EXPECT_TRUE(mCore->Get(SERVER_PATH + "trainserver/other/CountingSystem"));
}

TEST_F(TrainServerTest, ATrainingSystemFindsTheTrainingServer) {
    ASSERT_TRUE(mServer->Init("CountingSystem"));
    EXPECT_EQ(System().Server(), mServer);

    ExpectErrorLine("(TrainSystem) ERROR: TrainServer get failed");
    // Takes the server out of the tree before the stray system is linked, so its lookup fails. The
    // object itself lives on through the fixture's pointer.
    mServer->Unlink();
    auto stray = boost::make_shared<CountingSystem>();
    mCore->Install(stray, "/usr/stray");
    EXPECT_FALSE(stray->Server());
    EXPECT_TRUE(stray->GetParent());  // it stays linked
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mErrors->Contains("(TrainSystem) ERROR: TrainServer get failed\n"));
}

TEST_F(TrainServerTest, ScriptFunctionsCheckTheirArguments) {
    zeitgeist::GCValue out;
    zeitgeist::ParameterList none;
    EXPECT_FALSE(CallResult("init", none));
    zeitgeist::ParameterList system;
    system.AddValue(std::string("CountingSystem"));
    EXPECT_TRUE(CallResult("init", system));

    zeitgeist::ParameterList id;
    id.AddValue(std::string("3"));
    ASSERT_TRUE(Call("setActiveId", id, out));
    // The id list is passed again here; the surplus argument does not make the getter fail.
    ASSERT_TRUE(Call("getActiveId", id, out));
    std::string active;
    EXPECT_TRUE(out.GetString(active));
    EXPECT_EQ(active, "3");
}

// Steps the training server at its act event, as the program's control node does in debug mode.
class SteppingControl : public oxygen::SimControlNode {
public:
    // Holds a plain reference, so the training server must outlive this node.
    explicit SteppingControl(TrainServer& server) : mServer(server) {}
    void ActAgent() override {
        ++mActs;
        mServer.Update();
    }
    TrainServer& mServer;
    int mActs = 0;
};

TEST_F(TrainServerTest, TheEpisodeClockRestartsTheRunLoopAfter1200Seconds) {
    ASSERT_TRUE(mServer->Init("CountingSystem"));
    // The fixture's control node is replaced so that the acts come from the stepping one.
    mControl->Unlink();
    auto control = boost::make_shared<SteppingControl>(*mServer);
    mSimulation->AddChildReference(control);
    mSimulation->Cycle();  // the first cycle only starts the clock
    mSimulation->SetTime(1199.97f);
    control->SetTime(1199.97f);

    std::vector<float> times;
    for (int cycle = 0; cycle < 5; ++cycle) {
        mSimulation->Cycle();
        times.push_back(mSimulation->GetTime());
    }
    // Acts at 1199.97 and 1199.99 update; 1200.01 resets the clocks; the run goes on from 0.
    EXPECT_EQ(System().mResets, 1);
    EXPECT_EQ(System().mUpdates, 1 + 2 + 2);
    // One act in the starting cycle and one in each of the five that follow. Each act either
    // updates or resets: 5 updates and 1 reset make 6.
    EXPECT_EQ(control->mActs, 6);
    // The third cycle resets to 0 and then steps the clock to 0.02; the fourth and fifth bring it
    // to 0.04 and 0.06.
    EXPECT_NEAR(times.back(), 0.06f, 1e-4);
}

TEST_F(TrainServerTest, TrainSystemIsAbstract) {
    // SetUp has registered this class, so the failure comes from the class itself and not from an
    // unknown name.
    EXPECT_FALSE(mCore->New("TrainSystem"));
}

}  // namespace
