/*
 * Runs the referee's step: judges how the ball got over a goal line, applies the time limits, then
 * hands over to the handler of the current play mode. Linking binds the game state, the ball state
 * and the ball body, and a step does nothing unless all three are there. UpdateCached turns the
 * soccer variables into the settings and field rectangles of the rules. mBallAtStepStart carries
 * the ball's position from the end of one step into the next, so the order inside Update matters.
 */
#include "plugin/soccerruleaspect.h"

#include "oxygen/physics/body.h"
#include "plugin/ballstateaspect.h"
#include "plugin/corecache.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "zeitgeist/logserver.h"

namespace {

// Marks the core whose first BeforeKickOff step has re-read the parameters (once per process).
CoreCache<bool> sParametersReadAtKickOff;

/** The rectangle that encloses both corners. */
salt::AABB2 Rect(float x1, float y1, float x2, float y2) {
    // Growing the box around both points lets callers pass the corners in any order. This relies
    // on a new AABB2 being empty; a box that began at the origin would stretch the penalty areas
    // to midfield.
    salt::AABB2 rect;
    rect.Encapsulate(salt::Vector2f(x1, y1));
    rect.Encapsulate(salt::Vector2f(x2, y2));
    return rect;
}

// Margin of the halves on their outer sides, m.
const float kHalfMargin = 10.0f;

}  // namespace

void SoccerRuleAspect::OnLink() {
    SoccerControlAspect::OnLink();
    BindControlAspect(mGameState, "GameStateAspect");
    // A failed binding is only logged and linking goes on; Update then skips its steps.
    if (mGameState.expired()) {
        GetLog()->Error() << "(SoccerRuleAspect) ERROR: could not get GameStateAspect\n";
    }
    BindControlAspect(mBallState, "BallStateAspect");
    if (mBallState.expired()) {
        GetLog()->Error() << "(SoccerRuleAspect) ERROR: could not get BallStateAspect\n";
    }
    SoccerBase::GetBallBody(*this, mBallBody);
}

void SoccerRuleAspect::OnUnlink() {
    zeitgeist::Leaf::OnUnlink();
    mGameState.Clear();
    mBallState.Clear();
    mBallBody.reset();
}

// A variable the scripts don't set leaves its member as it was, so the defaults, or the values of
// an earlier pass, stay in force. The rectangles are rebuilt last because they depend on the
// lengths read before them.
void SoccerRuleAspect::UpdateCached() {
    SoccerControlAspect::UpdateCached();
    SoccerBase::GetSoccerVar(*this, "BallRadius", mBallRadius);
    SoccerBase::GetSoccerVar(*this, "RuleGoalPauseTime", mGoalPauseTime);
    SoccerBase::GetSoccerVar(*this, "RuleKickInPauseTime", mKickInPauseTime);
    SoccerBase::GetSoccerVar(*this, "RuleHalfTime", mHalfTime);
    SoccerBase::GetSoccerVar(*this, "RuleDropBallTime", mDropBallTime);
    SoccerBase::GetSoccerVar(*this, "FieldLength", mFieldLength);
    SoccerBase::GetSoccerVar(*this, "FieldWidth", mFieldWidth);
    SoccerBase::GetSoccerVar(*this, "GoalWidth", mGoalWidth);
    SoccerBase::GetSoccerVar(*this, "FreeKickDistance", mFreeKickDist);
    // Read into a copy, so that a rejected value never reaches the member: with 15.15 in force, a
    // variable of -2 is logged and 15.15 stays.
    float moveDist = mFreeKickMoveDist;
    if (SoccerBase::GetSoccerVar(*this, "FreeKickMoveDist", moveDist)) {
        // A negative distance would reverse the draw ranges of the clearing.
        if (moveDist >= 0.0f) {
            mFreeKickMoveDist = moveDist;
        } else {
            GetLog()->Error() << "(SoccerRuleAspect) ERROR: soccer variable 'FreeKickMoveDist' "
                              << moveDist << " is negative; keeping " << mFreeKickMoveDist << "\n";
        }
    }
    SoccerBase::GetSoccerVar(*this, "GoalKickDist", mGoalKickDist);
    SoccerBase::GetSoccerVar(*this, "AutomaticKickOff", mAutomaticKickOff);
    SoccerBase::GetSoccerVar(*this, "WaitBeforeKickOff", mWaitBeforeKickOff);
    SoccerBase::GetSoccerVar(*this, "SingleHalfTime", mSingleHalfTime);
    SoccerBase::GetSoccerVar(*this, "UseOffside", mUseOffside);
    // The league's penalty area until the scripts name one.
    float penaltyLength = 1.8f;
    // These two are locals, so each refresh starts again from the defaults instead of keeping the
    // values read last.
    float penaltyWidth = 3.9f;
    SoccerBase::GetSoccerVar(*this, "PenaltyLength", penaltyLength);
    SoccerBase::GetSoccerVar(*this, "PenaltyWidth", penaltyWidth);
    SoccerBase::GetSoccerVar(*this, "GoalHeight", mGoalHeight);

    const float l = mFieldLength;
    const float w = mFieldWidth;
    // The penalty width is what the area adds to the goal width, half on each side: a goal of 2.1
    // and a width of 3.9 give 6 m in all, so y runs from -3 to 3.
    const float areaHalfWidth = (mGoalWidth + penaltyWidth) / 2;
    // On a 30 by 20 field this half covers x from 0 to 25 and y from -20 to 20. The margin is left
    // off at the halfway line, where both halves meet at x = 0.
    mRightHalf = Rect(0, -w / 2 - kHalfMargin, l / 2 + kHalfMargin, w / 2 + kHalfMargin);
    mLeftHalf = Rect(-l / 2 - kHalfMargin, -w / 2 - kHalfMargin, 0, w / 2 + kHalfMargin);
    mRightPenaltyArea = Rect(l / 2 - penaltyLength, -areaHalfWidth, l / 2, areaHalfWidth);
    mLeftPenaltyArea = Rect(-l / 2, -areaHalfWidth, -l / 2 + penaltyLength, areaHalfWidth);
}

void SoccerRuleAspect::Update(float deltaTime) {
    (void)deltaTime;
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    if (!gameState || mBallState.expired() || !mBallBody) return;
    // The goal rules need to know where the ball got over a goal line before they run.
    UpdateGoalLineCrossing(mBallBody->GetPosition());
    ApplyRule(*gameState);
    // The goal line's call in the next step needs where the ball begins it, after any placing.
    mBallAtStepStart = mBallBody->GetPosition();
}

void SoccerRuleAspect::ApplyRule(GameStateAspect& gameState) {
    // Runs before the mode is read, so a half that ends in this step is already handled under its
    // new mode.
    CheckHalfTime();
    const TPlayMode mode = gameState.GetPlayMode();
    // The cast turns a negative mode into a huge number, so one comparison rejects values on both
    // sides of the range.
    if (static_cast<unsigned>(mode) > PM_FREE_KICK_RIGHT) {
        GetLog()->Error() << "ERROR: (SoccerRuleAspect) unknown play mode "
                          << static_cast<int>(mode) << "\n";
        return;
    }
    // After a reset the step ends here, and the handler of the mode first runs in the next step,
    // on the replaced ball.
    if (ResetNonFiniteBall()) return;

    switch (mode) {
        case PM_BEFORE_KICK_OFF: {
            // A reference to this core's flag, so setting it below is remembered. The refresh
            // comes before the handler so that the first kick-off step already uses variables set
            // since the last refresh.
            bool& read = sParametersReadAtKickOff.For(*this);
            if (!read) {
                UpdateCached();
                read = true;
            }
            HandleBeforeKickOff();
            break;
        }
        case PM_KICK_OFF_LEFT:
            HandleKickOff(TI_LEFT);
            break;
        case PM_KICK_OFF_RIGHT:
            HandleKickOff(TI_RIGHT);
            break;
        case PM_PLAY_ON:
            HandlePlayOn();
            break;
        case PM_KICK_IN_LEFT:
            HandleKickIn(TI_LEFT);
            break;
        case PM_KICK_IN_RIGHT:
            HandleKickIn(TI_RIGHT);
            break;
        case PM_CORNER_KICK_LEFT:
            HandleCornerKick(TI_LEFT);
            break;
        case PM_CORNER_KICK_RIGHT:
            HandleCornerKick(TI_RIGHT);
            break;
        case PM_GOAL_KICK_LEFT:
            HandleGoalKick(TI_LEFT);
            break;
        case PM_GOAL_KICK_RIGHT:
            HandleGoalKick(TI_RIGHT);
            break;
        case PM_GAME_OVER:
            HandleGameOver();
            break;
        case PM_GOAL_LEFT:
        case PM_GOAL_RIGHT:
            HandleGoal();
            break;
        case PM_FREE_KICK_LEFT:
            HandleFreeKick(TI_LEFT);
            break;
        case PM_FREE_KICK_RIGHT:
            HandleFreeKick(TI_RIGHT);
            break;
        default:  // the offside modes have no rule
            break;
    }
}

// Game time is compared as running on through both halves: with halves of 135 s the first ends at
// 135 and the game at 270. Moving to half 2 keeps the first branch from firing again in the next
// step. The game state is used unchecked here, as Update has already made sure of it.
void SoccerRuleAspect::CheckHalfTime() {
    boost::shared_ptr<GameStateAspect> gameState = mGameState.get();
    const float t = gameState->GetTime();
    const int half = gameState->GetGameHalf();
    if (half == 1 && t >= mHalfTime) {
        if (mSingleHalfTime) {
            gameState->SetPlayMode(PM_GAME_OVER);
        } else {
            gameState->SetPlayMode(PM_BEFORE_KICK_OFF);
            gameState->SetGameHalf(2);
        }
    } else if (half == 2 && t >= 2 * mHalfTime) {
        gameState->SetPlayMode(PM_GAME_OVER);
    }
}

bool SoccerRuleAspect::ResetNonFiniteBall() {
    const salt::Vector3f pos = mBallBody->GetPosition();
    const salt::Vector3f vel = mBallBody->GetVelocity();
    // The velocity is tested too, because a position can still be finite when the velocity no
    // longer is.
    if (salt::IsFinite(pos) && salt::IsFinite(vel)) return false;
    const salt::Vector3f last = mBallState.get()->GetLastValidBallPosition();
    GetLog()->Error() << "(SoccerRuleAspect) ERROR: the ball left the physics' range; put back at ("
                      << last.x() << ", " << last.y() << ")\n";
    // Only x and y of the last valid position are used; the height is that of a placed ball.
    // MoveBall also stops the ball, without which a non-finite velocity would trigger the reset
    // again.
    MoveBall(salt::Vector3f(last.x(), last.y(), mBallRadius));
    return true;
}

void CLASS(SoccerRuleAspect)::DefineClass() {
    AddBaseClass("SoccerControlAspect");
}
