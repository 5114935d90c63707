/*
 * Keeps one agent's identity, battery and messages between the code that writes them and the code
 * that reads them. The uniform number and the id text are set together, and unlinking gives the
 * number back for the agent's team. Messages wait in single slots, each with a flag that reading
 * clears. Heard messages also draw on a capacity per side, which only reads refill.
 */
#include "plugin/agentstate.h"

#include <sstream>

#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "zeitgeist/logserver.h"

AgentState::AgentState() {
    SetUniformNumber(0);
}

void AgentState::OnUnlink() {
    SoccerNode::OnUnlink();
    // An agent without a side was never handed a number (the debug-mode robot): nothing to give
    // back, and no failure to report.
    if (mTeamIndex == TI_NONE) return;
    boost::shared_ptr<GameStateAspect> gameState;
    if (SoccerBase::GetGameStateAspect(*this, gameState)) {
        gameState->ReturnUniform(mTeamIndex, mUniformNumber);
    } else {
        GetLog()->Error() << "ERROR: (AgentState::OnUnlink) could not get game state\n";
    }
}

void AgentState::SetUniformNumber(int number) {
    mUniformNumber = number;
    ObjectState::SetID(std::to_string(number), PT_DEFAULT);
}

void AgentState::SetID(const std::string& id, int type) {
    std::istringstream in(id);
    int number = 0;
    // Text with no leading number, or one too large for int, leaves both number and id unchanged;
    // "7x" stores 7 but keeps "7x" as the id.
    if (!(in >> number)) return;
    mUniformNumber = number;
    ObjectState::SetID(id, type);
}

bool AgentState::ReduceBattery(float amount) {
    const float left = mBattery - amount;
    // The negated test also refuses a NaN result; draining to exactly 0 succeeds.
    if (!(left >= 0.0f)) return false;
    mBattery = left;
    return true;
}

void AgentState::AddSelfMessage(const std::string& message) {
    // A newer message replaces an unread one.
    mSelfMessage = message;
    mHasSelfMessage = true;
}

bool AgentState::GetSelfMessage(std::string& message) {
    if (!mHasSelfMessage) return false;
    message = mSelfMessage;
    mHasSelfMessage = false;
    return true;
}

void AgentState::AddHeardMessage(const std::string& message, float direction, bool teammate) {
    int& capacity = teammate ? mTeammateHearCapacity : mOpponentHearCapacity;
    // With the defaults, one message takes capacity from 2 to 0, so later ones are dropped until
    // two reads restore it.
    if (capacity < mHearCost) return;
    capacity -= mHearCost;
    if (teammate) {
        mTeammateMessage = message;
        mTeammateDirection = direction;
        mHasTeammateMessage = true;
    } else {
        mOpponentMessage = message;
        mOpponentDirection = direction;
        mHasOpponentMessage = true;
    }
}

bool AgentState::GetHeardMessage(std::string& message, float& direction, bool teammate) {
    int& capacity = teammate ? mTeammateHearCapacity : mOpponentHearCapacity;
    // Refills even when no message is waiting; otherwise a spent side would stay deaf.
    if (capacity < mHearCapacityMax) capacity += mHearCapacityGain;
    bool& has = teammate ? mHasTeammateMessage : mHasOpponentMessage;
    if (!has) return false;
    message = teammate ? mTeammateMessage : mOpponentMessage;
    direction = teammate ? mTeammateDirection : mOpponentDirection;
    has = false;
    return true;
}

void CLASS(AgentState)::DefineClass() {
    AddBaseClass("ObjectState");
}
