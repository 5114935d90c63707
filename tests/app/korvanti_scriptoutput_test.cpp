// What the program's scripts write reaches a file or pipe, however the program ends: Ruby holds
// such output back until its buffer fills, and the program's end runs their at_exit blocks.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/korvantiprocess.h"
#include "support/leagueserver.h"

using korvanti_test::CountOf;
using korvanti_test::KorvantiProcess;
using korvanti_test::LeagueServer;
using korvanti_test::ProcessResult;
using korvanti_test::ReadFile;
using namespace std::chrono_literals;

namespace scriptoutput_test {
namespace {

constexpr auto kStartTimeout = 20000ms;
constexpr auto kExitTimeout = 60000ms;

const std::string kMarker = "written by the script";
const std::string kPutsMarker = "puts '" + kMarker + "'\n";
const std::string kAtExitMarker = "written at exit";
const std::string kAtExitBlock =
    "at_exit { puts '" + kAtExitMarker + "'; $stderr.puts '" + kAtExitMarker + "' }\n";
// The marker at once and an at_exit block that writes the other one to $stdout and $stderr.
const std::string kWriterLines = kPutsMarker + kAtExitBlock;

// Waits until the program's standard error holds text.
void AwaitError(const KorvantiProcess& agent, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (CountOf(agent.ErrorSoFar(), text) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
}

enum class Mode {
    kServer,    // a league-server double listens at the start-up script's port
    kNoServer,  // nothing listens there
    kDebug      // the shipped start-up script in debug mode
};

// The script that writes the markers (kWriterLines).
enum class Writer {
    kStartUpScript,    // korvanti.rb, first thing
    kSparkScript,      // a spark.rb at the root, which the file server finds first: the writer's
                       // lines, then the shipped spark.rb
    kSparkScriptAlone  // such a spark.rb with the writer's lines alone: no scene or simulation
                       // server
};

enum class End {
    kByItself,
    kServerCloses,   // the server closes the link once the agent asked for its scene
    kCtrlC,          // Ctrl-C once the run is under way
    kCtrlCInScript,  // Ctrl-C once the start-up script or an at_exit block wrote "looping"
};

struct EndCase {
    const char* name;
    Mode mode;
    End end;
    int exitCode;
    Writer writer;
    // Start-up script lines after the standard ones (and after the writer's at_exit block, so
    // that at_exit blocks there run before it).
    const char* scriptEnd;
    std::vector<std::string> args;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ScriptOutputEndTest : public ::testing::TestWithParam<EndCase> {};

// The at_exit block's lines come once, after the program's last lines on either stream.
TEST_P(ScriptOutputEndTest, TheScriptsLinesAreInTheOutputThoseAtExitLast) {
    const EndCase& c = GetParam();
    LeagueServer server;
    if (c.mode != Mode::kServer) server.StopListening();
    const std::string script = c.mode == Mode::kDebug ? KorvantiProcess::ShippedScript(1)
                                                      : KorvantiProcess::Script(server.Port());
    KorvantiProcess agent((c.writer == Writer::kStartUpScript ? kWriterLines : "") + script +
                          c.scriptEnd);
    if (c.writer != Writer::kStartUpScript) {
        std::ofstream(agent.Root() + "/spark.rb")
            << kWriterLines
            << (c.writer == Writer::kSparkScript
                    ? ReadFile(std::string(KORVANTI_SOURCE_DIR) + "/framework/scripts/spark.rb")
                    : "");
    }
    if (c.mode == Mode::kDebug) setenv("KORVANTI_DEBUG_MODE", "1", 1);
    agent.Start(c.args);
    unsetenv("KORVANTI_DEBUG_MODE");

    if (c.mode == Mode::kServer) {
        ASSERT_TRUE(server.Accept(kStartTimeout)) << "the agent did not connect";
        ASSERT_TRUE(server.ReadFrame(kStartTimeout).has_value());
    }
    if (c.end == End::kServerCloses) server.CloseClient();
    if (c.end == End::kCtrlC && c.mode == Mode::kDebug) {
        AwaitError(agent, "(GameStateAspect) playmode changed to");
    }
    if (c.end == End::kCtrlCInScript) AwaitError(agent, "looping");
    if (c.end == End::kCtrlC || c.end == End::kCtrlCInScript) agent.Signal(SIGINT);

    const ProcessResult result = agent.Wait(kExitTimeout);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(CountOf(result.out, kMarker + "\n"), 1) << result.out;
    for (const std::string* stream : {&result.out, &result.err}) {
        EXPECT_EQ(CountOf(*stream, kAtExitMarker), 1) << *stream;
        EXPECT_TRUE(EndsWith(*stream, kAtExitMarker + "\n")) << *stream;
    }
}

// clang-format off
const EndCase kEndCases[] = {
    {"ServerClosesTheLink",           Mode::kServer,   End::kServerCloses,  0,
     Writer::kStartUpScript,    "", {}},
    {"NoServerListening",             Mode::kNoServer, End::kByItself,      0,
     Writer::kStartUpScript,    "", {}},
    {"DebugGameOver",                 Mode::kDebug,    End::kByItself,      0,
     Writer::kStartUpScript,    "addSoccerVar('RuleHalfTime', 2.0)\n", {}},
    {"CtrlCWhileWaitingForTheServer", Mode::kServer,   End::kCtrlC,         0,
     Writer::kStartUpScript,    "", {}},
    {"CtrlCInDebugMode",              Mode::kDebug,    End::kCtrlC,         0,
     Writer::kStartUpScript,    "", {}},
    {"CtrlCWhileTheScriptLoops",      Mode::kNoServer, End::kCtrlCInScript, 0,
     Writer::kStartUpScript,    "$stderr.puts('looping')\nloop { }\n", {}},
    {"ScriptRaises",                  Mode::kNoServer, End::kByItself,      0,
     Writer::kStartUpScript,    "raise 'broken'\n", {}},
    {"ScriptCallsExit",               Mode::kNoServer, End::kByItself,      0,
     Writer::kStartUpScript,    "exit 3\n", {}},
    {"HelpOption",                    Mode::kNoServer, End::kByItself,      1,
     Writer::kSparkScript,      "", {"--help"}},
    {"HostWithoutWord",               Mode::kNoServer, End::kByItself,      1,
     Writer::kSparkScript,      "", {"--host"}},
    {"NoSimulationServers",           Mode::kNoServer, End::kByItself,      1,
     Writer::kSparkScriptAlone, "", {}},
    {"AtExitBlockRaises",             Mode::kNoServer, End::kByItself,      0,
     Writer::kStartUpScript,    "at_exit { raise 'broken' }\n", {}},
    {"AtExitBlockCallsExit",          Mode::kNoServer, End::kByItself,      0,
     Writer::kStartUpScript,    "at_exit { exit 3 }\n", {}},
    {"CtrlCWhileAnAtExitBlockLoops",  Mode::kNoServer, End::kCtrlCInScript, 0,
     Writer::kStartUpScript,    "at_exit { $stderr.puts('looping'); loop { } }\n", {}},
    {"CtrlCInAtExitAfterAnIntTrap",   Mode::kNoServer, End::kCtrlCInScript, 0,
     Writer::kStartUpScript,    "trap('INT') { }\n"
                                "at_exit { $stderr.puts('looping'); loop { } }\n", {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Ends, ScriptOutputEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

enum class Stream { kOut, kErr, kScriptLog };

struct StreamCase {
    const char* name;
    // Start-up script lines that write the marker.
    std::string lines;
    // Where the marker must be: standard output or error, or the file script.log at the root.
    Stream where;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptOutputStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ScriptOutputStreamTest, TheScriptsLineIsWhereItWasWritten) {
    const StreamCase& c = GetParam();
    LeagueServer server;
    server.StopListening();
    KorvantiProcess agent(KorvantiProcess::Script(server.Port()) + c.lines);
    const ProcessResult result = agent.Run({}, kExitTimeout);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string written = c.where == Stream::kOut   ? result.out
                                : c.where == Stream::kErr ? result.err
                                                          : ReadFile(agent.Root() + "/script.log");
    EXPECT_EQ(CountOf(written, kMarker), 1) << written;
}

const std::string kPrintMarkerToError = "$stderr.print('" + kMarker + "')\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, ScriptOutputStreamTest,
    ::testing::Values(StreamCase{"StandardOutputReplacedAfterwards",
                                 kPutsMarker + "$stdout = File.open(File::NULL, 'w')\n",
                                 Stream::kOut},
                      StreamCase{"StandardErrorReplacedAfterwards",
                                 "$stderr.sync = false\n" + kPrintMarkerToError +
                                     "$stderr = File.open(File::NULL, 'w')\n",
                                 Stream::kErr},
                      StreamCase{"StandardOutputAFileOfTheScript",
                                 "$stdout = File.open('script.log', 'w')\n" + kPutsMarker,
                                 Stream::kScriptLog},
                      StreamCase{"StandardErrorAFileOfTheScript",
                                 "$stderr = File.open('script.log', 'w')\n" + kPrintMarkerToError,
                                 Stream::kScriptLog}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// Nothing is left to write to a stream the script closed, nor to one of its own that has no
// flush: neither makes the script fail.
TEST(ScriptOutputStreams, AClosedStreamOrOneWithoutFlushIsNoError) {
    LeagueServer server;
    server.StopListening();
    KorvantiProcess agent(KorvantiProcess::Script(server.Port()) +
                          "$stdout.close\n"
                          "writer = Object.new\n"
                          "def writer.write(*texts) = STDERR.write(*texts)\n"
                          "$stderr = writer\n");
    const ProcessResult result = agent.Run({}, kExitTimeout);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(CountOf(result.err, "(ScriptServer) ERROR"), 0) << result.err;
}

// Standard error merged into standard output, as a team's log keeps them: the script's lines stay
// where they were written among the program's own, the error line of a call they surround too.
TEST(ScriptOutputOrder, TheScriptsLinesKeepTheirPlaceAmongTheProgramsOwn) {
    LeagueServer server;
    server.StopListening();
    KorvantiProcess agent(KorvantiProcess::Script(server.Port()) +
                          "puts 'before the call'\nnew('NoSuchClass', '/none')\n"
                          "puts 'after the call'\n");
    agent.MergeErrorIntoOutput();
    const ProcessResult result = agent.Run({}, kExitTimeout);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    std::size_t previous = 0;
    for (const char* line : {"-             Team Korvanti               -\n", "before the call\n",
                             "(Core) ERROR: unknown class 'NoSuchClass'\n", "after the call\n",
                             "connection failed with: 'Connection refused'\n"}) {
        const std::size_t at = result.out.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << result.out;
        EXPECT_GE(at, previous) << line << "\n" << result.out;
        previous = at;
    }
}

}  // namespace
}  // namespace scriptoutput_test
