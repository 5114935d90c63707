// Plays the real korvanti program through a whole recorded server session and checks every
// command it sends back.
#include <gtest/gtest.h>

#include <set>

#include "app/sexpparser.h"
#include "support/korvantiprocess.h"
#include "support/leagueserver.h"
#include "support/serverframes.h"

using korvanti_test::KorvantiProcess;
using korvanti_test::LeagueServer;
using korvanti_test::ProcessResult;
using namespace std::chrono_literals;

namespace {

// What a command may name: the robot's 22 joint effectors and the agent's own messages.
const std::set<std::string>& KnownEffectors() {
    static const std::set<std::string> names = [] {
        std::set<std::string> n = {"init", "beam", "say", "syn", "he1", "he2"};
        for (const char* side : {"l", "r"}) {
            for (int i = 1; i <= 6; ++i) n.insert(std::string(side) + "le" + std::to_string(i));
            for (int i = 1; i <= 4; ++i) n.insert(std::string(side) + "ae" + std::to_string(i));
        }
        return n;
    }();
    return names;
}

bool IsTeamMessage(const std::string& m) {
    if (m.size() != 20) return false;
    for (char c : m) {
        if (c < 0x21 || c > 0x7e || c == '(' || c == ')') return false;
    }
    return true;
}

// Checks one command; returns the number of joint effectors it holds.
int CheckCommand(SexpParser& parser, const std::string& command, size_t cycle) {
    EXPECT_EQ(command.find("nan"), std::string::npos) << "cycle " << cycle << ": " << command;
    EXPECT_EQ(command.find("inf"), std::string::npos) << "cycle " << cycle << ": " << command;
    int depth = 0;
    for (char c : command) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        EXPECT_GE(depth, 0) << "cycle " << cycle << ": " << command;
    }
    EXPECT_EQ(depth, 0) << "cycle " << cycle << ": " << command;

    int joints = 0;
    boost::shared_ptr<oxygen::PredicateList> list = parser.Parse(command);
    for (const oxygen::Predicate& p : *list) {
        EXPECT_TRUE(KnownEffectors().count(p.name)) << "cycle " << cycle << ": " << p.name;
        if (p.name == "say") {
            std::string message;
            EXPECT_EQ(p.parameter.GetSize(), 1u) << command;
            EXPECT_TRUE(p.parameter.GetValue(p.parameter.begin(), message));
            EXPECT_TRUE(IsTeamMessage(message)) << "cycle " << cycle << ": '" << message << "'";
        } else if (p.name != "init" && p.name != "beam" && p.name != "syn") {
            ++joints;
            float v = 0.0f;
            EXPECT_EQ(p.parameter.GetSize(), 1u) << command;
            EXPECT_TRUE(p.parameter.GetValue(p.parameter.begin(), v)) << command;
        }
    }
    return joints;
}

TEST(KorvantiPlay, AnswersAWholeRecordedSessionWithWellFormedCommands) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_EQ(frames.size(), 362u);

    LeagueServer server;
    KorvantiProcess agent(KorvantiProcess::Script(server.Port()));
    agent.Start({});
    ASSERT_TRUE(server.Accept(20000ms));
    ASSERT_EQ(server.ReadFrame(10000ms).value_or(""), "(scene rsg/agent/nao/nao.rsg)");

    SexpParser parser;
    int says = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(server.SendFrame(frames[i]));
        const std::optional<std::string> command = server.ReadFrame(10000ms);
        ASSERT_TRUE(command.has_value()) << "no command for frame " << i;
        if (i == 0) {
            EXPECT_EQ(command->rfind("(init (unum 0)(teamname Korvanti))", 0), 0u) << *command;
            continue;
        }
        // Every cycle after the first moves all 22 joints.
        EXPECT_EQ(CheckCommand(parser, *command, i), 22) << "cycle " << i << ": " << *command;
        says += command->find("(say ") != std::string::npos;
    }
    // The player speaks on its own slot: once in every 22 cycles.
    EXPECT_GE(says, static_cast<int>(frames.size() / 22) - 1);

    server.CloseClient();
    const ProcessResult result = agent.Wait(20000ms);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

}  // namespace
