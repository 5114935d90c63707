#include "control/traincontrol.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>
#include <vector>

#include "agent/worldmodel.h"
#include "app/agentsetup.h"
#include "app/constants.h"
#include "app/sexpparser.h"
#include "oxygen/actionobject.h"
#include "oxygen/agentaspect.h"
#include "oxygen/effector.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/oxygen.h"
#include "oxygen/perceptor.h"
#include "oxygen/simulationserver.h"
#include "support/clocknodes.h"
#include "support/korvantiprocess.h"
#include "support/leagueserver.h"
#include "support/logcapture.h"
#include "support/signals.h"
#include "train/trainserver.h"
#include "train/trainsystem.h"
#include "zeitgeist/scriptserver.h"

using namespace std::chrono_literals;

namespace {

using korvanti_test::ClockPerceptor;
using korvanti_test::RecordingEffector;

// A training system that counts its steps.
class StepCounter : public TrainSystem {
public:
    bool Init() override { return true; }
    void Update() override { ++mUpdates; }
    void Reset() override {}
    int mUpdates = 0;
};
DECLARE_CLASS(StepCounter)
void CLASS(StepCounter)::DefineClass() {
    AddBaseClass("TrainSystem");
}

template <class C>
void RegisterAt(zeitgeist::Core& core, const std::string& dir) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), dir);
}

class TrainControlTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The world model reports the irregular first steps of a run as time jumps.
        ExpectErrorLine("(Time Jump)");
#ifdef KORVANTI_SECOND_BUILD
        // The first think measures the joint anchors of a local robot that these tests lack.
        ExpectErrorLine("has no hinge joint");
        ExpectErrorLine("(TrainServer)");
#endif
        oxygen::Oxygen classes(mCore);
        RegisterAt<CLASS(SexpParser)>(*mCore, "/");
        RegisterAt<CLASS(StepCounter)>(*mCore, "/");
        RegisterAgentClasses(*mCore);

        auto script = mCore->GetScriptServer();
        script->SetVariable("Agent.Challenge", 1);
        script->SetVariable("Soccer.FieldLength", 30.0f);
        script->SetVariable("Soccer.FieldWidth", 20.0f);

        mSim = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
            mCore->CreateNode("oxygen/SimulationServer", SERVER_PATH + "simulation"));
        mCore->CreateNode("oxygen/SceneServer", SERVER_PATH + "scene");
        mGameControl = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            mCore->CreateNode("oxygen/GameControlServer", SERVER_PATH + "gamecontrol"));
        ASSERT_TRUE(mSim && mGameControl);
        ASSERT_TRUE(mGameControl->InitParser("SexpParser"));

        // Control nodes are numbered process-wide; the agent directory follows the number.
        mControl = boost::make_shared<TrainControl>();
        mAgent = std::to_string(mControl->GetPlayerId());
        mAgentDir = SERVER_PATH + TEAM_PREFIX + mAgent + "/";
        CreateAgentNodes(*mCore, mAgent, "127.0.0.1", mServer.Port());
    }

    void Link() {
        mControl->SetClass(mCore->GetClass(TEAM_PREFIX + "/TrainControl"));
        mControl->SetName("traincontrol" + mAgent);
        mSim->AddChildReference(mControl);
    }

    void RemoveNode(const std::string& path) {
        auto node = mCore->Get(path);
        ASSERT_TRUE(node);
        node->Unlink();
    }

    float WorldModelTime() {
        auto wm = boost::dynamic_pointer_cast<WorldModel>(mCore->Get(mAgentDir + "worldmodel"));
        return wm ? wm->mSimTime : -1.0f;
    }

    korvanti_test::LeagueServer mServer;
    boost::shared_ptr<oxygen::SimulationServer> mSim;
    boost::shared_ptr<oxygen::GameControlServer> mGameControl;
    boost::shared_ptr<TrainControl> mControl;
    std::string mAgent;
    std::string mAgentDir;
};

TEST_F(TrainControlTest, DebugModeRealisesCommandsNextStartAndThinksOnThePreviousRendering) {
    ExpectErrorLine("scene");
    RemoveNode(mAgentDir + "network");
    Link();
    EXPECT_TRUE(mNormal->Contains("(TrainControl) Network not found.Entering Debug Mode\n"));

    auto trainServer =
        boost::dynamic_pointer_cast<TrainServer>(mCore->Get(SERVER_PATH + "trainserver"));
    ASSERT_TRUE(trainServer && trainServer->Init("StepCounter"));
    auto& counter = dynamic_cast<StepCounter&>(*trainServer->GetTrainSystem());

    mControl->InitSimulation();
    auto aspect = mGameControl->GetAgentAspect(mControl->GetPlayerId());
    ASSERT_TRUE(aspect);
    // The robot starts at (-5, 0), its forward axis (+y of its model) along the field's +x.
    const salt::Matrix& start = aspect->GetWorldTransform();
    EXPECT_NEAR(start.Pos().x(), -5.0f, 1e-6f);
    EXPECT_NEAR(start.Pos().y(), 0.0f, 1e-6f);
    EXPECT_NEAR(start.Rotate(salt::Vector3f(0, 1, 0)).x(), 1.0f, 1e-6f);
    aspect->AddChildReference(boost::make_shared<ClockPerceptor>(*mSim));
    auto init = boost::make_shared<RecordingEffector>(*mSim);
    init->SetName("init");
    aspect->AddChildReference(init);

    // Cycle 1: start, sense, act on an empty perception; the init message is decided.
    mSim->Cycle();
    EXPECT_TRUE(init->mCycles.empty());
    EXPECT_EQ(counter.mUpdates, 1);
    EXPECT_EQ(WorldModelTime(), 0.0f);

    // Cycle 2: the end event alone renders the perception at 0.02 s.
    mSim->Cycle();
    EXPECT_TRUE(init->mCycles.empty());
    EXPECT_EQ(counter.mUpdates, 1);

    // Cycle 3: the init message is realised, and the rendering of cycle 2 is thought upon.
    mSim->Cycle();
    EXPECT_EQ(init->mCycles, std::vector<int>{2});
    EXPECT_EQ(counter.mUpdates, 2);
    EXPECT_FLOAT_EQ(WorldModelTime(), 0.02f);
    EXPECT_FALSE(mSim->WantsToQuit());
}

// Another control node (an in-process bridge with a behaviour, say) may hold the node's
// number before the init event.
TEST_F(TrainControlTest, AnAgentOfItsNumberThatAnotherConnectedIsNeitherBuiltOnNorDriven) {
    ExpectErrorLine("(GameControlServer) ERROR: agent " + mAgent + " is already connected");
    ExpectErrorLine("(TrainControl) ERROR: cannot connect agent " + mAgent);
    RemoveNode(mAgentDir + "network");
    Link();
    const int id = mControl->GetPlayerId();
    ASSERT_TRUE(mGameControl->AgentConnect(id));
    auto other = mGameControl->GetAgentAspect(id);
    other->AddChildReference(boost::make_shared<ClockPerceptor>(*mSim));
    auto init = boost::make_shared<RecordingEffector>(*mSim);
    init->SetName("init");
    other->AddChildReference(init);

    mControl->InitSimulation();
    for (int cycle = 0; cycle < 4; ++cycle) mSim->Cycle();
    EXPECT_TRUE(init->mCycles.empty());
    EXPECT_EQ(WorldModelTime(), 0.0f);  // its clock never thought upon
    EXPECT_EQ(mGameControl->GetAgentAspect(id), other);
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mErrors->Contains("(TrainControl) ERROR: cannot connect agent " + mAgent + "\n"));
    // Said once at the init event, not again every cycle.
    EXPECT_FALSE(mErrors->Contains("agent not found"));
    // No robot import into it was tried (these tests have no robot file).
    EXPECT_FALSE(mErrors->Contains("(SceneServer) ERROR: cannot find scene"));
}

TEST_F(TrainControlTest, NetworkModeSendsSceneThenCommandsAndStopsWhenTheLinkBreaks) {
    ExpectErrorLine("scene");
    Link();
    EXPECT_FALSE(mNormal->Contains("Debug Mode"));

    testing::internal::CaptureStderr();
    mControl->InitSimulation();
    ASSERT_TRUE(mServer.Accept(2000ms));
    EXPECT_EQ(mServer.ReadFrame(2000ms).value_or(""), "(scene rsg/agent/nao/nao.rsg)");

    ASSERT_TRUE(mServer.SendFrame("(time (now 1.00))"));
    mSim->Cycle();
    EXPECT_EQ(mServer.ReadFrame(2000ms).value_or(""),
              std::string("(init (unum 0)(teamname Korvanti))") + (kSendSynMarker ? "(syn)" : ""));
    EXPECT_FALSE(mSim->WantsToQuit());

    // The link breaks: the cycle still acts on the previous perception, then the loop stops.
    mServer.CloseClient();
    mSim->Cycle();
    mSim->Cycle();
    EXPECT_TRUE(mSim->WantsToQuit());
    mControl->DoneSimulation();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(korvanti_test::CountOf(err, "(GetMessage) ERROR: "), 1) << err;
}

TEST_F(TrainControlTest, ScriptFunctionsGiveTheNodeTimeAndPlayerId) {
    ExpectErrorLine("scene");
    RemoveNode(mAgentDir + "network");
    Link();
    const auto cls = mControl->GetClass();
    zeitgeist::GCValue out;
    zeitgeist::ParameterList ignored;
    ignored.AddValue(7);

    ASSERT_TRUE(cls->Invoke(mControl.get(), "getPlayerId", ignored, out));
    int id = 0;
    EXPECT_TRUE(out.GetInt(id));
    EXPECT_EQ(id, std::stoi(mAgent));
    EXPECT_EQ(TrainControl().GetPlayerId(), id + 1);

    float time = -1.0f;
    ASSERT_TRUE(cls->Invoke(mControl.get(), "getTime", ignored, out));
    EXPECT_TRUE(out.GetFloat(time));
    EXPECT_EQ(time, 0.0f);
    mControl->InitSimulation();
    mSim->Cycle();
    mSim->Cycle();
    ASSERT_TRUE(cls->Invoke(mControl.get(), "getTime", ignored, out));
    EXPECT_TRUE(out.GetFloat(time));
    EXPECT_FLOAT_EQ(time, 0.02f);
}

struct ThinkingTimeCase {
    const char* name;
    // The value as the start-up script writes it (Ruby).
    const char* value;
    // The think time the node goes on with, ms.
    float taken;
    // The one error line of a refused value, empty when the value is taken.
    std::string line;
};

void PrintTo(const ThinkingTimeCase& c, std::ostream* os) {
    *os << c.name;
}

class TrainControlThinkingTimeTest : public TrainControlTest,
                                     public testing::WithParamInterface<ThinkingTimeCase> {};

// The think time before the one under test, ms: a refused value keeps it.
const float kOldThinkingTime = 5.0f;

// A think time the wait cannot use would keep the agent from ever sending again.
TEST_P(TrainControlThinkingTimeTest, IsTakenOnlyWhenTheWaitCanUseIt) {
    const ThinkingTimeCase& c = GetParam();
    if (!c.line.empty()) ExpectErrorLine(c.line);
    auto script = mCore->GetScriptServer();
    ASSERT_TRUE(script->Eval("setVar('Agent.ThinkingTime', 5)"));
    Link();
    ASSERT_EQ(mControl->GetThinkingTime(), kOldThinkingTime);
    mControl->Unlink();
    ASSERT_TRUE(script->Eval(std::string("setVar('Agent.ThinkingTime', ") + c.value + ")"));
    Link();
    EXPECT_EQ(mControl->GetThinkingTime(), c.taken);
    mCore->GetLogServer()->Flush();
    std::vector<std::string> lines;
    for (const std::string& line : mErrors->Lines()) {
        if (line.find("Agent.ThinkingTime") != std::string::npos) lines.push_back(line);
    }
    EXPECT_EQ(lines,
              c.line.empty() ? std::vector<std::string>() : std::vector<std::string>{c.line});
}

ThinkingTimeCase Taken(const char* name, const char* value, float ms) {
    return ThinkingTimeCase{name, value, ms, ""};
}

ThinkingTimeCase Refused(const char* name, const char* value, const char* shown) {
    return ThinkingTimeCase{name, value, kOldThinkingTime,
                            std::string("(TrainControl) ERROR: Agent.ThinkingTime ") + shown +
                                " is not between 0 and 1000 ms; keeping 5"};
}

INSTANTIATE_TEST_SUITE_P(
    Values, TrainControlThinkingTimeTest,
    testing::Values(Taken("Zero", "0.0", 0.0f), Taken("Cycle", "20.0", 20.0f),
                    Taken("Longest", "1000.0", 1000.0f), Taken("Integer", "20", 20.0f),
                    Taken("NumberText", "'20'", 20.0f), Taken("ZeroText", "'0'", 0.0f),
                    // A text reads by its leading number, as every script variable does.
                    Taken("TextWithALeadingNumber", "'12.5 ms'", 12.5f),
                    Refused("BeyondASecond", "1000.5", "1000.5"),
                    Refused("JustBeyondASecond", "1000.0001", "1000.0001"),
                    Refused("IntegerBeyondASecond", "1001", "1001"),
                    Refused("NearTheFloatRange", "3e38", "3e+38"),
                    Refused("Infinite", "Float::INFINITY", "inf"),
                    Refused("NotANumber", "Float::NAN", "nan"), Refused("Negative", "-1.0", "-1"),
                    Refused("NotANumberText", "'nan'", "'nan'"),
                    Refused("TextBeyondTheDoubleRange", "'1e400'", "'1e400'"),
                    Refused("TextBeyondASecond", "'1000.5'", "'1000.5'"),
                    Refused("Word", "'abc'", "'abc'"), Refused("EmptyText", "''", "''"),
                    Refused("True", "true", "true"), Refused("False", "false", "false")),
    [](const testing::TestParamInfo<ThinkingTimeCase>& info) { return info.param.name; });

TEST_F(TrainControlTest, CtrlCEndsTheThinkingTimeWait) {
    ExpectErrorLine("scene");
    mCore->GetScriptServer()->SetVariable("Agent.ThinkingTime", 1000.0f);
    Link();
    testing::internal::CaptureStderr();
    mControl->InitSimulation();
    ASSERT_TRUE(mServer.Accept(2000ms));
    EXPECT_EQ(mServer.ReadFrame(2000ms).value_or(""), "(scene rsg/agent/nao/nao.rsg)");
    ASSERT_TRUE(mServer.SendFrame("(time (now 1.00))"));

    korvanti_test::CtrlC ctrlC;
    const pthread_t waiter = pthread_self();
    std::thread presser([waiter] {
        std::this_thread::sleep_for(50ms);
        korvanti_test::CtrlC::Press(waiter);
    });
    const std::clock_t start = std::clock();
    mSim->Cycle();
    const double waitedMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    presser.join();
    // The command of the cycle still goes out, and the run ends.
    EXPECT_EQ(mServer.ReadFrame(2000ms).value_or(""),
              std::string("(init (unum 0)(teamname Korvanti))") + (kSendSynMarker ? "(syn)" : ""));
    EXPECT_TRUE(mSim->WantsToQuit());
    // Far short of the second of processor time the wait would otherwise take.
    EXPECT_LT(waitedMs, 500.0);
    mControl->DoneSimulation();
    testing::internal::GetCapturedStderr();
}

using TrainControlDeathTest = TrainControlTest;

TEST_F(TrainControlDeathTest, MissingRequiredPartnerStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RemoveNode(mAgentDir + "behavior");
    EXPECT_DEATH(Link(), "control/traincontrol.*mBehavior");
}

TEST_F(TrainControlDeathTest, MissingTrainServerStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RemoveNode(SERVER_PATH + "trainserver");
    EXPECT_DEATH(Link(), "control/traincontrol.*mTrainServer");
}

}  // namespace
