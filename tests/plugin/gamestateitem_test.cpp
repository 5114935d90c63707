/*
 * Checks the predicates a GameStateItem hands to the monitor server: a full list for a new
 * connection, then an update per cycle. The fixture gives the soccer variables known values,
 * creates the game state and has the monitor server create the item below itself. Tests then call
 * the item directly and compare its predicates as rendered text, while the last one connects a TCP
 * client and reads the frames written to it. The item remembers what it has already sent, so the
 * order of the calls within a test decides what an update contains.
 */
#include "plugin/gamestateitem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "net/tcpsocket.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitorserver.h"
#include "plugin/gamestateaspect.h"
#include "soccerfixture.h"
#include "support/leagueserver.h"

namespace korvanti_test {
namespace {

// The order counts: the fixture numbers the names from 1 and the tests compare by position, so
// FieldLength is sent first with value 1 and BallMass fourteenth with value 14.
const char* const kParameters[] = {"FieldLength",         "FieldWidth",       "FieldHeight",
                                   "GoalWidth",           "GoalDepth",        "GoalHeight",
                                   "BorderSize",          "FreeKickDistance", "WaitBeforeKickOff",
                                   "AgentMass",           "AgentRadius",      "AgentMaxSpeed",
                                   "BallRadius",          "BallMass",         "RuleGoalPauseTime",
                                   "RuleKickInPauseTime", "RuleHalfTime"};

class GameStateItemTest : public SoccerFixture {
protected:
    void SetUp() override {
        SoccerFixture::SetUp();
        float value = 1.0f;
        // Distinct values, 1 to 17, make a value sent under the wrong name show up in the
        // comparison.
        for (const char* name : kParameters) SetSoccerVar(name, value++);
        mGameState =
            Create<GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
        mMonitor = Create<oxygen::MonitorServer>("oxygen/MonitorServer", "/sys/server/monitor");
        // The monitor server creates the item as its own child, named after the class; the lookup
        // below depends on that path.
        ASSERT_TRUE(mMonitor && mMonitor->RegisterMonitorItem("GameStateItem"));
        mItem = boost::dynamic_pointer_cast<GameStateItem>(
            mCore->Get("/sys/server/monitor/GameStateItem"));
        ASSERT_TRUE(mItem);
    }

    /** The predicates of one update as texts: the name, then each value. */
    std::vector<std::string> Update() {
        oxygen::PredicateList list;
        mItem->GetPredicates(list);
        return Render(list);
    }
    // Floats go through std::to_string and so carry six decimals, 0.5 becoming "0.500000". A value
    // that is not an int, float or string leaves no trace in the text.
    static std::vector<std::string> Render(const oxygen::PredicateList& list) {
        std::vector<std::string> out;
        for (const oxygen::Predicate& p : list) {
            std::string text = p.name;
            for (auto it = p.parameter.begin(); it != p.parameter.end(); ++it) {
                if (const int* i = it->As<int>()) text += " " + std::to_string(*i);
                if (const float* f = it->As<float>()) text += " " + std::to_string(*f);
                if (const std::string* t = it->As<std::string>()) text += " " + *t;
            }
            out.push_back(text);
        }
        return out;
    }

    boost::shared_ptr<GameStateAspect> mGameState;
    boost::shared_ptr<oxygen::MonitorServer> mMonitor;
    boost::shared_ptr<GameStateItem> mItem;
};

TEST_F(GameStateItemTest, InitialPredicatesAreTheParametersThenThePlayModes) {
    oxygen::PredicateList list;
    mItem->GetInitialPredicates(list);
    const std::vector<std::string> sent = Render(list);
    // Seventeen parameters plus the one play_modes predicate.
    ASSERT_EQ(sent.size(), 18u);
    for (size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(sent[i], std::string(kParameters[i]) + " " + std::to_string(float(i + 1)));
    }
    // A mode's place in this list is the number that play_mode sends later: BeforeKickOff is 0 and
    // PlayOn is 3, as the update tests expect.
    EXPECT_EQ(sent[17],
              "play_modes BeforeKickOff KickOff_Left KickOff_Right PlayOn KickIn_Left "
              "KickIn_Right corner_kick_left corner_kick_right goal_kick_left goal_kick_right "
              "offside_left offside_right GameOver Goal_Left Goal_Right free_kick_left "
              "free_kick_right");
}

TEST_F(GameStateItemTest, MissingParameterIsLoggedAndLeftOut) {
    ExpectErrorLine("ERROR: (SoccerBase: GameStateItem) soccer variable 'BorderSize' not found");
    // An empty value takes the place of the 7 set by the fixture, and the item then treats the
    // variable as not found.
    mCore->GetScriptServer()->SetVariableValue("Soccer.BorderSize", zeitgeist::Value());
    oxygen::PredicateList list;
    mItem->GetInitialPredicates(list);
    const std::vector<std::string> sent = Render(list);
    ASSERT_EQ(sent.size(), 17u);
    // With BorderSize gone from index 6, the next name moves up into its place. The first 16
    // characters are exactly that name, without its value.
    EXPECT_EQ(sent[6].substr(0, 16), "FreeKickDistance");
}

TEST_F(GameStateItemTest, FirstUpdateSendsTheWholeStateButNoTeamWithoutName) {
    oxygen::PredicateList initial;
    mItem->GetInitialPredicates(initial);
    EXPECT_EQ(Update(), (std::vector<std::string>{"time 0.000000", "half 1", "score_left 0",
                                                  "score_right 0", "play_mode 0"}));
    // Nothing has changed since the last update, yet the time is still sent.
    EXPECT_EQ(Update(), (std::vector<std::string>{"time 0.000000"}));
}

TEST_F(GameStateItemTest, ChangesAreSentOnceAndANewConnectionGetsEverythingAgain) {
    // Uses up the first full update, so that the next ones hold just the time and what changed.
    Update();
    mGameState->SetTeamName(TI_LEFT, "Korvanti");
    mGameState->ScoreTeam(TI_LEFT);
    // The mode is still BeforeKickOff, so this half second does not move the game clock and the
    // time below stays 0; after the switch to play-on the same step brings it to 0.5.
    mGameState->Update(0.5f);
    EXPECT_EQ(Update(),
              (std::vector<std::string>{"time 0.000000", "team_left Korvanti", "score_left 1"}));
    mGameState->SetPlayMode(PM_PLAY_ON);
    mGameState->Update(0.5f);
    EXPECT_EQ(Update(), (std::vector<std::string>{"time 0.500000", "play_mode 3"}));

    oxygen::PredicateList initial;
    // Asking for the initial predicates makes the item forget what it has sent, so the next update
    // repeats the whole state. The left team now has a name and is included; the right one has
    // none and stays out.
    mItem->GetInitialPredicates(initial);
    EXPECT_EQ(Update(), (std::vector<std::string>{"time 0.500000", "team_left Korvanti", "half 1",
                                                  "score_left 1", "score_right 0", "play_mode 3"}));
}

TEST_F(GameStateItemTest, WithoutGameStateOnlyTheInitialPredicatesAreSent) {
    ExpectErrorLine("Error: (SoccerBase: lonely) found no GameStateAspect");
    // The game state has to leave the tree before the new item is created, or that item would find
    // it.
    mGameState->Unlink();
    boost::shared_ptr<GameStateItem> lonely =
        Create<GameStateItem>("GameStateItem", "/sys/server/monitor/lonely");
    oxygen::PredicateList list;
    lonely->GetInitialPredicates(list);
    // The parameters and mode names do not come from the game state, so the count is the same 18
    // as with one.
    EXPECT_EQ(list.GetSize(), 18u);
    list.Clear();
    lonely->GetPredicates(list);
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST_F(GameStateItemTest, MonitorOnTheLinkGetsParametersAsSetThenTheState) {
    // These replace the fixture's 14 and 11 with small fractions, to show that the link carries
    // them in short form and not with the six decimals of Render.
    SetSoccerVar("BallMass", 0.026f);
    SetSoccerVar("AgentRadius", 0.0035f);
    ASSERT_TRUE(mGameControl->InitParser("SexpParser"));
    // Port 0 lets the system pick a free port, which the client then learns from GetPort.
    ASSERT_TRUE(mMonitor->StartListening(0));
    rcss::net::TCPSocket client;
    ASSERT_EQ(client.Connect(rcss::net::Addr(mMonitor->GetPort(), "127.0.0.1")), 0);
    // A single update accepts the waiting client and writes two frames, the initial predicates and
    // then the first state.
    mMonitor->Update();
    const std::chrono::milliseconds wait(5000);
    const std::optional<std::string> initial = ReadFrameFrom(client.GetFD(), wait);
    const std::optional<std::string> first = ReadFrameFrom(client.GetFD(), wait);
    ASSERT_TRUE(initial && first);
    EXPECT_EQ(initial->find("(FieldLength 1)(FieldWidth 2)"), 0u);
    EXPECT_NE(initial->find("(AgentRadius 0.0035)"), std::string::npos) << *initial;
    EXPECT_NE(initial->find("(BallMass 0.026)"), std::string::npos) << *initial;
    EXPECT_NE(initial->find("(play_modes BeforeKickOff KickOff_Left"), std::string::npos);
    EXPECT_EQ(*first, "(time 0)(half 1)(score_left 0)(score_right 0)(play_mode 0)");

    // The clock keeps to the cycles' 0.02 s grid.
    mGameState->SetPlayMode(PM_PLAY_ON);
    mMonitor->Update();
    // This frame carries the mode change. It has to be read here, or the last read below would
    // return it instead of the clock's frame.
    ASSERT_TRUE(ReadFrameFrom(client.GetFD(), wait));
    for (int i = 0; i < 5; ++i) mGameState->Update(0.02f);
    mMonitor->Update();
    // Five steps of 0.02 s make 0.1 s. The text is compared exactly, so a rounding error left over
    // from adding 0.02f repeatedly would fail here.
    EXPECT_EQ(ReadFrameFrom(client.GetFD(), wait), std::optional<std::string>("(time 0.1)"));
}

}  // namespace
}  // namespace korvanti_test
