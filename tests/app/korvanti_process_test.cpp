// Drives the real korvanti program against a league-server double on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

#include "support/korvantiprocess.h"
#include "support/leagueserver.h"
#include "support/serverframes.h"

using korvanti_test::CountOf;
using korvanti_test::Frame;
using korvanti_test::KorvantiProcess;
using korvanti_test::kUnresolvableHost;
using korvanti_test::LeagueServer;
using korvanti_test::ProcessResult;
using namespace std::chrono_literals;

namespace {

constexpr auto kStartTimeout = 20000ms;
constexpr auto kReplyTimeout = 10000ms;
constexpr auto kExitTimeout = 20000ms;

const std::string kSceneRequest = "(scene rsg/agent/nao/nao.rsg)";
const std::string kInitMessage = "(init (unum 0)(teamname Korvanti))";

#ifdef KORVANTI_SECOND_BUILD
const std::string kMarker = "";
#else
const std::string kMarker = "(syn)";
#endif

// The first perceptions of the recorded server session.
std::vector<std::string> Perceptions() {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    return std::vector<std::string>(frames.begin(),
                                    frames.begin() + std::min<size_t>(8, frames.size()));
}

class KorvantiProcessTest : public ::testing::Test {
protected:
    void StartAgent(float thinkingTimeMs = 0.0f, std::vector<std::string> args = {},
                    const std::string& scriptEnd = "") {
        ASSERT_EQ(perceptions.size(), 8u)
            << "no recorded session in " << korvanti_test::TestDataDir();
        agent = std::make_unique<KorvantiProcess>(
            KorvantiProcess::Script(server.Port(), thinkingTimeMs) + scriptEnd);
        agent->Start(args);
        ASSERT_TRUE(server.Accept(kStartTimeout)) << "the agent did not connect";
        const auto scene = server.ReadFrame(kReplyTimeout);
        ASSERT_TRUE(scene.has_value());
        EXPECT_EQ(*scene, kSceneRequest);
    }

    // Ends the run by closing the link and checks that the agent ends cleanly.
    ProcessResult CloseAndWait() {
        server.CloseClient();
        ProcessResult result = agent->Wait(kExitTimeout);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    LeagueServer server;
    std::unique_ptr<KorvantiProcess> agent;
    const std::vector<std::string> perceptions = Perceptions();
};

TEST_F(KorvantiProcessTest, SendsSceneThenInitMessageAndOneCommandPerPerception) {
    StartAgent();
    ASSERT_TRUE(server.SendFrame(perceptions[0]));
    const auto first = server.ReadFrame(kReplyTimeout);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, kInitMessage + kMarker);

    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(server.SendFrame(perceptions[i]));
        const auto command = server.ReadFrame(kReplyTimeout);
        ASSERT_TRUE(command.has_value()) << "no command for perception " << i;
        if (!kMarker.empty()) {
            EXPECT_EQ(command->substr(command->size() - kMarker.size()), kMarker);
        }
    }
    const ProcessResult result = CloseAndWait();
    EXPECT_EQ(CountOf(result.err,
                      "(GetMessage) ERROR:  read returned error 'connection closed by peer' \n"),
              1)
        << result.err;
}

TEST_F(KorvantiProcessTest, FramesSplitAcrossAndMergedWithinReadsAreEachAnswered) {
    StartAgent();
    const std::string split = Frame(perceptions[0]);
    for (std::size_t at = 0; at < split.size(); at += 7) {
        ASSERT_TRUE(server.SendRaw(split.substr(at, 7)));
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value());

    ASSERT_TRUE(
        server.SendRaw(Frame(perceptions[1]) + Frame(perceptions[2]) + Frame(perceptions[3])));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(server.ReadFrame(kReplyTimeout).has_value()) << "reply " << i;
    }
    const ProcessResult result = CloseAndWait();
    EXPECT_EQ(CountOf(result.err, "too long message"), 0);
}

TEST_F(KorvantiProcessTest, LongestTextIsAcceptedAndOneByteMoreEndsTheRun) {
    StartAgent();
    ASSERT_TRUE(server.SendFrame(perceptions[0]));
    ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value());

    std::string longest = perceptions[1];
    longest.resize(16379, ' ');
    ASSERT_TRUE(server.SendFrame(longest));
    ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value()) << "16379 bytes were not accepted";

    std::string tooLong = perceptions[2];
    tooLong.resize(16380, ' ');
    ASSERT_TRUE(server.SendFrame(tooLong));
    // The cycle is completed with the previous perception, then the run ends.
    EXPECT_TRUE(server.ReadFrame(kReplyTimeout).has_value());
    EXPECT_TRUE(server.WaitForClose(kExitTimeout));
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "too long message; aborting\n"), 1) << result.err;
}

TEST_F(KorvantiProcessTest, ServerClosingTheLinkEndsTheRunCleanly) {
    StartAgent();
    ASSERT_TRUE(server.SendFrame(perceptions[0]));
    ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value());
    const ProcessResult result = CloseAndWait();
    EXPECT_EQ(CountOf(result.err, "(GetMessage) ERROR: "), 1) << result.err;
    EXPECT_LE(CountOf(result.err, "(PutMessage) ERROR: "), 1) << result.err;
    EXPECT_EQ(CountOf(result.err, "Bad file descriptor"), 0) << result.err;
}

// The whole recorded session: the in-process robot is built from the scene file at the start and,
// in the second build, measured on the first think, with no error from either.
TEST_F(KorvantiProcessTest, TheRecordedSessionRunsWithoutAnErrorFromTheLocalRobot) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_FALSE(frames.empty());
    StartAgent();
    for (const std::string& frame : frames) {
        ASSERT_TRUE(server.SendFrame(frame));
        ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value());
    }
    const ProcessResult result = CloseAndWait();
    for (const char* piece : {"(TrainServer)", "(WorldModel) ERROR", "(RubySceneImporter) ERROR",
                              "(SceneServer) ERROR", "(TrainControl) ERROR"}) {
        EXPECT_EQ(CountOf(result.err, piece), 0) << piece << "\n" << result.err;
    }
}

// A sync-mode server that accepted the link may send nothing until its other agents come.
TEST_F(KorvantiProcessTest, CtrlCWhileWaitingForAFrameEndsTheRunCleanly) {
    StartAgent();
    std::this_thread::sleep_for(200ms);
    agent->Signal(SIGINT);
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "(GetMessage) ERROR: "), 0) << result.err;
}

TEST_F(KorvantiProcessTest, CtrlCStillEndsTheRunAfterAStartUpScriptTrappedIt) {
    StartAgent(0.0f, {}, "trap('INT') { }\n");
    std::this_thread::sleep_for(200ms);
    agent->Signal(SIGINT);
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(KorvantiProcessTest, CtrlCEndsAStartUpScriptThatLoops) {
    agent = std::make_unique<KorvantiProcess>(KorvantiProcess::Script(server.Port()) +
                                              "$stderr.puts('looping')\nloop { }\n");
    agent->Start({});
    // Ctrl-C once the loop runs, however slowly the program starts.
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (CountOf(agent->ErrorSoFar(), "looping") == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    agent->Signal(SIGINT);
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "Interrupt"), 1) << result.err;
}

// Here the Ctrl-C arrives when the start of the script interpreter unblocks the signals, where
// the interpreter puts its own handlers in place.
TEST_F(KorvantiProcessTest, CtrlCWhileTheInterpreterStartsEndsTheRun) {
    agent = std::make_unique<KorvantiProcess>(KorvantiProcess::Script(server.Port()));
    agent->Start({}, true);
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "(SimulationServer) interrupted, stopping"), 1) << result.err;
}

TEST_F(KorvantiProcessTest, CtrlCInsideAFrameFinishesItFirst) {
    StartAgent();
    const std::string frame = Frame(perceptions[0]);
    ASSERT_TRUE(server.SendRaw(frame.substr(0, 6)));
    std::this_thread::sleep_for(200ms);
    agent->Signal(SIGINT);
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(server.SendRaw(frame.substr(6)));
    const auto reply = server.ReadFrame(kReplyTimeout);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, kInitMessage + kMarker);
    const ProcessResult result = agent->Wait(kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(KorvantiProcessTest, ThinkingTimeSpacesTheCommands) {
    constexpr float kThinkMs = 40.0f;
    StartAgent(kThinkMs);
    std::chrono::steady_clock::time_point previous;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(server.SendFrame(perceptions[i]));
        ASSERT_TRUE(server.ReadFrame(kReplyTimeout).has_value());
        const auto now = std::chrono::steady_clock::now();
        if (i > 0) {
            // Process time runs no faster than the wall clock, save for the interpreter's
            // helper threads: a margin keeps them from making the test flaky.
            EXPECT_GE(now - previous,
                      std::chrono::milliseconds(static_cast<int>(kThinkMs * 0.75f)));
        }
        previous = now;
    }
    CloseAndWait();
}

TEST_F(KorvantiProcessTest, HostWordSelectsTheServerAndTheLastOneWins) {
    StartAgent(0.0f, {"--host", kUnresolvableHost, "--host", "127.0.0.1"});
    ASSERT_TRUE(server.SendFrame(perceptions[0]));
    const auto first = server.ReadFrame(kReplyTimeout);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, kInitMessage + kMarker);
    CloseAndWait();
}

TEST(KorvantiProcessNoServer, NoServerListeningEndsAfterOneCycle) {
    LeagueServer server;
    const int port = server.Port();
    server.StopListening();
    KorvantiProcess agent(KorvantiProcess::Script(port));
    const ProcessResult result = agent.Run({}, kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "connection failed with: 'Connection refused'\n"), 1)
        << result.err;
    EXPECT_EQ(
        CountOf(result.err, "(GetMessage) ERROR:  read returned error 'Bad file descriptor' \n"), 1)
        << result.err;
    // The scene request and the one command of the single cycle.
    EXPECT_EQ(
        CountOf(result.err, "(PutMessage) ERROR:  send returned error 'Bad file descriptor' \n"), 2)
        << result.err;
}

TEST(KorvantiProcessNoServer, UnresolvableHostIsReportedAndEndsCleanly) {
    LeagueServer server;
    KorvantiProcess agent(KorvantiProcess::Script(server.Port()));
    const ProcessResult result = agent.Run({"--host", kUnresolvableHost}, kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "connection failed with: 'host not found: unknown..host"), 1)
        << result.err;
    EXPECT_FALSE(server.Accept(10ms));
}

const char* const kUsage =
    "\nusage: korvanti [options]\n\noptions:\n --help\t print this message.\n";

struct CommandLineCase {
    std::vector<std::string> args;
    bool usage;
};

class KorvantiCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KorvantiCommandLineTest, StopsWithExitCode1BeforeTheStartUpScript) {
    // A start-up script that would show it ran.
    KorvantiProcess agent("puts 'start-up script ran'\n");
    const ProcessResult result = agent.Run(GetParam().args, kExitTimeout);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::string all = result.out + result.err;
    EXPECT_EQ(all.find("start-up script ran"), std::string::npos);
    EXPECT_EQ(all.find(kUsage) != std::string::npos, GetParam().usage) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, KorvantiCommandLineTest,
                         ::testing::Values(CommandLineCase{{"--help"}, true},
                                           CommandLineCase{{"x", "--helpme", "--help"}, true},
                                           CommandLineCase{{"--host"}, false},
                                           CommandLineCase{{"--host", "--help"}, true},
                                           CommandLineCase{{"--host", "a", "--host"}, false}));

TEST(KorvantiBanner, IsEightLinesOf43CharactersBeforeEverythingElse) {
    KorvantiProcess agent("");
    const ProcessResult result = agent.Run({"--help"}, kExitTimeout);
    std::istringstream out(result.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 8u) << result.out;
    const std::string rule(43, '-');
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "-     The RoboCup Simulation 3D League    -");
    EXPECT_EQ(lines[3], "-             Team Korvanti               -");
    EXPECT_EQ(lines[7], rule);
    for (int i = 1; i < 7; ++i) {
        ASSERT_EQ(lines[i].size(), 43u) << "line " << i + 1;
        EXPECT_EQ(lines[i].front(), '-');
        EXPECT_EQ(lines[i].back(), '-');
    }
    EXPECT_EQ(lines[2], "-" + std::string(41, ' ') + "-");
    EXPECT_EQ(lines[4], lines[2]);
}

}  // namespace
