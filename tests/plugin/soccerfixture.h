#ifndef KORVANTI_TESTS_PLUGIN_SOCCERFIXTURE_H
#define KORVANTI_TESTS_PLUGIN_SOCCERFIXTURE_H

#include <string>

#include "agent/worldmodelids.h"
#include "localsimfixture.h"
#include "oxygen/physics/physicsparams.h"
#include "salt/vector.h"
#include "zeitgeist/scriptserver.h"

namespace oxygen {
class AgentAspect;
class Body;
class GameControlServer;
class Scene;
class Transform;
}  // namespace oxygen

class AgentState;
class Ball;
class BallStateAspect;
class GameStateAspect;

namespace korvanti_test {

// A ball's push lasts whole physics steps; these many make one 20 ms cycle.
constexpr int kPhysicsStepsPerCycle = oxygen::physics::kSubStepsPerCycle;

/**
 * The local simulation's frame with the game control server: what the soccer classes expect.
 * Error lines fail the test unless announced.
 */
class SoccerFixture : public LocalSimFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /** Sets "Soccer." + name. */
    template <class T>
    void SetSoccerVar(const std::string& name, const T& value) {
        mCore->GetScriptServer()->SetVariable("Soccer." + name, value);
    }
    /** The field of the league (30 x 20 m, 2.1 m goals, 1.8 x 3.9 m penalty areas). */
    void SetLeagueField();
    /** The agent aspect of agent id, or null. */
    boost::shared_ptr<oxygen::AgentAspect> Aspect(int id);

    /** A node of the class at the path (installed and linked), or null. */
    template <class T>
    boost::shared_ptr<T> Create(const std::string& className, const std::string& path) {
        return boost::dynamic_pointer_cast<T>(mCore->CreateNode(className, path));
    }

    /** A body (a sphere of radius 0.1 m, 1 kg) in a transform at pos below parent. */
    boost::shared_ptr<oxygen::Body> AddBody(const std::string& parentPath, const std::string& name,
                                            const salt::Vector3f& pos);

    /**
     * The league's field as the soccer classes need it: the soccer variables (league values and
     * rule times as korvanti.rb sets them, recorder paths), the field scene of the repository
     * (ground, the ball "/usr/scene/Ball" on the centre spot, the goal recorders), and the
     * control aspects game state, ball state and, unless referee is given, the referee; then
     * the cache refresh of the whole tree, as the start-up scripts run it.
     */
    void BuildField(
        boost::shared_ptr<zeitgeist::Leaf> referee = boost::shared_ptr<zeitgeist::Leaf>());
    /** The cache refresh of the whole tree: the referee reads its parameters again. */
    void RefreshParameters();
    /** cycles simulation steps of 0.02 s: physics, then the control aspects. */
    void Step(int cycles = 1);

    /** Connects agent id with one body (its "torso" at pos, inside a space "space") and an
        AgentState of the team below that torso. */
    boost::shared_ptr<AgentState> AddAgent(int id, TTeamIndex team, const salt::Vector3f& pos);

    boost::shared_ptr<oxygen::Scene> mScene;
    boost::shared_ptr<Ball> mBall;
    boost::shared_ptr<oxygen::Body> mBallBody;
    boost::shared_ptr<GameStateAspect> mGameState;
    boost::shared_ptr<BallStateAspect> mBallState;
    boost::shared_ptr<oxygen::GameControlServer> mGameControl;
};

}  // namespace korvanti_test

#endif
