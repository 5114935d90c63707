#ifndef KORVANTI_TESTS_SUPPORT_DEBUGWALK_H
#define KORVANTI_TESTS_SUPPORT_DEBUGWALK_H

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/agentsetup.h"
#include "app/simspark.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "support/logcapture.h"
#include "support/odechecks.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace korvanti_test {

/**
 * The program's local game in debug mode with the walk challenge: the agent's own gait drives
 * the shipped robot while a test changes the scene once the robot is built, and ODE's messages
 * are counted (a solver that fails says so there before a body turns not finite). A run needs a
 * process of its own, as the program's control node is numbered per process: run it within
 * EXPECT_EXIT, where an ODE assertion ends only that process.
 */
class DebugWalk {
public:
    DebugWalk() : mErrors(StartLog(mApp), zeitgeist::LogServer::eError) {}

    /** Starts the game, runs change on the core once the robot is built and walks cycles of
        20 ms; false when the game did not start. */
    bool Run(const std::function<void(zeitgeist::Core&)>& change, int cycles) {
        char name[] = "korvanti";
        char* argv[] = {name, nullptr};
        if (!mApp.Init(1, argv)) return false;
        auto simulation = mApp.GetSimulationServer();
        if (!simulation) return false;
        simulation->SetSimStep(0.02f);
        mProbe = boost::make_shared<Probe>(change, cycles);
        mProbe->SetName("walkprobe");
        simulation->AddChildReference(mProbe);
        simulation->Run(1, argv);
        mApp.GetCore()->GetLogServer()->Flush();
        return true;
    }

    zeitgeist::Core& Core() { return *mApp.GetCore(); }

    /** The error lines written, but the agent's report of its first cycle, which follows no
        earlier one, as a time jump. */
    std::vector<std::string> Errors() const {
        std::vector<std::string> lines;
        for (const std::string& line : mErrors.Lines())
            if (line.rfind("(Time Jump) 0 ", 0) != 0) lines.push_back(line);
        return lines;
    }

    /** The robot walked every cycle asked for, ODE wrote no message and every body of the
        scene is where a finite number puts it. */
    void ExpectWalkedThrough() {
        ASSERT_TRUE(mProbe);
        EXPECT_EQ(mProbe->mCycles, mProbe->mLimit);
        EXPECT_EQ(mOdeMessages.Messages(), 0);
        ExpectFiniteBodies(Core());
    }

private:
    // The program's start-up in debug mode with the walk challenge and a monitor port of the
    // system's choice.
    class App : public SimSpark {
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

    // Changes the scene when the simulation starts and ends the run after its cycles.
    class Probe : public oxygen::SimControlNode {
    public:
        Probe(std::function<void(zeitgeist::Core&)> change, int cycles)
            : mChange(std::move(change)), mLimit(cycles) {}
        void InitSimulation() override { mChange(*GetCore()); }
        void EndCycle() override {
            if (++mCycles >= mLimit) GetSimulationServer()->Quit();
        }

        const std::function<void(zeitgeist::Core&)> mChange;
        const int mLimit;
        int mCycles = 0;
    };

    static boost::shared_ptr<zeitgeist::LogServer> StartLog(App& app) {
        app.GetCore()->GetLogServer()->RemoveAllStreams();
        return app.GetCore()->GetLogServer();
    }

    OdeMessageCount mOdeMessages;
    App mApp;
    LogCapture mErrors;
    boost::shared_ptr<Probe> mProbe;
};

/** Runs a walk's test body in a process of its own: the body's failures are printed and end
    it with 1, an ODE assertion aborts it; either fails the test. */
inline void ExpectCleanRunInItsOwnProcess(const std::function<void()>& body) {
    EXPECT_EXIT(
        {
            body();
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace korvanti_test

#endif
