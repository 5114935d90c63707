/*
 * Starts a Spark application with the project's own scripts and checks what Init leaves behind.
 * App records the state of the framework at the moment InitApp is called, which shows whether the
 * script ran first. Constructing App gives a core but no simulation server. Classes that the
 * script should find must be registered between construction and Init. Further tests cover the
 * monitor server, a script that makes no simulation server, and the SIGINT handler's lifetime.
 */
#include "spark/spark.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitorserver.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"
#include "oxygen/sceneimporter.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "support/logcapture.h"
#include "support/nullparser.h"
#include "tempdir.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

using korvanti_test::LogCapture;
using korvanti_test::TempDir;

namespace {

// The script only needs a class it can make a node of; this one imports nothing and says so.
class NullImporter : public oxygen::SceneImporter {
public:
    bool ImportScene(const std::string&, boost::shared_ptr<oxygen::BaseNode>,
                     boost::shared_ptr<zeitgeist::ParameterList>) override {
        return false;
    }
    bool ParseScene(const char*, int, boost::shared_ptr<oxygen::BaseNode>,
                    boost::shared_ptr<zeitgeist::ParameterList>) override {
        return false;
    }
};

DECLARE_CLASS(NullImporter)

void CLASS(NullImporter)::DefineClass() {
    AddBaseClass("oxygen/SceneImporter");
}

// Records what the framework had set up when InitApp ran.
class App : public spark::Spark {
public:
    // Removes the log streams at construction, so a LogCapture has to be attached after the App is
    // made.
    explicit App(const std::string& prefix, bool result = true) : Spark(prefix), mResult(result) {
        GetCore()->GetLogServer()->RemoveAllStreams();  // tests attach their own
    }

    // Notes what exists at this moment rather than after Init, when it would be too late to tell
    // the order. The result is the test's choice, so that Init can be seen to pass it on.
    bool InitApp(int argc, char** argv) override {
        ++initApps;
        sawSimulation = GetSimulationServer() != nullptr;
        boost::shared_ptr<oxygen::GameControlServer> gcs =
            boost::dynamic_pointer_cast<oxygen::GameControlServer>(
                GetCore()->Get("/sys/server/gamecontrol"));
        // Stays false when there is no game control server, so a true value proves both the server
        // and its parser.
        sawParser = gcs && gcs->GetParser();
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        return mResult;
    }

    // A count, so that "never called" and "called twice" can both be told from the one call
    // expected.
    int initApps = 0;
    bool sawSimulation = false;
    bool sawParser = false;
    std::vector<std::string> args;

private:
    bool mResult;
};

// Registers stand-ins under the names of the application's classes that spark.rb asks for.
void RegisterAppClasses(const boost::shared_ptr<zeitgeist::Core>& core) {
    korvanti_test::RegisterNullParserAsSexpParser(*core);
    boost::shared_ptr<zeitgeist::Class> importer(new CLASS(NullImporter));
    // The class object would otherwise go by its own name. It has to answer to the name that
    // spark.rb asks for, and without a prefix.
    importer->SetName("RubySceneImporter");
    core->RegisterClassObject(importer, "/");
}

// The parameter is what InitApp returns, so the same checks run for an application that starts and
// for one that declines.
class SparkInitTest : public ::testing::TestWithParam<bool> {};

// No application classes are registered here, so two error lines are expected and the parser is
// missing, yet Init still reaches InitApp. The prefix "../../" is relative: the test depends on
// the directory it is started from.
TEST_P(SparkInitTest, RunsSparkRbThenInitAppAndReturnsItsResult) {
    App app("../../", GetParam());
    EXPECT_FALSE(app.GetSimulationServer());  // spark.rb makes it, Init finds it
    LogCapture errors(app.GetCore()->GetLogServer(), zeitgeist::LogServer::eError);

    // Writable arrays, because argv holds non-const pointers and string literals cannot stand
    // behind them.
    char arg0[] = "korvanti";
    char arg1[] = "--host";
    char* argv[] = {arg0, arg1};
    EXPECT_EQ(app.Init(2, argv), GetParam());

    EXPECT_EQ(app.initApps, 1);
    EXPECT_TRUE(app.sawSimulation);
    EXPECT_EQ(app.args, (std::vector<std::string>{"korvanti", "--host"}));
    EXPECT_TRUE(app.GetLog());
    EXPECT_TRUE(app.GetScriptServer());
    EXPECT_TRUE(app.GetSceneServer());
    EXPECT_EQ(app.GetSimulationServer(), app.GetCore()->Get("/sys/server/simulation"));
    EXPECT_EQ(app.GetSimulationServer()->GetGameControlServer(),
              app.GetCore()->Get("/sys/server/gamecontrol"));
    // Without the application's parser and importer classes spark.rb reports them and goes on.
    app.GetLog()->Flush();
    EXPECT_TRUE(errors.Contains("unknown class 'SexpParser'"));
    EXPECT_TRUE(errors.Contains("unknown class 'RubySceneImporter'"));
    EXPECT_FALSE(app.sawParser);
}

INSTANTIATE_TEST_SUITE_P(Results, SparkInitTest, ::testing::Bool());

TEST(SparkTest, TheApplicationsClassesServeSparkRb) {
    App app("../../");
    EXPECT_TRUE(app.GetCore()->GetClass("oxygen/SimulationServer"));
    EXPECT_FALSE(app.GetCore()->Get("/sys/server/simulation"));  // only spark.rb makes it

    // Must come before Init, which runs the script that looks these classes up.
    RegisterAppClasses(app.GetCore());
    LogCapture errors(app.GetCore()->GetLogServer(), zeitgeist::LogServer::eError);
    ASSERT_TRUE(app.Init(0, nullptr));
    EXPECT_TRUE(app.sawParser);
    EXPECT_TRUE(app.GetCore()->Get("/sys/server/scene/RubySceneImporter"));
    // The active scene with its physics.
    boost::shared_ptr<oxygen::Scene> scene = app.GetSceneServer()->GetActiveScene();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetFullPath(), "/usr/scene/");
    // Checked with ASSERT because both pointers are followed right below.
    ASSERT_TRUE(scene->GetWorld() && scene->GetSpace());
    EXPECT_EQ(scene->GetWorld()->GetGravity(), salt::Vector3f(0.0f, 0.0f, -9.81f));
    EXPECT_TRUE(scene->GetSpace()->GetODESpace());
    app.GetLog()->Flush();
    // The log is flushed first so that late lines are counted. With both classes present the
    // script may not report any error, unlike in the test above.
    EXPECT_EQ(errors.Text(), "");
}

TEST(SparkTest, TheMonitorServerListensOnlyWhenAScriptStartsIt) {
    App app("../../");
    RegisterAppClasses(app.GetCore());
    ASSERT_TRUE(app.Init(0, nullptr));
    boost::shared_ptr<oxygen::MonitorServer> monitor =
        boost::dynamic_pointer_cast<oxygen::MonitorServer>(
            app.GetCore()->Get("/sys/server/monitor"));
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->IsListening());

    // Port 0 lets the system pick a free port, so the test cannot clash with a running server. It
    // must be set before the script function starts listening, and GetPort then reports the port
    // really used.
    app.GetScriptServer()->SetVariable("Monitor.Port", 0);
    ASSERT_TRUE(app.GetScriptServer()->Eval("sparkStartMonitor"));
    EXPECT_TRUE(monitor->IsListening());
    EXPECT_NE(monitor->GetPort(), 0);
}

TEST(SparkTest, InitFailsWithoutTheSimulationServer) {
    // Declared before App, so the directory outlives the application that reads its scripts from
    // there.
    TempDir dir;
    dir.Write("zeitgeist.rb", "");
    // Creates a scene server but no simulation server, which is the one thing Init complains of.
    // InitApp must then not be called at all.
    dir.Write("spark.rb", "new('oxygen/SceneServer', '/sys/server/scene')\n");
    App app(dir.Path());
    LogCapture errors(app.GetCore()->GetLogServer(), zeitgeist::LogServer::eError);

    EXPECT_FALSE(app.Init(0, nullptr));
    EXPECT_EQ(app.initApps, 0);
    app.GetLog()->Flush();
    EXPECT_TRUE(errors.Contains("(Spark) ERROR: simulation server not found"));
}

TEST(SparkTest, SigIntStopsTheRunLoopWhileTheApplicationLives) {
    struct sigaction before {};
    // A null new action only reads the current one, so taking this snapshot changes nothing.
    sigaction(SIGINT, nullptr, &before);
    {
        // The inner scope ends the application before the second snapshot; its destruction is what
        // has to put the old handler back.
        App app("../../");
        RegisterAppClasses(app.GetCore());
        ASSERT_TRUE(app.Init(0, nullptr));
        boost::shared_ptr<oxygen::SimulationServer> sim = app.GetSimulationServer();
        // The handler has run by the time raise returns, so the request is visible on the next
        // line. Without a handler installed by Init, the default action would end the test
        // program.
        raise(SIGINT);
        EXPECT_TRUE(sim->WantsToQuit());
        // Returns without being told to quit by any node, because the signal's request is already
        // waiting. The run uses it up.
        sim->Run(0, nullptr);
        EXPECT_FALSE(sim->WantsToQuit());
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
