// Runs the real korvanti program in debug mode, as KORVANTI_DEBUG_MODE=1 ./run.sh does: no
// server, the in-process robot on the local field, ended by the user's Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/korvantiprocess.h"

using korvanti_test::CountOf;
using korvanti_test::KorvantiProcess;
using korvanti_test::ProcessResult;
using namespace std::chrono_literals;

namespace debugmode_test {
namespace {

constexpr auto kRunTime = 3000ms;
constexpr auto kExitTimeout = 20000ms;

// The lines of a log text that report an error, whatever their spelling.
std::string ErrorLines(const std::string& text) {
    std::istringstream in(text);
    std::string lines;
    for (std::string line; std::getline(in, line);) {
        if (line.find("ERROR") != std::string::npos || line.find("Error") != std::string::npos ||
            line.find("error") != std::string::npos) {
            lines += line + "\n";
        }
    }
    return lines;
}

ProcessResult RunUntilInterrupted(int challenge) {
    setenv("KORVANTI_DEBUG_MODE", "1", 1);
    KorvantiProcess agent(KorvantiProcess::ShippedScript(challenge));
    agent.Start({});
    unsetenv("KORVANTI_DEBUG_MODE");
    std::this_thread::sleep_for(kRunTime);
    agent.Signal(SIGINT);
    return agent.Wait(kExitTimeout);
}

TEST(KorvantiDebugMode, PlaysCyclesWithoutAServerAndEndsCleanlyOnInterrupt) {
    // The unknown decision mode reports once per thought cycle on standard output.
    const ProcessResult result = RunUntilInterrupted(4);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_GT(CountOf(result.out, "(Think) Unknown challenge type!"), 20) << result.out;
    EXPECT_EQ(CountOf(result.err, "(TrainControl) Network not found.Entering Debug Mode"), 1)
        << result.err;
    EXPECT_EQ(CountOf(result.err, "connection failed"), 0) << result.err;
}

TEST(KorvantiDebugMode, WalkChallengeRunsWithoutAnErrorLine) {
    const ProcessResult result = RunUntilInterrupted(2);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ErrorLines(result.err) + ErrorLines(result.out), "");
}

}  // namespace
}  // namespace debugmode_test
