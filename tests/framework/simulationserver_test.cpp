/*
 * Runs a SimulationServer with Recorder nodes below it and compares the exact sequence of events
 * they saw. The fixture registers the classes and creates the server. A test then adds recorders
 * by name, drives the server with Cycle or Run, and reads back strings that hold cycle, event and
 * time. Recorders also act on the run, by asking the server to quit or by throwing, which is how
 * the end of a run and a broken-off cycle are tested.
 */
#include "oxygen/simulationserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "oxygen/gamecontrolserver.h"
#include "oxygen/oxygen.h"
#include "oxygen/simcontrolnode.h"
#include "support/logcapture.h"
#include "zeitgeist/scriptserver.h"

using namespace oxygen;
using korvanti_test::CoreFixture;

namespace {

// Records every event as "<cycle>:<event>@<simulation time>"; can stop the run or fail its act.
class Recorder : public SimControlNode {
public:
    void InitSimulation() override { Record("init"); }
    void DoneSimulation() override { Record("done"); }
    void StartCycle() override { Record("start"); }
    void SenseAgent() override { Record("sense"); }
    void ActAgent() override {
        // Recorded before the throw and the quit, so the act that causes either still appears in
        // the list.
        Record("act");
        if (failAct) throw std::runtime_error("act failed");
        // Compares with the running total of acts, which is not reset between runs. The default of
        // -1 is never met, because the count starts at 0 and rises.
        if (++acts == quitAfterActs) GetSimulationServer()->Quit();
    }
    void EndCycle() override { Record("end"); }

    // Works only while the node hangs below a simulation server, whose clock and cycle count it
    // reads. GetCycle is still 0 during the first cycle, so adding one numbers cycles from 1. A
    // done event after three finished cycles therefore reads "4:done".
    void Record(const std::string& event) {
        boost::shared_ptr<SimulationServer> sim = GetSimulationServer();
        char time[32];
        std::snprintf(time, sizeof(time), "%.2f", sim->GetTime());
        events.push_back(std::to_string(sim->GetCycle() + 1) + ":" + event + "@" + time);
    }

    std::vector<std::string> events;
    int acts = 0;
    int quitAfterActs = -1;
    bool failAct = false;
};

DECLARE_CLASS(Recorder)

void CLASS(Recorder)::DefineClass() {
    AddBaseClass("oxygen/SimControlNode");
}

class SimulationServerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Needed for what its constructor does: it registers the oxygen classes that CreateNode
        // looks up. They stay registered when this object goes at the end of SetUp, and later
        // tests create further oxygen nodes.
        Oxygen classes(mCore);
        // The prefix becomes part of the class name, so scripts and RegisterControlNode ask for
        // "test/Recorder".
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Recorder)),
                                   "test/");
        mSim = boost::dynamic_pointer_cast<SimulationServer>(
            mCore->CreateNode("oxygen/SimulationServer", "/sys/server/simulation"));
        ASSERT_TRUE(mSim);
    }

    // Goes through the server's own registration, so the node is found by name and linked as it
    // would be in a real run. Gives null if that fails.
    boost::shared_ptr<Recorder> AddRecorder(const std::string& name) {
        EXPECT_TRUE(mSim->RegisterControlNode("test/Recorder", name));
        return boost::dynamic_pointer_cast<Recorder>(mSim->GetControlNode(name));
    }

    boost::shared_ptr<SimulationServer> mSim;
};

// Four cycles move the clock three times, hence 0.06 at the end. Cycle 2 brings only the end event
// that cycle 1 still owed; from cycle 3 on, one cycle holds the full sequence.
TEST_F(SimulationServerTest, FirstCycleActsSecondOnlyEndsThenEveryEventEveryCycle) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    ASSERT_TRUE(rec);
    for (int i = 0; i < 4; ++i) mSim->Cycle();

    const std::vector<std::string> expected = {
        "1:start@0.00", "1:sense@0.00", "1:act@0.00",  // the clock does not move in cycle 1
        "2:end@0.02",                                  // the node is 0.02 s ahead until then
        "3:start@0.02", "3:sense@0.02", "3:act@0.02", "3:end@0.04",
        "4:start@0.04", "4:sense@0.04", "4:act@0.04", "4:end@0.06"};
    EXPECT_EQ(rec->events, expected);
    EXPECT_FLOAT_EQ(mSim->GetTime(), 0.06f);
    EXPECT_FLOAT_EQ(rec->GetTime(), 0.06f);
}

TEST_F(SimulationServerTest, TimeStaysOnTheCycleGridOverLongRuns) {
    // Summed in float, 5001 cycles end 4.8 ms early: "99.99" where 100.00 is due. Every cycle
    // must read as the float of its multiple of 0.02 s.
    int offGrid = 0;
    for (int i = 0; i < 5001; ++i) {
        mSim->Cycle();
        const float t = mSim->GetTime();
        // Works out the nearest multiple of 0.02 in double and only then rounds to float. The
        // comparison is exact on purpose, as a tolerance would hide slow drift.
        offGrid += t != static_cast<float>(std::round(t * 50.0) / 50.0);
    }
    EXPECT_EQ(offGrid, 0);
    // The first of the 5001 cycles leaves the clock at 0, so 5000 steps of 0.02 s give 100.
    EXPECT_EQ(mSim->GetTime(), 100.0f);
    // Starts again from a set time, where floats lie further apart and summing would lose more.
    // The first-cycle exception is past, so all 5000 cycles count: 1000 + 100.
    mSim->SetTime(1000.0f);
    for (int i = 0; i < 5000; ++i) mSim->Cycle();
    EXPECT_EQ(mSim->GetTime(), 1100.0f);
}

// With a step of 0.04 the node stays ahead of the clock through cycle 2, which records nothing.
// The clock reaches 0.04 in cycle 3 and the end event follows. The next start waits for cycle 4,
// and its end comes in cycle 5 at 0.08.
TEST_F(SimulationServerTest, ANodeWithALongerStepIsCalledLessOften) {
    boost::shared_ptr<Recorder> rec = AddRecorder("slow");
    rec->SetStep(0.04f);
    for (int i = 0; i < 5; ++i) mSim->Cycle();

    const std::vector<std::string> expected = {"1:start@0.00", "1:sense@0.00", "1:act@0.00",
                                               "3:end@0.04",   "4:start@0.04", "4:sense@0.04",
                                               "4:act@0.04",   "5:end@0.08"};
    EXPECT_EQ(rec->events, expected);
}

// Both resets are needed to bring the server and its nodes back to 0 together. The cycle count
// goes on, so the next cycle is the fourth and not a first one: its clock moves at once, and the
// end event comes in the same cycle.
TEST_F(SimulationServerTest, ResettingTheTimesRestartsTheEventsInTheSameCycle) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    for (int i = 0; i < 3; ++i) mSim->Cycle();
    mSim->ResetTime();
    mSim->ResetControlNodeTimes();
    EXPECT_EQ(rec->GetTime(), 0.0f);
    rec->events.clear();
    mSim->Cycle();

    const std::vector<std::string> expected = {"4:start@0.00", "4:sense@0.00", "4:act@0.00",
                                               "4:end@0.02"};
    EXPECT_EQ(rec->events, expected);
}

TEST_F(SimulationServerTest, RunRaisesInitCyclesUntilQuitAndDone) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    rec->quitAfterActs = 2;
    mSim->Run(0, nullptr);

    // The quit in the act of cycle 3 lets that cycle finish with its end event.
    const std::vector<std::string> expected = {
        "1:init@0.00",  "1:start@0.00", "1:sense@0.00", "1:act@0.00", "2:end@0.02",
        "3:start@0.02", "3:sense@0.02", "3:act@0.02",   "3:end@0.04", "4:done@0.04"};
    EXPECT_EQ(rec->events, expected);
    // The run uses up the quit request, so the server can be run again.
    EXPECT_FALSE(mSim->WantsToQuit());
}

TEST_F(SimulationServerTest, EveryControlNodeGetsTheEvents) {
    boost::shared_ptr<Recorder> a = AddRecorder("a");
    boost::shared_ptr<Recorder> b = AddRecorder("b");
    b->quitAfterActs = 1;
    mSim->Run(0, nullptr);
    EXPECT_EQ(a->events, b->events);
    // Init, start, sense, act and done. The quit falls in cycle 1, which has no end event, and
    // both nodes get the same five whichever of them acts first.
    EXPECT_EQ(a->events.size(), 5u);
}

// Run must not clear a request made before it. No cycle runs, but init and done still come as a
// pair.
TEST_F(SimulationServerTest, QuitBeforeTheRunGivesInitAndDoneOnly) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    mSim->Quit();
    EXPECT_TRUE(mSim->WantsToQuit());
    mSim->Run(0, nullptr);
    const std::vector<std::string> expected = {"1:init@0.00", "1:done@0.00"};
    EXPECT_EQ(rec->events, expected);
}

TEST_F(SimulationServerTest, TheSignalFlagStopsTheLoopAndIsConsumed) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    SimulationServer::QuitFromSignal();
    mSim->Run(0, nullptr);
    // Done in cycle 1 at time 0 shows that no cycle was run.
    EXPECT_EQ(rec->events.back(), "1:done@0.00");
    EXPECT_TRUE(mNormal->Contains("(SimulationServer) interrupted"));

    // The flag is consumed: the next run goes on until told to quit.
    rec->events.clear();
    rec->quitAfterActs = rec->acts + 2;
    mSim->Run(0, nullptr);
    EXPECT_EQ(rec->acts, 2);
}

// Only a weak pointer is kept here, so the tree is the node's sole owner once the cycle is over.
// If the server held on to the nodes it had just driven, the node would survive its Unlink.
TEST_F(SimulationServerTest, ACycleKeepsNoControlNodeAlive) {
    boost::weak_ptr<Recorder> weak = AddRecorder("rec");
    mSim->Cycle();
    mSim->GetControlNode("rec")->Unlink();
    EXPECT_TRUE(weak.expired());
}

// The exception leaves Cycle before it lets go of the nodes it was driving. That reference keeps
// the recorder alive after the test's own pointer and the tree have dropped it, and unlinking the
// server must release it.
TEST_F(SimulationServerTest, UnlinkingTheServerLetsGoOfTheNodesOfACycleCutShort) {
    boost::shared_ptr<Recorder> rec = AddRecorder("rec");
    rec->failAct = true;
    const boost::weak_ptr<Recorder> weak = rec;
    EXPECT_THROW(mSim->Cycle(), std::runtime_error);
    rec->Unlink();
    rec.reset();
    EXPECT_FALSE(weak.expired());  // the cycle that was cut short still holds it
    mSim->Unlink();
    EXPECT_TRUE(weak.expired());
}

// An unknown class gives two error lines, one for the class and one for the refusal.
// GameControlServer exists but is not a control node, so it gives the refusal alone and must leave
// no node behind under the name.
TEST_F(SimulationServerTest, RegisteringAControlNodeLinksItAndLogsTheResult) {
    ExpectErrorLine("unknown class 'NoSuchControl'");
    ExpectErrorLine("cannot register control node 'x' of class 'NoSuchControl'");
    ExpectErrorLine("cannot register control node 'y' of class 'oxygen/GameControlServer'");

    EXPECT_TRUE(mSim->RegisterControlNode("test/Recorder", "rec1"));
    boost::shared_ptr<zeitgeist::Leaf> node = mCore->Get("/sys/server/simulation/rec1");
    ASSERT_TRUE(node);
    EXPECT_EQ(boost::dynamic_pointer_cast<SimControlNode>(node)->GetSimulationServer(), mSim);
    EXPECT_TRUE(mNormal->Contains("control node 'rec1' of class 'test/Recorder' registered"));

    EXPECT_FALSE(mSim->RegisterControlNode("NoSuchControl", "x"));
    EXPECT_FALSE(mSim->RegisterControlNode("oxygen/GameControlServer", "y"));
    EXPECT_FALSE(mCore->Get("/sys/server/simulation/y"));
}

TEST_F(SimulationServerTest, AControlNodeNameThatLeadsElsewhereIsRefused) {
    // The run loop drives its direct children: a name that a path reads as another place would
    // make a node that never runs.
    for (const std::string name : {"a/b", ".", ".."}) {
        ExpectErrorLine("cannot register control node '" + name + "' of class 'test/Recorder'");
        EXPECT_FALSE(mSim->RegisterControlNode("test/Recorder", name)) << name;
    }
    // Refusal must come before anything is created: "a/b" may not even leave a node "a" behind.
    EXPECT_EQ(mSim->GetNumberOfChildren(), 0u);
    EXPECT_FALSE(mCore->Get("/sys/server/simulation/a"));
}

TEST_F(SimulationServerTest, ScriptsRegisterControlNodes) {
    ASSERT_TRUE(mCore->GetScriptServer()->Eval(
        "get('/sys/server/simulation').initControlNode('test/Recorder', 'scripted')"));
    EXPECT_TRUE(boost::dynamic_pointer_cast<Recorder>(mSim->GetControlNode("scripted")));
}

// The first lookup finds nothing, and that result must not stick: the server is found once it
// exists.
TEST_F(SimulationServerTest, FindsTheGameControlServerByItsPath) {
    EXPECT_FALSE(mSim->GetGameControlServer());
    boost::shared_ptr<zeitgeist::Leaf> gcs =
        mCore->CreateNode("oxygen/GameControlServer", "/sys/server/gamecontrol");
    EXPECT_EQ(mSim->GetGameControlServer(), gcs);
}

}  // namespace
