// The play-mode rules of the referee.
#include <cmath>

#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "plugin/agentstate.h"
#include "plugin/ballstateaspect.h"
#include "plugin/corecache.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "plugin/soccerruleaspect.h"
#include "zeitgeist/logserver.h"

namespace {
// The game control server of the BeforeKickOff rule, kept once found.
CoreCache<boost::shared_ptr<oxygen::GameControlServer> > sKickOffGameControl;
// Distance of the corner spot from both lines, m.
const float kCornerInset = 0.05f;
// GameOver times: the game counts as finished, then the run is asked to end, s.
const float kFinishedAfter = 9.0f;
const float kQuitAfter = 10.0f;
}  // namespace

bool SoccerRuleAspect::BallPlayedSinceModeChange() const {
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    return mBallState.get()->GetLastCollidingAgent(agent, time) &&
           time > mGameState.get()->GetLastModeChange();
}

bool SoccerRuleAspect::DropBallDue(const GameStateAspect& gameState) const {
    return mDropBallTime > 0 && gameState.GetModeTime() > mDropBallTime;
}

void SoccerRuleAspect::HandleBeforeKickOff() {
    boost::shared_ptr<oxygen::GameControlServer>& gameControl = sKickOffGameControl.For(*this);
    if (!gameControl) {
        gameControl = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            GetCore()->Get("/sys/server/gamecontrol"));
    }
    if (!gameControl) {
        GetLog()->Error() << "(SoccerRuleAspect) Error: can't get GameControlServer.\n";
        return;
    }
    if (gameControl->GetAgentCount() == 0) return;
    MoveBall(salt::Vector3f(0, 0, mBallRadius));
    ClearTeamFromArea(mRightHalf, mFreeKickMoveDist, TI_LEFT);
    ClearTeamFromArea(mLeftHalf, mFreeKickMoveDist, TI_RIGHT);
    if (!mAutomaticKickOff) return;
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (gameState->GetModeTime() > mWaitBeforeKickOff) gameState->KickOff(TI_NONE);
}

void SoccerRuleAspect::HandleKickOff(TTeamIndex team) {
    ClearForKickOff(team);
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (DropBallDue(*gameState)) {
        DropBall(mBallBody->GetPosition());
        return;
    }
    if (BallPlayedSinceModeChange()) gameState->SetPlayMode(PM_PLAY_ON);
}

void SoccerRuleAspect::HandlePlayOn() {
    if (CheckGoalScored()) return;
    CheckBallOut();
}

bool SoccerRuleAspect::CheckGoalScored() {
    const TTeamIndex goal = mBallState.get()->GetGoalState();
    // A ball that went over the crossbar or beside a post is out, wherever it lands.
    if (goal == TI_NONE || mGoalLineCrossing == GoalLineCrossing::kOutsideGoal) return false;
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (goal == TI_LEFT) {
        gameState->ScoreTeam(TI_RIGHT);
        gameState->SetPlayMode(PM_GOAL_RIGHT);
    } else {
        gameState->ScoreTeam(TI_LEFT);
        gameState->SetPlayMode(PM_GOAL_LEFT);
    }
    return true;
}

void SoccerRuleAspect::UpdateGoalLineCrossing(const salt::Vector3f& ball) {
    const float whollyOver = mFieldLength / 2 + mBallRadius;
    // Written so that a ball at not-a-number counts as not over.
    if (!(std::fabs(ball.x()) >= whollyOver)) {
        mGoalLineCrossing = GoalLineCrossing::kNone;
        return;
    }
    const salt::Vector3f& start = mBallAtStepStart;
    // Judged in the step that took it over.
    if (std::fabs(start.x()) >= whollyOver) return;
    // Where the ball's path met the plane at which it is wholly over: within one step the path
    // is a straight line to well under a millimetre. Its centre must be within the goal's
    // mouth, as on the line between the posts.
    const float planeX = ball.x() > 0 ? whollyOver : -whollyOver;
    const float share = (planeX - start.x()) / (ball.x() - start.x());
    const float y = start.y() + share * (ball.y() - start.y());
    const float z = start.z() + share * (ball.z() - start.z());
    mGoalLineCrossing = std::fabs(y) < mGoalWidth / 2 && z < mGoalHeight
                            ? GoalLineCrossing::kIntoGoal
                            : GoalLineCrossing::kOutsideGoal;
}

bool SoccerRuleAspect::BallMayBeAGoal(const salt::Vector3f& ball) const {
    const float whollyOver = mFieldLength / 2 + mBallRadius;
    // On the line, a ball between the posts is in play at any height: it may still come back.
    if (std::fabs(ball.x()) < whollyOver) return std::fabs(ball.y()) < mGoalWidth / 2;
    // The goal volumes start where the ball is wholly over the line; the collision pass sees
    // the positions before each physics step, so a ball that got there in the step's last
    // physics step meets them only in the next step.
    return mGoalLineCrossing == GoalLineCrossing::kIntoGoal &&
           std::fabs(mBallAtStepStart.x()) < whollyOver;
}

void SoccerRuleAspect::CheckBallOut() {
    boost::shared_ptr<BallStateAspect> ballState = mBallState.get();
    if (ballState->GetBallOnField()) {
        mFreeKickPos = ballState->GetLastValidBallPosition();
        return;
    }
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    if (!ballState->GetLastCollidingAgent(agent, time)) return;
    boost::shared_ptr<AgentState> agentState;
    if (!SoccerBase::GetAgentState(agent, agentState)) return;
    const TTeamIndex toucher = agentState->GetTeamIndex();
    const salt::Vector3f ball = mBallBody->GetPosition();
    const float halfLength = mFieldLength / 2;
    const float halfWidth = mFieldWidth / 2;
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();

    if (std::fabs(ball.x()) >= halfLength) {
        // A ball on the line between the posts is in play, as in the league.
        if (BallMayBeAGoal(ball)) return;
        const float cornerY = ball.y() > 0 ? halfWidth - kCornerInset : -halfWidth + kCornerInset;
        const bool leftGoalLine = ball.x() < 0;
        if (toucher == TI_LEFT) {
            if (leftGoalLine) {
                mFreeKickPos = salt::Vector3f(-halfLength + kCornerInset, cornerY, mBallRadius);
                gameState->SetPlayMode(PM_CORNER_KICK_RIGHT);
            } else {
                mFreeKickPos = salt::Vector3f(halfLength - mGoalKickDist, 0, mBallRadius);
                gameState->SetPlayMode(PM_GOAL_KICK_RIGHT);
            }
        } else if (leftGoalLine) {
            mFreeKickPos = salt::Vector3f(-halfLength + mGoalKickDist, 0, mBallRadius);
            gameState->SetPlayMode(PM_GOAL_KICK_LEFT);
        } else {
            mFreeKickPos = salt::Vector3f(halfLength - kCornerInset, cornerY, mBallRadius);
            gameState->SetPlayMode(PM_CORNER_KICK_LEFT);
        }
    } else if (std::fabs(ball.y()) >= halfWidth) {
        mFreeKickPos = ballState->GetLastValidBallPosition();
        mFreeKickPos.y() = mFreeKickPos.y() > 0 ? halfWidth : -halfWidth;
        mFreeKickPos.z() = mBallRadius;
        gameState->SetPlayMode(toucher == TI_LEFT ? PM_KICK_IN_RIGHT : PM_KICK_IN_LEFT);
    } else {
        MoveBall(ballState->GetLastValidBallPosition());
    }
}

void SoccerRuleAspect::HandleKickIn(TTeamIndex team) {
    HandleSetPiece(team, false, true);
}

void SoccerRuleAspect::HandleCornerKick(TTeamIndex team) {
    HandleSetPiece(team, false, false);
}

void SoccerRuleAspect::HandleFreeKick(TTeamIndex team) {
    HandleSetPiece(team, true, true);
}

void SoccerRuleAspect::HandleSetPiece(TTeamIndex team, bool freeKick, bool logPlayOn) {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (gameState->GetModeTime() < mKickInPauseTime) return;
    if (freeKick) {
        mFreeKickPos = OutOfPenaltyArea(mFreeKickPos);
        MoveBall(mFreeKickPos);
    }
    ClearTeamNearPoint(mFreeKickPos, mFreeKickDist, mFreeKickMoveDist,
                       SoccerBase::OpponentTeam(team));
    if (DropBallDue(*gameState)) {
        DropBall(mFreeKickPos);
        return;
    }
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    if (!mBallState.get()->GetLastCollidingAgent(agent, time)) {
        if (logPlayOn) {
            GetLog()->Error() << "ERROR: (SoccerRuleAspect) "
                              << "no agent collided yet\n";
        }
        return;
    }
    if (time > gameState->GetLastModeChange()) {
        if (logPlayOn) {
            GetLog()->Error() << "ERROR: (SoccerRuleAspect) "
                              << "Set Playmode to playon\n";
        }
        gameState->SetPlayMode(PM_PLAY_ON);
    } else {
        MoveBall(mFreeKickPos);
    }
}

void SoccerRuleAspect::HandleGoalKick(TTeamIndex team) {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (gameState->GetModeTime() < mKickInPauseTime) return;
    const salt::AABB2& ownArea = team == TI_LEFT ? mLeftPenaltyArea : mRightPenaltyArea;
    ClearTeamFromArea(ownArea, mFreeKickMoveDist, SoccerBase::OpponentTeam(team));
    if (DropBallDue(*gameState)) {
        DropBall(mFreeKickPos);
        return;
    }
    boost::shared_ptr<oxygen::AgentAspect> agent;
    float time = 0.0f;
    if (!mBallState.get()->GetLastCollidingAgent(agent, time)) return;
    if (time <= gameState->GetLastModeChange()) {
        MoveBall(mFreeKickPos);
        return;
    }
    const salt::Vector3f ball = mBallBody->GetPosition();
    if (!ownArea.Contains(salt::Vector2f(ball.x(), ball.y()))) gameState->SetPlayMode(PM_PLAY_ON);
}

void SoccerRuleAspect::HandleGoal() {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (mGoalPauseTime > gameState->GetModeTime()) return;
    MoveBall(salt::Vector3f(0, 0, mBallRadius));
    gameState->KickOff(gameState->GetPlayMode() == PM_GOAL_LEFT ? TI_RIGHT : TI_LEFT);
}

void SoccerRuleAspect::HandleGameOver() {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (gameState->GetModeTime() < kFinishedAfter) return;
    gameState->mFinished = true;
    if (gameState->GetModeTime() < kQuitAfter) return;
    boost::shared_ptr<oxygen::GameControlServer> gameControl =
        boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            GetCore()->Get("/sys/server/gamecontrol"));
    if (gameControl) gameControl->RequestQuit();
}
