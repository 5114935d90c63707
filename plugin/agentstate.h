#ifndef KORVANTI_PLUGIN_AGENTSTATE_H
#define KORVANTI_PLUGIN_AGENTSTATE_H

#include <string>

#include "agent/worldmodelids.h"
#include "plugin/objectstate.h"

/**
 * The soccer state of one simulated agent: team, uniform number, battery, temperature, its own
 * last spoken message and the last message heard from a teammate and from an opponent, with a
 * hearing capacity per side that one accepted message spends and every read regains.
 */
class AgentState : public ObjectState {
public:
    AgentState();

    /** Hands the uniform number back to the game state. */
    void OnUnlink() override;
    /** Takes the leading decimal number of id as the uniform number; stores nothing without
        one. */
    void SetID(const std::string& id, int type) override;

    void SetTeamIndex(TTeamIndex index) { mTeamIndex = index; }
    TTeamIndex GetTeamIndex() const { return mTeamIndex; }
    int GetUniformNumber() const { return mUniformNumber; }
    /** Sets the number and its decimal text as the default id. */
    void SetUniformNumber(int number);

    float GetBattery() const { return mBattery; }
    void SetBattery(float battery) { mBattery = battery; }
    /** Takes amount from the battery when that leaves it non-negative; false otherwise. */
    bool ReduceBattery(float amount);
    /** The reported temperature is fixed; the stored one is reported nowhere. */
    float GetTemperature() const { return 23.0f; }
    void SetTemperature(float temperature) { mTemperature = temperature; }

    void AddSelfMessage(const std::string& message);
    /** The own message once: false when it has been read already. */
    bool GetSelfMessage(std::string& message);
    /** Keeps the message when that side's hearing capacity allows one more. */
    void AddHeardMessage(const std::string& message, float direction, bool teammate);
    /** Regains capacity of the side, then hands out its unread message once. */
    bool GetHeardMessage(std::string& message, float& direction, bool teammate);

private:
    // Written by the game state when it hands out a uniform.
    TTeamIndex mTeamIndex = TI_NONE;
    int mUniformNumber = 0;
    // Degrees Celsius; stored only.
    float mTemperature = 20.0f;
    // Battery level, no unit.
    float mBattery = 100.0f;
    std::string mSelfMessage;
    std::string mTeammateMessage;
    // Direction the message came from, as the hearing side gave it.
    float mTeammateDirection = 0.0f;
    std::string mOpponentMessage;
    float mOpponentDirection = 0.0f;
    int mHearCapacityMax = 2;
    int mHearCapacityGain = 1;
    int mHearCost = 2;
    int mTeammateHearCapacity = 2;
    int mOpponentHearCapacity = 2;
    bool mHasSelfMessage = false;
    bool mHasTeammateMessage = false;
    bool mHasOpponentMessage = false;
};

DECLARE_CLASS(AgentState)

#endif
