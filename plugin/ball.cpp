/*
 * Spreads an agent's push over several physics steps. SetKickForce stores a single pending push,
 * and PrePhysicsUpdateInternal adds it to the body before a step and counts down until none is
 * left, each time naming the pusher to BallStateAspect as the last to touch the ball.
 */
#include "plugin/ball.h"

#include "oxygen/agentaspect.h"
#include "oxygen/physics/body.h"
#include "plugin/ballstateaspect.h"
#include "zeitgeist/core.h"

void Ball::SetKickForce(int steps, const salt::Vector3f& force, const salt::Vector3f& torque,
                        const boost::shared_ptr<oxygen::AgentAspect>& agent) {
    // Only the same agent is held off; another agent's request replaces the running push and its
    // count.
    if (mForceSteps >= 1 && agent == mForceAgent) return;
    mForceSteps = steps;
    mForce = force;
    mTorque = torque;
    mForceAgent = agent;
    if (!mBody) mBody = oxygen::Body::GetPlainChild(*this);
}

void Ball::PrePhysicsUpdateInternal(float deltaTime) {
    oxygen::Transform::PrePhysicsUpdateInternal(deltaTime);
    if (!mBody || mForceSteps <= 0) return;
    boost::shared_ptr<BallStateAspect> ballState = mBallStateAspect.lock();
    if (!ballState) {
        boost::shared_ptr<zeitgeist::Core> core = GetCore();
        if (core) {
            ballState = boost::dynamic_pointer_cast<BallStateAspect>(
                core->Get("/sys/server/gamecontrol/BallStateAspect"));
        }
        // Returning before the countdown keeps the push pending until the aspect is found.
        if (!ballState) return;
        mBallStateAspect = ballState;
    }
    // A ball at rest sleeps, and a sleeping body ignores forces.
    mBody->Enable();
    mBody->AddForce(mForce);
    mBody->AddTorque(mTorque);
    ballState->UpdateLastCollidingAgent(mForceAgent);
    --mForceSteps;
}

void CLASS(Ball)::DefineClass() {
    AddBaseClass("oxygen/Transform");
}
