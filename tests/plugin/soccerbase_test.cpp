/*
 * Checks the static helpers of SoccerBase: first the pure functions on play modes, teams and
 * mirrored positions, then the lookups that start from a node and search its core. The lookup
 * tests mostly use a bare leaf called "probe", which has to be given the fixture's core before it
 * can find anything. Lookups report success through their return value and hand the result back
 * through a reference, so the tests check both, along with the error lines that failures log. The
 * last tests place agents in the scene, then move them or measure their bounds.
 */
#include "plugin/soccerbase.h"

#include <gtest/gtest.h>

#include <cmath>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/scene.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/gamestateaspect.h"
#include "soccerfixture.h"

namespace korvanti_test {
namespace {

// 16 is the last index with a name here, so 17 and -1 probe just past both ends of the range and
// must give the fallback instead of reading outside it.
TEST(SoccerBasePure, PlayModeNamesAndUnknown) {
    EXPECT_EQ(SoccerBase::PlayModeName(0), "BeforeKickOff");
    EXPECT_EQ(SoccerBase::PlayModeName(6), "corner_kick_left");
    EXPECT_EQ(SoccerBase::PlayModeName(12), "GameOver");
    EXPECT_EQ(SoccerBase::PlayModeName(16), "free_kick_right");
    EXPECT_EQ(SoccerBase::PlayModeName(17), "unknown");
    EXPECT_EQ(SoccerBase::PlayModeName(-1), "unknown");
}

TEST(SoccerBasePure, OpponentAndMirror) {
    EXPECT_EQ(SoccerBase::OpponentTeam(TI_LEFT), TI_RIGHT);
    EXPECT_EQ(SoccerBase::OpponentTeam(TI_RIGHT), TI_LEFT);
    EXPECT_EQ(SoccerBase::OpponentTeam(TI_NONE), TI_NONE);
    const salt::Vector3f mirrored = SoccerBase::MirrorForTeam(salt::Vector3f(1, 0, 3), TI_RIGHT);
    EXPECT_EQ(mirrored.x(), -1.0f);
    // Mirroring negates y as well, so 0 becomes -0. Since -0.0f == 0.0f, an equality check could
    // not tell the two apart; the sign bit can.
    EXPECT_TRUE(std::signbit(mirrored.y()));
    EXPECT_EQ(mirrored.z(), 3.0f);
    EXPECT_EQ(SoccerBase::MirrorForTeam(salt::Vector3f(1, 2, 3), TI_NONE), salt::Vector3f(1, 2, 3));
}

class SoccerBaseTest : public SoccerFixture {};

TEST_F(SoccerBaseTest, SoccerVariableKeepsTheDefaultWhenMissing) {
    ExpectErrorLine("ERROR: (SoccerBase: probe) soccer variable 'Missing' not found");
    zeitgeist::Leaf probe("probe");
    probe.SetCore(mCore);
    SetSoccerVar("Length", 30.0f);
    SetSoccerVar("Auto", true);
    SetSoccerVar("Path", std::string("Ball/geometry/recorder"));
    float length = 1.0f;
    bool automatic = false;
    std::string path;
    EXPECT_TRUE(SoccerBase::GetSoccerVar(probe, "Length", length));
    EXPECT_TRUE(SoccerBase::GetSoccerVar(probe, "Auto", automatic));
    EXPECT_TRUE(SoccerBase::GetSoccerVar(probe, "Path", path));
    EXPECT_FLOAT_EQ(length, 30.0f);
    EXPECT_TRUE(automatic);
    EXPECT_EQ(path, "Ball/geometry/recorder");
    // A value no default would produce by chance, so that finding 7 afterwards shows the failed
    // lookup did not write to its output.
    float missing = 7.0f;
    EXPECT_FALSE(SoccerBase::GetSoccerVar(probe, "Missing", missing));
    EXPECT_FLOAT_EQ(missing, 7.0f);
    // The single line belongs to "Missing", so the three successful reads above logged nothing.
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(SoccerBaseTest, LookupsThatFindNothingLogAndLeaveTheirOutputEmpty) {
    ExpectErrorLine("found no GameStateAspect");
    ExpectErrorLine("found no ball node");
    ExpectErrorLine("found no ball body node");
    ExpectErrorLine("parent node is not derived from TransformNode");
    zeitgeist::Leaf probe("probe");
    probe.SetCore(mCore);
    boost::shared_ptr<GameStateAspect> gameState;
    EXPECT_FALSE(SoccerBase::GetGameStateAspect(probe, gameState));
    boost::shared_ptr<Ball> ball;
    EXPECT_FALSE(SoccerBase::GetBall(probe, ball));
    boost::shared_ptr<oxygen::Body> body;
    EXPECT_FALSE(SoccerBase::GetBallBody(probe, body));
    boost::shared_ptr<oxygen::Transform> transform;
    EXPECT_FALSE(SoccerBase::GetTransformParent(probe, transform));
    EXPECT_FALSE(gameState || ball || body || transform);
    // A node of another class at the path counts as missing.
    Create<oxygen::Transform>("oxygen/Transform", "/usr/scene/Ball");
    EXPECT_FALSE(SoccerBase::GetBall(probe, ball));
    // Missing agent transforms are refused, not dereferenced.
    boost::shared_ptr<AgentState> state;
    // transform is still null from the failed GetTransformParent above, which makes it the null
    // argument for both calls.
    EXPECT_FALSE(SoccerBase::GetAgentState(transform, state));
    EXPECT_FALSE(SoccerBase::MoveAgent(transform, salt::Vector3f(0, 0, 0)));
}

TEST_F(SoccerBaseTest, NodeWithoutCoreFindsNothing) {
    // Its lines go to the process-wide fallback log, not this core's.
    zeitgeist::Leaf orphan("orphan");
    boost::shared_ptr<Ball> ball;
    EXPECT_FALSE(SoccerBase::GetBall(orphan, ball));
    SoccerBase::TAgentStateList states;
    EXPECT_FALSE(SoccerBase::GetAgentStates(orphan, states));
    float value = 2.0f;
    EXPECT_FALSE(SoccerBase::GetSoccerVar(orphan, "FieldLength", value));
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST_F(SoccerBaseTest, BallStaysCachedAfterItsNodeIsRemoved) {
    boost::shared_ptr<Ball> created = Create<Ball>("Ball", "/usr/scene/Ball");
    zeitgeist::Leaf probe("probe");
    probe.SetCore(mCore);
    boost::shared_ptr<Ball> ball;
    ASSERT_TRUE(SoccerBase::GetBall(probe, ball));
    EXPECT_EQ(ball, created);
    // created still owns the ball, so the object outlives its removal from the scene and the
    // pointer comparison below stays meaningful.
    created->Unlink();
    // Cleared so that the second lookup has to fill it in again; a leftover pointer would let the
    // comparison pass by itself.
    ball.reset();
    ASSERT_TRUE(SoccerBase::GetBall(probe, ball));
    EXPECT_EQ(ball, created);
}

TEST_F(SoccerBaseTest, AgentStatesFilteredByTeamInAgentOrder) {
    boost::shared_ptr<AgentState> left = AddAgent(1, TI_LEFT, salt::Vector3f(-1, 0, 0.3f));
    boost::shared_ptr<AgentState> right = AddAgent(2, TI_RIGHT, salt::Vector3f(1, 0, 0.3f));
    boost::shared_ptr<AgentState> none = AddAgent(3, TI_NONE, salt::Vector3f(2, 0, 0.3f));
    ASSERT_TRUE(mGameControl->AgentConnect(4));  // no state: skipped
    zeitgeist::Leaf probe("probe");
    probe.SetCore(mCore);

    SoccerBase::TAgentStateList all;
    // As a filter TI_NONE means no filtering: agents of both teams are returned as well as the one
    // whose own team is TI_NONE.
    ASSERT_TRUE(SoccerBase::GetAgentStates(probe, all, TI_NONE));
    EXPECT_EQ(all, (SoccerBase::TAgentStateList{left, right, none}));
    SoccerBase::TAgentStateList lefts{none};  // appended to, never cleared
    ASSERT_TRUE(SoccerBase::GetAgentStates(probe, lefts, TI_LEFT));
    EXPECT_EQ(lefts, (SoccerBase::TAgentStateList{none, left}));
}

TEST_F(SoccerBaseTest, MoveAgentShiftsEveryBodyByOneOffsetAndStopsThem) {
    AddAgent(1, TI_LEFT, salt::Vector3f(-1, 0, 0.3f));
    boost::shared_ptr<oxygen::Body> torso = boost::dynamic_pointer_cast<oxygen::Body>(
        mCore->Get("/usr/scene/AgentAspect1/space/torso/physics"));
    boost::shared_ptr<oxygen::Body> foot =
        AddBody("/usr/scene/AgentAspect1/space", "foot", salt::Vector3f(-1, 0.5f, 0.05f));
    ASSERT_TRUE(torso && foot);
    // One body gets a linear velocity and the other an angular one, so the checks at the end cover
    // both kinds being zeroed.
    torso->SetVelocity(salt::Vector3f(1, 2, 3));
    foot->SetAngularVelocity(salt::Vector3f(4, 5, 6));
    boost::shared_ptr<oxygen::Transform> head;
    boost::shared_ptr<AgentState> state = boost::dynamic_pointer_cast<AgentState>(
        mCore->Get("/usr/scene/AgentAspect1/space/torso/AgentState"));
    ASSERT_TRUE(SoccerBase::GetTransformParent(*state, head));

    // The offset is the target minus the torso's position: (5, -2, 0.3) - (-1, 0, 0.3) = (6, -2,
    // 0). Added to the foot at (-1, 0.5, 0.05) it gives (5, -1.5, 0.05), so the foot keeps its
    // place relative to the torso.
    ASSERT_TRUE(SoccerBase::MoveAgent(head, salt::Vector3f(5, -2, 0.3f)));
    EXPECT_EQ(torso->GetPosition(), salt::Vector3f(5, -2, 0.3f));
    const salt::Vector3f footPos = foot->GetPosition();
    EXPECT_FLOAT_EQ(footPos.x(), 5.0f);
    EXPECT_FLOAT_EQ(footPos.y(), -1.5f);
    EXPECT_FLOAT_EQ(footPos.z(), 0.05f);
    EXPECT_EQ(torso->GetVelocity(), salt::Vector3f(0, 0, 0));
    EXPECT_EQ(foot->GetAngularVelocity(), salt::Vector3f(0, 0, 0));
}

TEST_F(SoccerBaseTest, BoundingBoxOutsideAnySpaceIsEmpty) {
    ExpectErrorLine("(GetAgentBoundingBox) ERROR: can't get parent node.");
    zeitgeist::Leaf probe("probe");
    probe.SetCore(mCore);
    const salt::AABB3 box = SoccerBase::GetAgentBoundingBox(probe);
    // An empty box is inverted: its minimum is the largest float and its maximum the lowest, so
    // the first point merged into it would set both corners.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.minVec[i], 3.4028235e38f);
        EXPECT_EQ(box.maxVec[i], -3.4028235e38f);
    }
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(SoccerBaseTest, BoundingBoxAndRectEncloseTheAgentsGeometry) {
    boost::shared_ptr<AgentState> state = AddAgent(1, TI_LEFT, salt::Vector3f(-1, 0, 0.3f));
    mScene->UpdateHierarchy();
    const salt::AABB3 box = SoccerBase::GetAgentBoundingBox(*state);
    // The agent stands at (-1, 0, 0.3) and its geometry reaches 0.1 to each side checked: -1 - 0.1
    // = -1.1 in x, 0 + 0.1 in y and 0.3 + 0.1 = 0.4 in z. The tolerance absorbs float rounding in
    // these sums.
    EXPECT_NEAR(box.minVec.x(), -1.1f, 1e-5f);
    EXPECT_NEAR(box.maxVec.y(), 0.1f, 1e-5f);
    EXPECT_NEAR(box.maxVec.z(), 0.4f, 1e-5f);
    // The rectangle is the box seen from above, without z, so its x range is again -1 plus and
    // minus 0.1.
    const salt::AABB2 rect = SoccerBase::GetAgentBoundingRect(*state);
    EXPECT_NEAR(rect.minVec.x(), -1.1f, 1e-5f);
    EXPECT_NEAR(rect.maxVec.x(), -0.9f, 1e-5f);
}

}  // namespace
}  // namespace korvanti_test
