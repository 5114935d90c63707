// What korvanti.rb sets up for the local game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/plugin.h"
#include "spark/spark.h"
#include "oxygen/monitorserver.h"
#include "support/logcapture.h"
#include "zeitgeist/scriptserver.h"

namespace {

// Every soccer variable the local simulation reads.
const char* const kSoccerVariables[] = {
    "FieldLength",         "FieldWidth",       "FieldHeight",      "GoalWidth",
    "GoalDepth",           "GoalHeight",       "PenaltyLength",    "PenaltyWidth",
    "BorderSize",          "BallRadius",       "BallMass",         "AgentMass",
    "AgentRadius",         "AgentMaxSpeed",    "RuleHalfTime",     "RuleGoalPauseTime",
    "RuleKickInPauseTime", "RuleDropBallTime", "SingleHalfTime",   "FreeKickDistance",
    "FreeKickMoveDist",    "GoalKickDist",     "UseOffside",       "AutomaticKickOff",
    "WaitBeforeKickOff",   "BallRecorder",     "LeftGoalRecorder", "RightGoalRecorder"};

// One framework instance lives per test: Start builds it under the wanted environment word and
// runs the script, the tests read variables and nodes back, and TearDown takes it apart.
class StartupScriptTest : public ::testing::Test {
protected:
    /** Runs the framework's start-up and korvanti.rb with the environment's debug-mode word
        (the application's own nodes are left out: one process makes them once). */
    void Start(const char* debugMode) {
        // A null debugMode removes the variable, so a value inherited from the shell cannot choose
        // the mode; the last setenv argument, 1, overwrites such a value too.
        if (debugMode) {
            setenv("KORVANTI_DEBUG_MODE", debugMode, 1);
        } else {
            unsetenv("KORVANTI_DEBUG_MODE");
        }
        mApp.reset(new spark::Spark("../../"));
        mPlugin.reset(new plugin::Plugin(mApp->GetZeitgeist()));
        mApp->GetLog()->RemoveAllStreams();
        // Attached between the clearing of the streams and Init, so that errors from both the
        // framework's start-up and korvanti.rb are caught.
        mErrors.reset(new korvanti_test::LogCapture(mApp->GetLog(), zeitgeist::LogServer::eError));
        char name[] = "korvanti";
        // argv ends in a null pointer as it does in main, and name is an array because argv takes
        // writable char pointers.
        char* argv[] = {name, nullptr};
        ASSERT_TRUE(mApp->Init(1, argv));
        ASSERT_TRUE(mApp->GetScriptServer()->Run("korvanti.rb"));
        // The environment belongs to the whole process, so the word is removed before another test
        // starts.
        unsetenv("KORVANTI_DEBUG_MODE");
    }
    void TearDown() override {
        // Reverse order of creation: the capture and the plugin were made from objects of mApp,
        // which therefore goes last.
        mErrors.reset();
        mPlugin.reset();
        mApp.reset();
    }
    bool Has(const std::string& path) const { return mApp->GetCore()->Get(path) != nullptr; }

    std::unique_ptr<spark::Spark> mApp;
    std::unique_ptr<plugin::Plugin> mPlugin;
    std::unique_ptr<korvanti_test::LogCapture> mErrors;
};

TEST_F(StartupScriptTest, DebugModeBuildsTheLocalGameWithEverySoccerVariable) {
    Start("1");
    // Starts at the opposite of the expected value, so a call that leaves it untouched fails the
    // check.
    bool debugMode = false;
    ASSERT_TRUE(mApp->GetScriptServer()->GetVariable("Agent.DebugMode", debugMode));
    EXPECT_TRUE(debugMode);
    for (const char* name : kSoccerVariables) {
        // Existence is enough here; the name is printed to show which variable is missing.
        EXPECT_TRUE(mApp->GetScriptServer()->FindVariable(std::string("Soccer.") + name)) << name;
    }
    bool automatic = false;
    EXPECT_TRUE(mApp->GetScriptServer()->GetVariable("Soccer.AutomaticKickOff", automatic));
    EXPECT_TRUE(automatic);
    for (const char* path :
         {"/sys/server/gamecontrol/GameStateAspect", "/sys/server/gamecontrol/BallStateAspect",
          "/sys/server/gamecontrol/SoccerRuleAspect", "/sys/server/monitor/GameStateItem",
          "/usr/scene/Ball/physics", "/usr/scene/Ball/geometry/recorder",
          "/usr/scene/LeftGoalRecorder/box/recorder",
          "/usr/scene/RightGoalRecorder/box/recorder"}) {
        EXPECT_TRUE(Has(path)) << path;
    }
    // The monitor port may be taken by another run on this machine; anything else is a fault.
    for (const std::string& line : mErrors->Lines()) {
        EXPECT_NE(line.find("(MonitorServer)"), std::string::npos) << line;
    }
}

TEST_F(StartupScriptTest, NetworkModeLeavesTheRefereeingToTheLeaguesServer) {
    Start(nullptr);
    bool debugMode = true;
    ASSERT_TRUE(mApp->GetScriptServer()->GetVariable("Agent.DebugMode", debugMode));
    EXPECT_FALSE(debugMode);
    EXPECT_FALSE(Has("/sys/server/gamecontrol/SoccerRuleAspect"));
    EXPECT_FALSE(Has("/sys/server/gamecontrol/GameStateAspect"));
    EXPECT_FALSE(Has("/sys/server/monitor/GameStateItem"));
    EXPECT_FALSE(Has("/usr/scene/Ball"));
    boost::shared_ptr<oxygen::MonitorServer> monitor =
        boost::dynamic_pointer_cast<oxygen::MonitorServer>(
            mApp->GetCore()->Get("/sys/server/monitor"));
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->IsListening());
    // With no listening monitor there is no port that could be taken, so unlike in debug mode no
    // error line is tolerated.
    EXPECT_TRUE(mErrors->Lines().empty());
}

TEST_F(StartupScriptTest, OnlyTheWordOneSelectsDebugMode) {
    // A word that is set but differs from "1" tells a comparison with "1" apart from a mere test
    // for presence.
    Start("yes");
    bool debugMode = true;
    ASSERT_TRUE(mApp->GetScriptServer()->GetVariable("Agent.DebugMode", debugMode));
    EXPECT_FALSE(debugMode);
}

}  // namespace
