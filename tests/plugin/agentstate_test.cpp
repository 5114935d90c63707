/*
 * Checks the AgentState node: its identity and percept names, the messages it hears, its battery,
 * and what happens when it leaves the scene. Tests of plain state use NewState, which gives a node
 * outside the tree. Tests of parents and unlinking create nodes at scene paths, with the transform
 * first. Script functions are reached through Call, which goes through the class object as a
 * script would. Log lines count as results too, so several tests check exactly how many errors
 * appear.
 */
#include "plugin/agentstate.h"

#include <gtest/gtest.h>

#include "oxygen/transform.h"
#include "plugin/gamestateaspect.h"
#include "soccerfixture.h"
#include "zeitgeist/class.h"

namespace korvanti_test {
namespace {

class AgentStateTest : public SoccerFixture {
protected:
    /** Calls the node's script function with text arguments. */
    static bool Call(const boost::shared_ptr<AgentState>& node, const std::string& function,
                     const std::vector<std::string>& args) {
        zeitgeist::ParameterList in;
        for (const std::string& a : args) in.AddValue(a);
        zeitgeist::GCValue out;
        bool result = false;
        // True only if the call went through, its result reads as a bool, and that bool is true. A
        // false therefore does not tell a refusal from a function that does not exist.
        return node->GetClass()->Invoke(node.get(), function, in, out) && out.GetBool(result) &&
               result;
    }

    // The node is not linked anywhere, so it has no transform parent and no path.
    boost::shared_ptr<AgentState> NewState() {
        return boost::dynamic_pointer_cast<AgentState>(mCore->New("AgentState"));
    }
};

TEST_F(AgentStateTest, NewStateHasNoTeamNumberZeroAndFixedTemperature) {
    boost::shared_ptr<AgentState> state = NewState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->GetTeamIndex(), TI_NONE);
    EXPECT_EQ(state->GetUniformNumber(), 0);
    EXPECT_EQ(state->GetID(PT_DEFAULT), "0");
    EXPECT_EQ(state->GetPerceptName(PT_DEFAULT), "");
    EXPECT_FLOAT_EQ(state->GetBattery(), 100.0f);
    // The setter has no visible effect: 80 goes in and 23 is read back.
    state->SetTemperature(80.0f);
    EXPECT_FLOAT_EQ(state->GetTemperature(), 23.0f);
}

// The number and the id are expected separately, because the id keeps the text as it was given: "
// -3" yields the number -3 and an id that still has its leading blank.
struct SetIdCase {
    const char* text;
    int number;
    const char* id;
};

// Adds a parameter to the existing fixture, which keeps Call and NewState at hand.
class AgentStateSetIdTest : public AgentStateTest,
                            public ::testing::WithParamInterface<SetIdCase> {};

// Text after the number is ignored for the number but kept in the id, as in "7b". Where no number
// can be taken, as with "b7", an empty text or a value too large for an int, both fall back to
// zero and the call still reports success.
TEST_P(AgentStateSetIdTest, ScriptTakesTheLeadingNumberAndAlwaysSucceeds) {
    boost::shared_ptr<AgentState> state = NewState();
    EXPECT_TRUE(Call(state, "setID", {GetParam().text}));
    EXPECT_EQ(state->GetUniformNumber(), GetParam().number);
    EXPECT_EQ(state->GetID(PT_DEFAULT), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Texts, AgentStateSetIdTest,
                         ::testing::Values(SetIdCase{"7", 7, "7"}, SetIdCase{"7b", 7, "7b"},
                                           SetIdCase{" -3", -3, " -3"}, SetIdCase{"b7", 0, "0"},
                                           SetIdCase{"99999999999", 0, "0"},
                                           SetIdCase{"", 0, "0"}));

TEST_F(AgentStateTest, ScriptFunctionsRefuseWrongArgumentLists) {
    boost::shared_ptr<AgentState> state = NewState();
    EXPECT_FALSE(Call(state, "setPerceptName", {}));
    EXPECT_FALSE(Call(state, "setID", {"1", "2"}));
    EXPECT_EQ(state->GetUniformNumber(), 0);
    // The same function with one argument works, so the false above was a refusal of the argument
    // count and not a missing function.
    EXPECT_TRUE(Call(state, "setPerceptName", {"B"}));
    EXPECT_EQ(state->GetPerceptName(PT_DEFAULT), "B");
}

// The first type receives the fixed name "P" and the second the given name. When both types are
// the same the given name is written last and wins, so PT_TEAM ends up as "X". A type that was
// never set stays empty.
TEST_F(AgentStateTest, PairedPerceptNameSetsPFirst) {
    boost::shared_ptr<AgentState> state = NewState();
    state->SetPerceptName("Korvanti", PT_DEFAULT, PT_TEAM);
    EXPECT_EQ(state->GetPerceptName(PT_DEFAULT), "P");
    EXPECT_EQ(state->GetPerceptName(PT_TEAM), "Korvanti");
    state->SetPerceptName("X", PT_TEAM, PT_TEAM);
    EXPECT_EQ(state->GetPerceptName(PT_TEAM), "X");
    EXPECT_EQ(state->GetPerceptName(PT_LONG_NAME), "");
}

TEST_F(AgentStateTest, HearingCapacityTakesOneMessageThenNeedsTwoReads) {
    boost::shared_ptr<AgentState> state = NewState();
    std::string message;
    float direction = 0.0f;
    state->AddHeardMessage("first", 10.0f, true);
    // Dropped: the first message has used up the capacity of this side until it is read often
    // enough.
    state->AddHeardMessage("second", 20.0f, true);
    ASSERT_TRUE(state->GetHeardMessage(message, direction, true));
    EXPECT_EQ(message, "first");
    EXPECT_FLOAT_EQ(direction, 10.0f);
    // One read is not enough to hear again, so this message is dropped as well.
    state->AddHeardMessage("third", 30.0f, true);
    // This empty read is the second one and is what restores the capacity. Without it "fourth"
    // would be dropped like "third".
    EXPECT_FALSE(state->GetHeardMessage(message, direction, true));
    state->AddHeardMessage("fourth", 40.0f, true);
    ASSERT_TRUE(state->GetHeardMessage(message, direction, true));
    EXPECT_EQ(message, "fourth");
    // The opponents' side has its own capacity.
    state->AddHeardMessage("theirs", -5.0f, false);
    ASSERT_TRUE(state->GetHeardMessage(message, direction, false));
    EXPECT_EQ(message, "theirs");
}

TEST_F(AgentStateTest, SelfMessageIsReadOnce) {
    boost::shared_ptr<AgentState> state = NewState();
    std::string message;
    EXPECT_FALSE(state->GetSelfMessage(message));
    state->AddSelfMessage("hi");
    ASSERT_TRUE(state->GetSelfMessage(message));
    EXPECT_EQ(message, "hi");
    EXPECT_FALSE(state->GetSelfMessage(message));
}

TEST_F(AgentStateTest, BatteryNeverGoesBelowZero) {
    boost::shared_ptr<AgentState> state = NewState();
    // Taking exactly what is left is allowed and leaves 0; only a request for more than that is
    // refused.
    EXPECT_TRUE(state->ReduceBattery(100.0f));
    EXPECT_FLOAT_EQ(state->GetBattery(), 0.0f);
    EXPECT_FALSE(state->ReduceBattery(0.5f));
    // NaN compares false with everything, so a check written the wrong way round would let it
    // through and leave the battery as NaN. It must be refused and the charge kept.
    EXPECT_FALSE(state->ReduceBattery(std::nanf("")));
    EXPECT_FLOAT_EQ(state->GetBattery(), 0.0f);
}

// The parent has to exist before the state node is created below it. Unlinking must clear the
// remembered parent, so that the node does not go on answering with one it no longer has.
TEST_F(AgentStateTest, SoccerNodeKnowsItsTransformParentUntilUnlinked) {
    Create<oxygen::Transform>("oxygen/Transform", "/usr/scene/flag");
    boost::shared_ptr<ObjectState> flag =
        Create<ObjectState>("ObjectState", "/usr/scene/flag/state");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->GetTransformParent(), mCore->Get("/usr/scene/flag"));
    flag->Unlink();
    EXPECT_FALSE(flag->GetTransformParent());
}

TEST_F(AgentStateTest, SoccerNodeWithoutTransformLogsOnEveryRefresh) {
    ExpectErrorLine("Error: (SoccerNode: lost) parent node is not derived from TransformNode");
    boost::shared_ptr<ObjectState> lost = Create<ObjectState>("ObjectState", "/usr/lost");
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->GetTransformParent());
    // Creating the node has already logged the error once. Clearing first means the single line
    // counted below comes from the refresh alone.
    mErrors->Clear();
    lost->UpdateCachedRecursive();
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(AgentStateTest, UnlinkHandsTheUniformBack) {
    boost::shared_ptr<GameStateAspect> gameState =
        Create<GameStateAspect>("GameStateAspect", "/sys/server/gamecontrol/GameStateAspect");
    ExpectErrorLine("soccer variable");  // no field sizes set
    Create<oxygen::Transform>("oxygen/Transform", "/usr/scene/agent");
    boost::shared_ptr<AgentState> state =
        Create<AgentState>("AgentState", "/usr/scene/agent/AgentState");
    // The requested number 0 leaves the choice to the game state, which gives 1 in an empty team.
    ASSERT_TRUE(gameState->RequestUniform(state, "Korvanti", 0));
    EXPECT_EQ(state->GetUniformNumber(), 1);
    state->Unlink();
    boost::shared_ptr<AgentState> next = NewState();
    // Gets number 1 again only because the unlink gave it back; a uniform still held would have
    // pushed this agent to another number.
    ASSERT_TRUE(gameState->RequestUniform(next, "Korvanti", 0));
    EXPECT_EQ(next->GetUniformNumber(), 1);
}

TEST_F(AgentStateTest, UnlinkWithoutGameStateLogsBothLookups) {
    ExpectErrorLine("Error: (SoccerBase: AgentState) found no GameStateAspect");
    ExpectErrorLine("ERROR: (AgentState::OnUnlink) could not get game state");
    Create<oxygen::Transform>("oxygen/Transform", "/usr/scene/agent");
    boost::shared_ptr<AgentState> state =
        Create<AgentState>("AgentState", "/usr/scene/agent/AgentState");
    // Being on a side is what makes the unlink look for the game state in order to return the
    // uniform. There is none here, so the lookup and its caller each log one line.
    state->SetTeamIndex(TI_LEFT);
    state->Unlink();
    EXPECT_EQ(mErrors->Lines().size(), 2u);
}

// A state whose team is still TI_NONE has no uniform to return, so unlinking skips the lookup. No
// error appears even though there is no game state to find.
TEST_F(AgentStateTest, AgentWithoutASideUnlinksSilently) {
    Create<oxygen::Transform>("oxygen/Transform", "/usr/scene/agent");
    boost::shared_ptr<AgentState> state =
        Create<AgentState>("AgentState", "/usr/scene/agent/AgentState");
    state->Unlink();
    EXPECT_TRUE(mErrors->Lines().empty());
}

}  // namespace
}  // namespace korvanti_test
