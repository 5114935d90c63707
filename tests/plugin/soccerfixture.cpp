/*
 * Builds a small soccer world for tests and moves it forward in fixed steps. SetUp finds the scene
 * and creates the game control server, on which all else here rests. BuildField then sets the
 * soccer variables, imports the field and installs the control aspects, filling the ball and state
 * members that stay null until then. Agents can be added once SetUp is done, and Step drives
 * physics and aspects together.
 */
#include "soccerfixture.h"

#include <boost/make_shared.hpp>
#include <list>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/contactjointhandler.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/spherecollider.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ball.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "zeitgeist/fileserver.h"

namespace korvanti_test {

// The base class goes first because mCore is used right after it. A failed assertion here makes
// gtest skip the test body but still run TearDown.
void SoccerFixture::SetUp() {
    LocalSimFixture::SetUp();
    mScene = boost::dynamic_pointer_cast<oxygen::Scene>(mCore->Get("/usr/scene"));
    mGameControl =
        Create<oxygen::GameControlServer>("oxygen/GameControlServer", "/sys/server/gamecontrol");
    ASSERT_TRUE(mScene && mGameControl);
}

void SoccerFixture::TearDown() {
    // The test agents got a side but no number: as they leave with the scene they have nothing to
    // hand back.
    std::list<boost::shared_ptr<AgentState> > states;
    // mScene is null if SetUp failed early; the list then stays empty and the loop does nothing.
    if (mScene) mScene->ListChildrenSupportingClass<AgentState>(states);
    for (const auto& state : states) state->SetTeamIndex(TI_NONE);
    LocalSimFixture::TearDown();
}

// The field is centred on the origin, so these sizes put the goal lines at x = -15 and 15, the
// side lines at y = -10 and 10, and the posts' inner faces 1.05 m from the middle. The tests'
// literal coordinates depend on them.
void SoccerFixture::SetLeagueField() {
    SetSoccerVar("FieldLength", 30.0f);
    SetSoccerVar("FieldWidth", 20.0f);
    SetSoccerVar("GoalWidth", 2.1f);
    SetSoccerVar("GoalHeight", 0.8f);
    SetSoccerVar("PenaltyLength", 1.8f);
    SetSoccerVar("PenaltyWidth", 3.9f);
}

boost::shared_ptr<oxygen::Body> SoccerFixture::AddBody(const std::string& parentPath,
                                                       const std::string& name,
                                                       const salt::Vector3f& pos) {
    const std::string path = parentPath + "/" + name;
    // The transform comes first, as the body and the geometry are created on paths below it.
    boost::shared_ptr<oxygen::Transform> transform =
        Create<oxygen::Transform>("oxygen/Transform", path);
    transform->SetLocalPos(pos);
    boost::shared_ptr<oxygen::Body> body = Create<oxygen::Body>("oxygen/Body", path + "/physics");
    body->SetSphereTotal(1.0f, 0.1f);
    boost::shared_ptr<oxygen::SphereCollider> geometry =
        Create<oxygen::SphereCollider>("oxygen/SphereCollider", path + "/geometry");
    // Same radius as the mass distribution above, so the collision shape and the inertia agree.
    geometry->SetRadius(0.1f);
    Create<oxygen::ContactJointHandler>("oxygen/ContactJointHandler", path + "/geometry/contact");
    return body;
}

boost::shared_ptr<oxygen::AgentAspect> SoccerFixture::Aspect(int id) {
    return mGameControl->GetAgentAspect(id);
}

// A failed assertion returns from this method only, leaving the members set further down null; the
// caller itself goes on.
void SoccerFixture::BuildField(boost::shared_ptr<zeitgeist::Leaf> referee) {
    SetLeagueField();
    SetSoccerVar("BallRadius", 0.04f);
    SetSoccerVar("AgentRadius", 0.4f);
    SetSoccerVar("RuleGoalPauseTime", 3.0f);
    // At 0.02 s a step this pause lasts 50 steps, so a test that runs 60 steps after a kick-in
    // looks at the time behind it.
    SetSoccerVar("RuleKickInPauseTime", 1.0f);
    SetSoccerVar("RuleHalfTime", 300.0f);
    SetSoccerVar("RuleDropBallTime", 15.0f);
    SetSoccerVar("FreeKickDistance", 2.0f);
    SetSoccerVar("FreeKickMoveDist", 2.2f);
    SetSoccerVar("GoalKickDist", 1.0f);
    SetSoccerVar("AutomaticKickOff", false);
    SetSoccerVar("WaitBeforeKickOff", 2.0f);
    SetSoccerVar("SingleHalfTime", false);
    SetSoccerVar("UseOffside", false);
    SetSoccerVar("BallRecorder", std::string("Ball/geometry/recorder"));
    SetSoccerVar("LeftGoalRecorder", std::string("LeftGoalRecorder/box/recorder"));
    SetSoccerVar("RightGoalRecorder", std::string("RightGoalRecorder/box/recorder"));

    ASSERT_TRUE(mSceneServer->InitSceneImporter("RubySceneImporter"));
    // Must precede the import, whose scene path is relative to the source directory.
    mCore->GetFileServer()->SetResourcePrefix(KORVANTI_SOURCE_DIR "/");
    ASSERT_TRUE(mSceneServer->ImportScene("rsg/agent/soccer.rsg", mScene,
                                          boost::make_shared<zeitgeist::ParameterList>()));
    mBall = boost::dynamic_pointer_cast<Ball>(mCore->Get("/usr/scene/Ball"));
    mBallBody = boost::dynamic_pointer_cast<oxygen::Body>(mCore->Get("/usr/scene/Ball/physics"));
    ASSERT_TRUE(mBall && mBallBody);

    ASSERT_TRUE(mGameControl->InitControlAspect("GameStateAspect"));
    ASSERT_TRUE(mGameControl->InitControlAspect("BallStateAspect"));
    if (referee) {
        // A referee passed in takes the regular one's path, and the regular one is not created.
        ASSERT_TRUE(mCore->Install(referee, "/sys/server/gamecontrol/SoccerRuleAspect"));
    } else {
        ASSERT_TRUE(mGameControl->InitControlAspect("SoccerRuleAspect"));
    }
    mGameState = boost::dynamic_pointer_cast<GameStateAspect>(
        mCore->Get("/sys/server/gamecontrol/GameStateAspect"));
    mBallState = boost::dynamic_pointer_cast<BallStateAspect>(
        mCore->Get("/sys/server/gamecontrol/BallStateAspect"));
    ASSERT_TRUE(mGameState && mBallState);
    // Comes last, when the variables are set and the aspects are in the tree to read them.
    RefreshParameters();
}

// Needed again after any later SetSoccerVar the referee should notice, such as a shortened
// RuleHalfTime.
void SoccerFixture::RefreshParameters() {
    mCore->GetRoot()->UpdateCachedRecursive();
}

// Physics runs first so that the aspects judge the positions this same cycle produced; 50 cycles
// make one simulated second.
void SoccerFixture::Step(int cycles) {
    for (int i = 0; i < cycles; ++i) {
        mSceneServer->Update(0.02f);
        mGameControl->Update(0.02f);
    }
}

boost::shared_ptr<AgentState> SoccerFixture::AddAgent(int id, TTeamIndex team,
                                                      const salt::Vector3f& pos) {
    // A refused connection returns null before any node is created.
    if (!mGameControl->AgentConnect(id)) return boost::shared_ptr<AgentState>();
    // For id 1 the state ends up at /usr/scene/AgentAspect1/space/torso/AgentState.
    const std::string aspect = "/usr/scene/AgentAspect" + std::to_string(id);
    Create<oxygen::Space>("oxygen/Space", aspect + "/space");
    AddBody(aspect + "/space", "torso", pos);
    boost::shared_ptr<AgentState> state =
        Create<AgentState>("AgentState", aspect + "/space/torso/AgentState");
    state->SetTeamIndex(team);
    return state;
}

}  // namespace korvanti_test
