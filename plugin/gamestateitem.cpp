/*
 * Feeds monitors the game state while sending little twice. GetInitialPredicates sends the fixed
 * data and clears the memory of what was sent; each GetPredicates call then sends the time and
 * compares the rest with that memory. The memory belongs to the item, not to a single monitor, so
 * after a reset the next update carries the full state again.
 */
#include "plugin/gamestateitem.h"

#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"

namespace {

// Each entry is both the variable to look up and the name of the predicate sent; one that cannot
// be read is left out.
const char* const kInitialVariables[] = {
    "FieldLength",       "FieldWidth", "FieldHeight",       "GoalWidth",
    "GoalDepth",         "GoalHeight", "BorderSize",        "FreeKickDistance",
    "WaitBeforeKickOff", "AgentMass",  "AgentRadius",       "AgentMaxSpeed",
    "BallRadius",        "BallMass",   "RuleGoalPauseTime", "RuleKickInPauseTime",
    "RuleHalfTime"};

template <class T>
void AddPredicate(oxygen::PredicateList& predicates, const std::string& name, const T& value) {
    oxygen::Predicate& predicate = predicates.AddPredicate();
    predicate.name = name;
    predicate.parameter.AddValue(value);
}

/** Sends value when it differs from last, which then takes it. */
void AddChanged(oxygen::PredicateList& predicates, const char* name, int value, int& last) {
    // The caller's last value is updated only on sending, so it holds what was last sent.
    if (value == last) return;
    AddPredicate(predicates, name, value);
    last = value;
}

}  // namespace

void GameStateItem::OnLink() {
    oxygen::MonitorItem::OnLink();
    SoccerBase::GetGameStateAspect(*this, mGameState);
}

void GameStateItem::OnUnlink() {
    oxygen::MonitorItem::OnUnlink();
    mGameState.reset();
}

void GameStateItem::ResetSentState() {
    mLeftTeamSent = false;
    mRightTeamSent = false;
    // These start values match no real state: halves are 1 or 2 and scores start at 0, so the next
    // comparison finds a difference and sends even a score of 0.
    mLastHalf = 0;
    mLastLeftScore = -1;
    mLastRightScore = -1;
    mLastPlayMode = PM_UNKNOWN;
}

void GameStateItem::GetInitialPredicates(oxygen::PredicateList& predicates) {
    ResetSentState();
    for (const char* name : kInitialVariables) {
        float value = 0.0f;
        if (SoccerBase::GetSoccerVar(*this, name, value)) AddPredicate(predicates, name, value);
    }
    oxygen::Predicate& modes = predicates.AddPredicate();
    modes.name = "play_modes";
    // Names go out in enumerator order, because updates send the play mode as a number: its offset
    // from PM_BEFORE_KICK_OFF is the name's place in this list. A new mode has to keep the range
    // unbroken.
    for (int mode = PM_BEFORE_KICK_OFF; mode <= PM_FREE_KICK_RIGHT; ++mode) {
        modes.parameter.AddValue(SoccerBase::PlayModeName(mode));
    }
}

void GameStateItem::GetPredicates(oxygen::PredicateList& predicates) {
    if (!mGameState) return;
    AddPredicate(predicates, "time", mGameState->GetTime());
    const TTeamIndex sides[] = {TI_LEFT, TI_RIGHT};
    for (TTeamIndex side : sides) {
        bool& sent = side == TI_LEFT ? mLeftTeamSent : mRightTeamSent;
        const std::string name = mGameState->GetTeamName(side);
        // An empty name is not marked as sent, so the team is announced in the first update after
        // it gets a name, and then once until the next reset.
        if (sent || name.empty()) continue;
        AddPredicate(predicates, side == TI_LEFT ? "team_left" : "team_right", name);
        sent = true;
    }
    AddChanged(predicates, "half", mGameState->GetGameHalf(), mLastHalf);
    AddChanged(predicates, "score_left", mGameState->GetScore(TI_LEFT), mLastLeftScore);
    AddChanged(predicates, "score_right", mGameState->GetScore(TI_RIGHT), mLastRightScore);
    AddChanged(predicates, "play_mode", mGameState->GetPlayMode(), mLastPlayMode);
}

void CLASS(GameStateItem)::DefineClass() {
    AddBaseClass("MonitorItem");
}
