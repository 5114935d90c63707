// Perception parsing and team-message reading: predicates of one message into the state.
// The text comes from the network: every value is checked before it is stored.
#include <cmath>
#include <iostream>

#include "agent/teammessage.h"
#include "agent/worldmodel.h"
#include "zeitgeist/logserver.h"

using oxygen::Predicate;
using salt::Vector2f;
using salt::Vector3f;
using zeitgeist::ParameterList;

namespace {

// The own team's name, as the init message announces it.
const char* const kTeamName = "Korvanti";
// Team message digits: '*' (0) to '}' (83).
const int kDigitBase = 42;
// This is both the count of digit values and the base of DecodeNumber. The highest accepted
// character code is 42 + 83 = 125, so the range check in ParseHear uses a strict upper bound.
const int kDigitLimit = 84;

// No reading of any unit (metres, degrees, newtons, seconds) comes near this; larger values
// would overflow the sums and products that follow them into infinities.
const double kReadingLimit = 1e6;

// Reads the value at it as a plausible reading; advances on success only.
bool ReadFloat(const ParameterList& list, ParameterList::TIterator& it, float& out) {
    double d = 0;
    // The comparison is negated on purpose: a NaN fails every comparison, so it is rejected here
    // along with values beyond the limit. On failure neither out nor it changes, and callers can
    // keep their previous reading.
    if (!list.GetValue(it, d) || !(std::fabs(d) <= kReadingLimit)) return false;
    out = static_cast<float>(d);
    ++it;
    return true;
}

// The first value of the named sub-list of list, as a float.
bool ReadNamedFloat(const ParameterList& list, const std::string& name, float& out) {
    ParameterList::TIterator it;
    const ParameterList* sub = Predicate::FindParameter(list, name, it);
    return sub != nullptr && ReadFloat(*sub, it, out);
}

// Three floats of the named sub-list; all or nothing, so a short list stores no half vector.
bool ReadNamedVector(const ParameterList& list, const std::string& name, float (&out)[3]) {
    ParameterList::TIterator it;
    const ParameterList* sub = Predicate::FindParameter(list, name, it);
    if (sub == nullptr) return false;
    float v[3];
    for (float& c : v) {
        if (!ReadFloat(*sub, it, c)) return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = v[i];
    return true;
}

// Goes through the array overload, so the vector keeps its old value unless all three components
// are present and plausible.
bool ReadNamedVector(const ParameterList& list, const std::string& name, Vector3f& out) {
    float v[3];
    if (!ReadNamedVector(list, name, v)) return false;
    out = Vector3f(v[0], v[1], v[2]);
    return true;
}

bool ReadNamedText(const ParameterList& list, const std::string& name, std::string& out) {
    ParameterList::TIterator it;
    const ParameterList* sub = Predicate::FindParameter(list, name, it);
    return sub != nullptr && sub->GetValue(it, out);
}

bool ReadNamedInt(const ParameterList& list, const std::string& name, int& out) {
    ParameterList::TIterator it;
    const ParameterList* sub = Predicate::FindParameter(list, name, it);
    return sub != nullptr && sub->GetValue(it, out);
}

// Base-84 number of message characters [first, last), least significant first.
uint64_t DecodeNumber(const std::string& msg, size_t first, size_t last) {
    uint64_t value = 0;
    // Runs from the last character down, so the first one ends up with weight 1. The characters
    // "+," hold the digits 1 and 2 and give 1 + 2 * 84 = 169. Callers must have checked the
    // character range, since a negative digit would wrap in the unsigned sum; up to ten digits fit
    // into 64 bits.
    for (size_t i = last; i > first; --i) value = value * kDigitLimit + (msg[i - 1] - kDigitBase);
    return value;
}

// Unpacks two coordinates of 5000 steps each, x in the low part and y above it, both mapped to
// [-17, 17) in steps of 0.0068. Code 6252500 is 2500 + 5000 * 1250, which gives x = 0 and y =
// -8.5. Four base-84 digits reach 49787135, enough for the 25 million combinations.
Vector2f DecodePosition(uint64_t code) {
    const double x = static_cast<double>(code % 5000) / 5000 * 34 - 17;
    const double y = static_cast<double>((code / 5000) % 5000) / 5000 * 34 - 17;
    return Vector2f(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

// Handlers run in message order and share state: ParseHear relies on the mSimTime, mUnum and mSeen
// that earlier predicates have left. Text that yields no predicate list changes nothing.
void WorldModel::ParsePerception(const std::string& message) {
    const boost::shared_ptr<oxygen::PredicateList> predicates = mParser->Parse(message);
    if (!predicates) return;
    for (const Predicate& pred : *predicates) {
        const std::string& name = pred.name;
        if (name.empty()) continue;
        // The first letter alone selects the handler, and case matters: 'H' is a hinge joint, 'h'
        // a heard message. Only 'G' needs the second letter as well.
        switch (name[0]) {
            case 'F':
                ParseForce(pred);
                break;
            case 'G':
                if (name.size() > 1 && name[1] == 'S') ParseGameState(pred);
                if (name.size() > 1 && name[1] == 'Y') ParseGyro(pred);
                break;
            case 'H':
                ParseHingeJoint(pred);
                break;
            case 'S':
                ParseSee(pred);
                break;
            case 'U':
                ParseUniversalJoint(pred);
                break;
            case 'h':
                ParseHear(pred);
                break;
            case 't':
                ParseTime(pred);
                break;
            default:
                break;
        }
    }
}

// An unreadable time leaves mSimTime at its last value. MessageCycle derives from it, so the ages
// of team messages depend on this reading.
void WorldModel::ParseTime(const Predicate& pred) {
    ReadNamedFloat(pred.parameter, "now", mSimTime);
}

void WorldModel::ParseGameState(const Predicate& pred) {
    const ParameterList& list = pred.parameter;
    if (mUnum == 0) {
        int unum = 0;
        // Only a uniform number of a real player is taken; anything else waits for the next.
        if (ReadNamedInt(list, "unum", unum) && unum >= 1 && unum <= 11) mUnum = unum;
    }
    std::string text;
    // The side is settled once: after left or right has been stored, later messages cannot flip
    // it. The team frame conversions depend on it, so a change in mid-game would mirror positions
    // already in use.
    if (mTeamIndex == TI_NONE && ReadNamedText(list, "team", text)) {
        if (text == "left") {
            mTeamIndex = TI_LEFT;
        } else if (text == "right") {
            mTeamIndex = TI_RIGHT;
        } else {
            GetLog()->Error() << "(WorldModel) received TeamIndex TI_NONE\n";
        }
    }
    ReadNamedFloat(list, "t", mGameTime);
    if (ReadNamedText(list, "pm", text)) {
        const auto it = mPlayModes.find(text);
        // A mode this agent does not know is reported as unknown, never as a known one.
        mPlayMode = (it != mPlayModes.end()) ? it->second : PM_UNKNOWN;
    }
}

void WorldModel::ParseGyro(const Predicate& pred) {
    std::string name;
    if (!ReadNamedText(pred.parameter, "n", name)) return;
    // The fresh flag is raised only after a complete vector was stored, so it never announces a
    // partly read or rejected rate.
    if (ReadNamedVector(pred.parameter, "rt", mGyroAngularVel)) mGyroFresh = true;
}

void WorldModel::ParseForce(const Predicate& pred) {
    std::string name;
    if (!ReadNamedText(pred.parameter, "n", name)) return;
    Vector3f* center = nullptr;
    Vector3f* force = nullptr;
    if (name == "lf") {
        center = &mLFCenter;
        force = &mLFForce;
    } else if (name == "rf") {
        center = &mRFCenter;
        force = &mRFForce;
    } else {
        return;
    }
    // Centre and force are read independently, so a bad centre does not keep a good force from
    // being stored, and the other way round.
    ReadNamedVector(pred.parameter, "c", *center);
    ReadNamedVector(pred.parameter, "f", *force);
}

void WorldModel::ParseHingeJoint(const Predicate& pred) {
    std::string name;
    if (!ReadNamedText(pred.parameter, "n", name)) return;
    const auto id = mJointIds.find(name);
    if (id == mJointIds.end()) return;
    float angle = 0;
    // The angle goes through a local, and mJointAngles is touched only for a known joint with a
    // plausible value. Otherwise the last angle of that joint stands.
    if (ReadNamedFloat(pred.parameter, "ax", angle)) mJointAngles[id->second] = angle;
}

void WorldModel::ParseUniversalJoint(const Predicate& pred) {
    std::string name;
    if (!ReadNamedText(pred.parameter, "n", name)) return;
    const auto id = mJointIds.find(name);
    if (id == mJointIds.end()) return;
    float a1 = 0, a2 = 0;
    // Both axes must be readable before the pair is written, so an old angle is never combined
    // with a new one.
    if (ReadNamedFloat(pred.parameter, "ax1", a1) && ReadNamedFloat(pred.parameter, "ax2", a2)) {
        mUniversalJointAngles[id->second] = std::make_pair(a1, a2);
    }
}

void WorldModel::ParseSee(const Predicate& pred) {
    static const char* const kPartNames[PP_COUNT] = {"head", "llowerarm", "rlowerarm", "lfoot",
                                                     "rfoot"};
    mVisionUpdated = true;
    // Only the flags are cleared; mSeenObjects keeps the polar values of earlier sightings. Code
    // that reads an object must therefore check mSeen to know whether the values belong to the
    // latest vision.
    for (int& flag : mSeen) flag = 0;
    int opponents = 0;

    // Stores one (pol D H V); false when the list holds no three numbers.
    auto storePolar = [this](const ParameterList& element, int id) {
        float v[3];
        if (!ReadNamedVector(element, "pol", v)) return false;
        mSeen[id] = 1;
        SeenObject& obj = mSeenObjects[id];
        obj.mDistance = v[0];
        obj.mTheta = v[1];
        obj.mPhi = v[2];
        return true;
    };

    const ParameterList& elements = pred.parameter;
    for (auto it = elements.begin(); it != elements.end(); ++it) {
        const ParameterList* element = elements.GetList(it);
        if (element == nullptr || element->IsEmpty()) continue;
        const std::string* name = (*element)[0].As<std::string>();
        if (name == nullptr) continue;

        if (*name != "P") {
            const auto id = mObjectIds.find(*name);
            // The name table also holds player part names, whose ids lie above OI_BALL. The bound
            // keeps a top-level element with such a name from overwriting a player's slot.
            if (id != mObjectIds.end() && id->second <= OI_BALL) storePolar(*element, id->second);
            continue;
        }

        std::string team;
        // An element without a team entry leaves the string unset, which differs from kTeamName,
        // so that player is counted as an opponent.
        ReadNamedText(*element, "team", team);
        int base = -1;
        if (team != kTeamName) {
            ++opponents;
            // Opponents get slots by order of appearance in this message, not by shirt number, so
            // the same slot can mean another player in the next one. From the twelfth on, base
            // stays -1 and the element is dropped.
            if (opponents <= 11) base = OI_OPPONENT_BASE + PP_COUNT * (opponents - 1);
        } else {
            int id = 0;
            // A teammate without a usable number cannot be told apart from the others.
            if (ReadNamedInt(*element, "id", id) && id >= 1 && id <= 11) {
                base = OI_TEAMMATE_BASE + PP_COUNT * (id - 1);
            }
        }
        if (base < 0) continue;
        for (int part = 0; part < PP_COUNT; ++part) {
            ParameterList::TIterator partIt;
            const ParameterList* partList =
                Predicate::FindParameter(*element, kPartNames[part], partIt);
            if (partList != nullptr) storePolar(*partList, base + part);
        }
    }
}

void WorldModel::ParseHear(const Predicate& pred) {
    const ParameterList& values = pred.parameter;
    auto it = values.begin();
    // The newer form names the speaker's team first: (hear TEAM TIME SENDER MESSAGE).
    std::string team = kTeamName;
    // Fewer than four values means the form without a team name. The default then stands and the
    // speaker is treated as one of our own.
    if (values.GetSize() >= 4) values.AdvanceValue(it, team);

    float time = 0;
    if (!ReadFloat(values, it, time)) {
        std::cerr << "(WorldModel)Could not get hear time \n";
        return;
    }
    mHearTime = time;
    if (!values.AdvanceValue(it, mHearSender)) {
        std::cerr << "(WorldModel)Could not get sender \n";
        return;
    }
    // Our own shout needs no decoding. Returning here also leaves mHearMessage at the last text
    // heard from somebody else.
    if (mHearSender == "self") return;
    if (!values.AdvanceValue(it, mHearMessage)) {
        std::cerr << "(WorldModel)Could not get message \n";
        return;
    }
    if (team != kTeamName) return;

    const std::string& msg = mHearMessage;
    if (msg.size() != static_cast<size_t>(kTeamMessageLength)) return;
    // After this loop each character minus kDigitBase lies in 0 to 83, which DecodeNumber and the
    // digit reads below take for granted.
    for (char ch : msg) {
        if (ch < kDigitBase || ch >= kDigitBase + kDigitLimit) return;
    }
    const int n = msg[1] - '0';
    // The sender's number is sent twice, in two codings that must agree: player 1 starts with
    // "B1", player 11 with "L;". A mismatch drops the message before a HearInfo entry is touched.
    if (n < 1 || n > 11 || msg[0] != 'A' + n) return;

    mHeardSender = n;
    HearInfo& e = mHearInfo[n - 1];

    const int64_t now = MessageCycle();
    // The remainder of a negative number is negative in C++, so the base is added and the
    // remainder taken again to land in 0 to 83.
    const int64_t nowMod = ((now % kDigitLimit) + kDigitLimit) % kDigitLimit;
    const int64_t r = msg[2] - kDigitBase;
    const int64_t base = now - nowMod;
    // Only the cycle modulo 84 is transmitted, and the newest matching cycle before now is chosen.
    // With now = 100, nowMod is 16 and base 84: r = 10 gives 94, r = 80 gives 80. An equal
    // remainder counts as a full period ago, so r = 16 gives 16.
    e.mMsgCycle = r < nowMod ? base + r : base + r - kDigitLimit;
    e.mSender = n;
    const int flags = msg[3] - kDigitBase;
    e.mSenderFallen = (flags & 1) != 0;
    e.mSeesBall = (flags & 2) != 0;
    e.mBallPos = DecodePosition(DecodeNumber(msg, 4, 8));
    e.mSenderPos = DecodePosition(DecodeNumber(msg, 8, 12));
    e.mBallBearing = static_cast<float>((msg[12] - kDigitBase) * 5 - 180);
    uint64_t roles = DecodeNumber(msg, 13, static_cast<size_t>(kTeamMessageLength));
    for (int unum = 1; unum <= 11; ++unum) {
        // Roles are packed in base 12 with player 1 in the lowest digit: 63 = 3 + 12 * 5 means
        // role 3 for player 1 and role 5 for player 2.
        e.mRoles[unum] = static_cast<int>(roles % 12);
        roles /= 12;
    }

    if (n == mUnum) return;

    // Our own sight of the ball takes precedence over a report, except while we are fallen. Only
    // the global position is written, mSeen stays untouched, and the height is a constant because
    // the message carries just x and y.
    if (e.mSeesBall && (mSeen[OI_BALL] == 0 || mIsFallen)) {
        mBallHeard = true;
        mSeenObjects[OI_BALL].mGlobalPos = Vector3f(e.mBallPos.x(), e.mBallPos.y(), 0.0403f);
    }
    const int head = OI_TEAMMATE_BASE + PP_COUNT * (n - 1);
    bool partSeen = false;
    // One visible part is enough to prefer our own view of the teammate. Otherwise the reported
    // position goes into the head slot, the first of his PP_COUNT slots.
    for (int part = head; part < head + PP_COUNT; ++part) partSeen = partSeen || mSeen[part];
    if (!partSeen) {
        mSeenObjects[head].mGlobalPos = Vector3f(e.mSenderPos.x(), e.mSenderPos.y(), 0.3431f);
    }
}
