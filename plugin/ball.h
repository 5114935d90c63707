#ifndef KORVANTI_PLUGIN_BALL_H
#define KORVANTI_PLUGIN_BALL_H

#include "oxygen/transform.h"
#include "salt/vector.h"

namespace oxygen {
class AgentAspect;
class Body;
}  // namespace oxygen

class BallStateAspect;

/**
 * The soccer ball's scene node: a transform whose body an agent can push with a force and a
 * torque for a number of physics steps; the pushing agent counts as the last to touch the ball.
 */
class Ball : public oxygen::Transform {
public:
    Ball() = default;

    /** Applies the pending push for one physics step. */
    void PrePhysicsUpdateInternal(float deltaTime) override;

    /** Schedules a push of force and torque (world frame) for steps physics steps; a request of
        the agent whose push is still running is ignored. */
    void SetKickForce(int steps, const salt::Vector3f& force, const salt::Vector3f& torque,
                      const boost::shared_ptr<oxygen::AgentAspect>& agent);

private:
    // Physics steps in which the pending push is still applied.
    int mForceSteps = 0;
    // Pending force (N) and torque (N m), world frame.
    salt::Vector3f mForce;
    salt::Vector3f mTorque;
    // The ball's body, found at the first push request.
    boost::shared_ptr<oxygen::Body> mBody;
    // Agent of the pending push (kept after the push ends).
    boost::shared_ptr<oxygen::AgentAspect> mForceAgent;
    // Found at the first step that applies a push. Weak: the aspect holds the ball.
    boost::weak_ptr<BallStateAspect> mBallStateAspect;
};

DECLARE_CLASS(Ball)

#endif
