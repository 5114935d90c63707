#ifndef KORVANTI_PLUGIN_BALLSTATEASPECT_H
#define KORVANTI_PLUGIN_BALLSTATEASPECT_H

#include "agent/worldmodelids.h"
#include "plugin/soccercontrolaspect.h"
#include "salt/vector.h"

namespace oxygen {
class AgentAspect;
class RecorderHandler;
}  // namespace oxygen

class Ball;
class GameStateAspect;

/**
 * Watches the ball once per simulation step: the last agent to touch it and when, whether it is
 * inside the field and where it last was while inside, and whether it is in a goal. Touches and
 * goals come from the collision recorders of the ball and the goals, which it empties each step.
 */
class BallStateAspect : public SoccerControlAspect {
public:
    BallStateAspect() = default;

    void OnLink() override;
    void OnUnlink() override;
    void Update(float deltaTime) override;

    bool GetLastCollidingAgent(boost::shared_ptr<oxygen::AgentAspect>& agent, float& time) const;
    bool GetLastKickingAgent(boost::shared_ptr<oxygen::AgentAspect>& agent, float& time) const;
    /** Stores the agent with the game time as its touch time. */
    void UpdateLastCollidingAgent(const boost::shared_ptr<oxygen::AgentAspect>& agent);
    void UpdateLastKickingAgent(const boost::shared_ptr<oxygen::AgentAspect>& agent);

    /** The side whose goal the ball entered in the last step, TI_NONE when none. */
    TTeamIndex GetGoalState() const { return mGoalState; }
    bool GetBallOnField() const { return mBallOnField; }
    salt::Vector3f GetLastValidBallPosition() const { return mLastValidBallPos; }

private:
    void CheckBallCollisions();
    void UpdateBallOnField();
    void UpdateLastValidBallPos();
    void UpdateGoalState();
    /** Game time of the bound game state; 0 without one. */
    float GetGameTime() const;

    boost::shared_ptr<Ball> mBall;
    boost::shared_ptr<oxygen::RecorderHandler> mBallRecorder;
    boost::shared_ptr<oxygen::RecorderHandler> mLeftGoalRecorder;
    boost::shared_ptr<oxygen::RecorderHandler> mRightGoalRecorder;
    boost::shared_ptr<oxygen::AgentAspect> mLastCollidingAgent;
    boost::shared_ptr<oxygen::AgentAspect> mLastKickingAgent;
    zeitgeist::CachedPath<GameStateAspect> mGameState;
    // Game times of the last touch and of the last kick, s.
    float mLastCollisionTime = 0.0f;
    float mLastKickTime = 0.0f;
    bool mBallOnField = false;
    // Ball position (field frame, m) at the last update with the ball inside the field.
    salt::Vector3f mLastValidBallPos;
    TTeamIndex mGoalState = TI_NONE;
    // Half the field's length and width, m; read on link.
    float mHalfLength = 50.0f;
    float mHalfWidth = 32.0f;
};

DECLARE_CLASS(BallStateAspect)

#endif
