// A whole local game of the real program in debug mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/korvantiprocess.h"

using korvanti_test::KorvantiProcess;
using korvanti_test::ProcessResult;
using namespace std::chrono_literals;

namespace {

/** The shipped start-up script (its own challenge) with short halves and a monitor port of the
    system's choice. */
std::string ShortGameScript() {
    return KorvantiProcess::ShippedScript(1) + "addSoccerVar('RuleHalfTime', 2.0)\n";
}

TEST(LocalGameTest, DebugModePlaysBothHalvesAndEndsTheRunByItself) {
    KorvantiProcess agent(ShortGameScript());
    setenv("KORVANTI_DEBUG_MODE", "1", 1);
    agent.Start({});
    unsetenv("KORVANTI_DEBUG_MODE");
    const ProcessResult result = agent.Wait(120000ms);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);

    // The play-mode changes in order: kick-off, half time, second kick-off, game over.
    std::vector<std::string> modes;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
        const std::string marker = "(GameStateAspect) playmode changed to ";
        if (line.compare(0, marker.size(), marker) == 0) {
            modes.push_back(
                line.substr(marker.size(), line.find(' ', marker.size()) - marker.size()));
        }
    }
    ASSERT_GE(modes.size(), 4u) << result.err;
    EXPECT_EQ(modes.front().substr(0, 8), "KickOff_");
    EXPECT_EQ(modes.back(), "GameOver");
    const auto halfTime = std::find(modes.begin(), modes.end(), "BeforeKickOff");
    ASSERT_NE(halfTime, modes.end());
    ASSERT_NE(halfTime + 1, modes.end());
    EXPECT_EQ((halfTime + 1)->substr(0, 8), "KickOff_");
    EXPECT_EQ(result.err.find("soccer variable"), std::string::npos);
}

}  // namespace
