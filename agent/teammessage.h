#ifndef KORVANTI_AGENT_TEAMMESSAGE_H
#define KORVANTI_AGENT_TEAMMESSAGE_H

#include <salt/vector.h>

#include <cstdint>

#include "agent/decisiontypes.h"

// The writer of the team message ("say"): 20 characters, each a base-84 digit
// written as 42 + d, so the text never holds a blank or a parenthesis.
constexpr int kTeamMessageLength = 20;
// A digit d is written as the character kTeamDigitZero + d; numbers are written in base 84.
constexpr int kTeamDigitBase = 84;
constexpr char kTeamDigitZero = '*';

// What one team message tells.
struct TeamMessageContent {
    int mUnum = 0;               // sender's uniform number; 0 (not yet told) counts as 1
    int64_t mCycle = 0;          // message cycle number (TeamMessageCycle)
    bool mFallen = false;        // the sender's running action is "getup" or "block"
    bool mSeesBall = false;      // the ball was seen in the last vision message
    salt::Vector2f mBallPos;     // ball, field frame, metres
    salt::Vector2f mMyPos;       // sender, field frame, metres
    salt::Vector2f mBallLocal;   // ball, agent frame, metres (gives the bearing)
    int mRoles[kTeamSize] = {};  // told TRole of uniform number k at index k - 1
};

// Cycle number of the simulation time: trunc((t + 0.006) / 0.02).
int64_t TeamMessageCycle(float simTime);

// True when the player with this uniform number (0 counts as 1) speaks in this cycle.
bool IsOwnSayCycle(int64_t cycle, int unum);

// Code of one field coordinate in metres, kept within 0..4999 so that a position
// off the field (or not known yet) never spills into the next field of the message.
int CoordinateCode(float metres);

// Writes the 20 message characters (no terminator).
void EncodeTeamMessage(const TeamMessageContent& content, char out[kTeamMessageLength]);

#endif
