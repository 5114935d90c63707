/*
 * Derives the ball's state from collision recorders and its position. OnLink collects the ball,
 * the recorders, the game state and the field size; Update then does nothing unless the ball and
 * all three recorders were found. Touches arrive by two routes, the ball's recorder and direct
 * calls of UpdateLastCollidingAgent, and the later one wins. Kicks come only through
 * UpdateLastKickingAgent.
 */
#include "plugin/ballstateaspect.h"

#include <cmath>

#include "oxygen/agentaspect.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/recorderhandler.h"
#include "plugin/ball.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"

void BallStateAspect::OnLink() {
    SoccerControlAspect::OnLink();
    SoccerBase::GetBall(*this, mBall);
    mBallRecorder = GetBallRecorder();
    mLeftGoalRecorder = GetLeftGoalRecorder();
    mRightGoalRecorder = GetRightGoalRecorder();
    BindControlAspect(mGameState, "GameStateAspect");
    float width = kDefaultFieldWidth;
    SoccerBase::GetSoccerVar(*this, "FieldWidth", width);
    float length = kDefaultFieldLength;
    SoccerBase::GetSoccerVar(*this, "FieldLength", length);
    mHalfWidth = 0.5f * width;
    mHalfLength = 0.5f * length;
}

void BallStateAspect::OnUnlink() {
    SoccerControlAspect::OnUnlink();
    mBallRecorder.reset();
    mLastCollidingAgent.reset();
    mLeftGoalRecorder.reset();
    mRightGoalRecorder.reset();
    mGameState.Clear();
}

float BallStateAspect::GetGameTime() const {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    return gameState ? gameState->GetTime() : 0.0f;
}

bool BallStateAspect::GetLastCollidingAgent(boost::shared_ptr<oxygen::AgentAspect>& agent,
                                            float& time) const {
    // Both outputs are written even when the result is false, which means that no agent is stored.
    agent = mLastCollidingAgent;
    time = mLastCollisionTime;
    return static_cast<bool>(agent);
}

bool BallStateAspect::GetLastKickingAgent(boost::shared_ptr<oxygen::AgentAspect>& agent,
                                          float& time) const {
    agent = mLastKickingAgent;
    time = mLastKickTime;
    return static_cast<bool>(agent);
}

void BallStateAspect::UpdateLastCollidingAgent(
    const boost::shared_ptr<oxygen::AgentAspect>& agent) {
    mLastCollidingAgent = agent;
    mLastCollisionTime = GetGameTime();
}

void BallStateAspect::UpdateLastKickingAgent(const boost::shared_ptr<oxygen::AgentAspect>& agent) {
    mLastKickingAgent = agent;
    mLastKickTime = GetGameTime();
}

void BallStateAspect::Update(float deltaTime) {
    (void)deltaTime;
    if (!mBall || !mBallRecorder || !mLeftGoalRecorder || !mRightGoalRecorder) return;
    CheckBallCollisions();
    // This must run before UpdateLastValidBallPos, which relies on the flag set here.
    UpdateBallOnField();
    UpdateLastValidBallPos();
    UpdateGoalState();
}

void BallStateAspect::CheckBallCollisions() {
    std::list<boost::shared_ptr<oxygen::AgentAspect> > agents;
    mBallRecorder->GetParentsSupportingClass<oxygen::AgentAspect>(agents);
    // When several agents touched the ball, the first in the list counts; with none, the earlier
    // agent and time stay.
    if (!agents.empty()) UpdateLastCollidingAgent(agents.front());
    mBallRecorder->Clear();
}

void BallStateAspect::UpdateBallOnField() {
    const salt::Vector3f pos = mBall->GetWorldTransform().Pos();
    // The lines themselves are outside: on a field 100 m long, x = 49.9 is inside and x = 50 is
    // not.
    mBallOnField = std::fabs(pos.x()) < mHalfLength && std::fabs(pos.y()) < mHalfWidth;
}

void BallStateAspect::UpdateLastValidBallPos() {
    if (mBallOnField) mLastValidBallPos = mBall->GetWorldTransform().Pos();
}

void BallStateAspect::UpdateGoalState() {
    std::list<boost::shared_ptr<Ball> > balls;
    mLeftGoalRecorder->GetParentsSupportingClass<Ball>(balls);
    if (!balls.empty()) {
        mGoalState = TI_LEFT;
    } else {
        // The right goal is asked only while the list is still empty, so the left goal wins if
        // both recorded the ball.
        mRightGoalRecorder->GetParentsSupportingClass<Ball>(balls);
        mGoalState = balls.empty() ? TI_NONE : TI_RIGHT;
    }
    // Both are emptied whichever goal was read, or an old contact would count again in the next
    // step.
    mLeftGoalRecorder->Clear();
    mRightGoalRecorder->Clear();
}

void CLASS(BallStateAspect)::DefineClass() {
    AddBaseClass("SoccerControlAspect");
}
