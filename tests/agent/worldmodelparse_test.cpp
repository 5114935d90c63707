// Perception parsing and team-message reading, including input the network may send.
#include <cmath>
#include <string>

#include "agent/teammessage.h"
#include "agent/worldmodel_testfixture.h"
#include "agent/worldmodel_testutil.h"

using korvanti_test::EncodeToText;
using salt::Vector2f;
using salt::Vector3f;

namespace {

// A message of player 4 as the team's writer sends it.
TeamMessageContent Report() {
    // Encoded and heard again, this report must come back field by field. Cycle 998 lies two
    // cycles before the 1000 that a clock of 20.0 s gives, and a ball at local (0, 5) has to yield
    // bearing 0.
    TeamMessageContent c;
    c.mUnum = 4;
    c.mCycle = 998;
    c.mSeesBall = true;
    c.mBallPos = Vector2f(3.4f, -6.8f);
    c.mMyPos = Vector2f(-1.7f, 0.0f);
    c.mBallLocal = Vector2f(0, 5);
    // The writer's roles are indexed from 0, while the reader's map is keyed from uniform number
    // 1, so entry k comes back under k + 1.
    for (int k = 0; k < kTeamSize; ++k) c.mRoles[k] = k % ROLE_COUNT;
    return c;
}

}  // namespace

// Number and side are latched: once a real value has been read, a later GS message cannot change
// it. Game time and play mode follow each message that carries them.
TEST_F(WorldModelTest, TimeAndGameStateAreLatchedAsSent) {
    wm->ParsePerception("(time (now 8.5))");
    EXPECT_FLOAT_EQ(wm->mSimTime, 8.5f);
    // Neither form holds a value after "now", so the time read before has to stand.
    wm->ParsePerception("(time (now))(time (later 3))");
    EXPECT_FLOAT_EQ(wm->mSimTime, 8.5f);
    wm->ParsePerception("(GS (unum 7)(team left)(t 0.00)(pm BeforeKickOff))");
    EXPECT_EQ(wm->mUnum, 7);
    EXPECT_EQ(wm->mTeamIndex, TI_LEFT);
    EXPECT_EQ(wm->mPlayMode, PM_BEFORE_KICK_OFF);
    wm->ParsePerception("(GS (unum 3)(team right)(t 5.00)(pm PlayOn))");
    EXPECT_EQ(wm->mUnum, 7);
    EXPECT_EQ(wm->mTeamIndex, TI_LEFT);
    EXPECT_FLOAT_EQ(wm->mGameTime, 5);
    EXPECT_EQ(wm->mPlayMode, PM_PLAY_ON);
}

// The side is latched only once it is a real one. "middle" logs the error and leaves TI_NONE, so
// the next GS message is still read and gives TI_RIGHT.
TEST_F(WorldModelTest, AnUnknownSideIsLoggedAndReadAgain) {
    ExpectErrorLine("(WorldModel) received TeamIndex TI_NONE");
    wm->ParsePerception("(GS (team middle))");
    EXPECT_EQ(wm->mTeamIndex, TI_NONE);
    EXPECT_TRUE(mErrors->Contains("(WorldModel) received TeamIndex TI_NONE\n"));
    wm->ParsePerception("(GS (team right))");
    EXPECT_EQ(wm->mTeamIndex, TI_RIGHT);
}

// Numbers outside 1 to 11 leave mUnum at 0, which also keeps the latch open; that is why one world
// model can serve the whole loop. 99999999999 does not fit a 32-bit int and must not wrap into the
// range.
TEST_F(WorldModelTest, OnlyARealUniformNumberIsTaken) {
    for (const char* bad : {"(GS (unum 0))", "(GS (unum 12))", "(GS (unum -3))", "(GS (unum x))",
                            "(GS (unum))", "(GS (unum 99999999999))"}) {
        wm->ParsePerception(bad);
        EXPECT_EQ(wm->mUnum, 0) << bad;
    }
    // The fraction is cut off, not rounded: 11.7 gives 11, where rounding would give 12 and a
    // refusal.
    wm->ParsePerception("(GS (unum 11.7))");
    EXPECT_EQ(wm->mUnum, 11);
}

TEST_F(WorldModelTest, AnUnknownPlayModeIsNeverAKnownOne) {
    // A known mode is set first, so that PM_UNKNOWN afterwards proves the old mode was overwritten
    // and not kept. Names match with their case, so "playon" is unknown too.
    wm->ParsePerception("(GS (pm PlayOn))");
    wm->ParsePerception("(GS (pm direct_free_kick_left))");
    EXPECT_EQ(wm->mPlayMode, PM_UNKNOWN);
    wm->ParsePerception("(GS (pm playon))");
    EXPECT_EQ(wm->mPlayMode, PM_UNKNOWN);
    // A pm without a value changes nothing, so the goal read just before it stays.
    wm->ParsePerception("(GS (pm Goal_Left))(GS (pm))");
    EXPECT_EQ(wm->mPlayMode, PM_GOAL_LEFT);
}

// Each reading is taken or dropped on its own: a missing, short or non-finite value leaves what
// was stored before and adds no map entry.
TEST_F(WorldModelTest, SensorReadings) {
    wm->ParsePerception("(FRP (n lf)(c 0.01 0.02 0.03))");
    EXPECT_EQ(wm->mLFCenter, Vector3f(0.01f, 0.02f, 0.03f));
    EXPECT_EQ(wm->mLFForce, Vector3f(0, 0, 0));
    // The foot's name must match whole: "lf1" is not "lf", and an unknown name touches neither
    // foot.
    wm->ParsePerception("(FRP (n xf)(c 1 2 3)(f 4 5 6))(FRP (n lf1)(c 1 2 3)(f 4 5 6))");
    EXPECT_EQ(wm->mLFCenter, Vector3f(0.01f, 0.02f, 0.03f));
    EXPECT_EQ(wm->mRFForce, Vector3f(0, 0, 0));
    // Force and centre may come in either order. The two-number centre is dropped without taking
    // the force along.
    wm->ParsePerception("(FRP (n rf)(f 4 5 6)(c 1 2))");
    EXPECT_EQ(wm->mRFForce, Vector3f(4, 5, 6));
    EXPECT_EQ(wm->mRFCenter, Vector3f(0, 0, 0));

    // Only the first of the four has both a known name and a value, hence one entry. "HJ1" fails
    // on its case; were it accepted, the angle would be 3.
    wm->ParsePerception("(HJ (n hj1)(ax 12.5))(HJ (n foo)(ax 1))(HJ (n hj2))(HJ (n HJ1)(ax 3))");
    EXPECT_EQ(wm->mJointAngles.size(), 1u);
    EXPECT_FLOAT_EQ(wm->mJointAngles[JID_HEAD_1], 12.5f);
    // 1e39 is beyond the largest float, about 3.4e38, so it counts as non-finite like nan and inf.
    wm->ParsePerception("(HJ (n hj1)(ax nan))(HJ (n hj1)(ax inf))(HJ (n hj1)(ax 1e39))");
    EXPECT_FLOAT_EQ(wm->mJointAngles[JID_HEAD_1], 12.5f);

    wm->ParsePerception("(UJ (n hj1)(ax1 1))");
    EXPECT_TRUE(wm->mUniversalJointAngles.empty());
    // The pair is ordered by axis and not by place in the text: ax2 comes first here, yet the
    // result is (1, 2).
    wm->ParsePerception("(UJ (n laj1)(ax2 2)(ax1 1))");
    EXPECT_EQ(wm->GetUJointAngles(JID_LARM_1), std::make_pair(1.0f, 2.0f));

    wm->ParsePerception("(GYR (rt 1 2 3))");
    EXPECT_EQ(wm->mGyroAngularVel, Vector3f(0, 0, 0));
    // The first triple is stored; the one with nan and the one with a single number must not
    // overwrite it, not even in part.
    wm->ParsePerception("(GYR (n any)(rt 1 2 3))(GYR (n any)(rt 7 nan 9))(GYR (n any)(rt 7))");
    EXPECT_EQ(wm->mGyroAngularVel, Vector3f(1, 2, 3));
}

// mSeen describes the latest See alone, so the flag set by hand is cleared by a See that does not
// list it. mSeenObjects keeps the last polar reading, so its values are current only while mSeen
// is 1.
TEST_F(WorldModelTest, SeeStoresFlagsGoalsAndBall) {
    wm->mSeen[OI_FLAG_1_L] = 1;
    wm->ParsePerception("(See (B (pol 3 10 -5)))");
    EXPECT_TRUE(wm->mVisionUpdated);
    EXPECT_EQ(wm->mSeen[OI_BALL], 1);
    EXPECT_EQ(wm->mSeen[OI_FLAG_1_L], 0);
    const SeenObject& ball = wm->mSeenObjects[OI_BALL];
    EXPECT_EQ(ball.mDistance, 3);
    EXPECT_EQ(ball.mTheta, 10);
    EXPECT_EQ(ball.mPhi, -5);

    // None of these items is a known object with a polar triple: unknown names, a bare atom, empty
    // lists, and a list where the name should be. They must be passed over without ending the
    // parse.
    wm->ParsePerception("(See (L (pol 1 2 3)) (mypos 1 2 3) x () (()) ((B) (pol 1 2 3)))");
    for (int id = 0; id < OI_COUNT; ++id) EXPECT_EQ(wm->mSeen[id], 0) << id;
    EXPECT_EQ(wm->mSeenObjects[OI_BALL].mDistance, 3);
}

TEST_F(WorldModelTest, APolarTripleWithoutThreeNumbersIsSkipped) {
    wm->ParsePerception(
        "(See (B (pol 3 10)) (F1L (pol 1 nan 2)) (F2R (pol)) (G1L (pol 4 5 6 7)) (G2L (pol 2 1 "
        "1e40)))");
    EXPECT_EQ(wm->mSeen[OI_BALL], 0);
    EXPECT_EQ(wm->mSeen[OI_FLAG_1_L], 0);
    EXPECT_EQ(wm->mSeen[OI_FLAG_2_R], 0);
    EXPECT_EQ(wm->mSeen[OI_GOAL_2_L], 0);
    // -1000 is the distance of an object that has not been read yet; the two-number triple must
    // not store its 3.
    EXPECT_EQ(wm->mSeenObjects[OI_BALL].mDistance, -1000);
    EXPECT_EQ(wm->mSeen[OI_GOAL_1_L], 1);  // extra values are ignored
    EXPECT_EQ(wm->mSeenObjects[OI_GOAL_1_L].mPhi, 6);
}

// Each player takes five ids, teammates from 9 and opponents from 64. Teammates are placed by
// their id: number 4 starts at 9 + 5 * 3 = 24, and its right foot is 24 + 4 = 28. Opponents are
// placed by their order in the See, whatever their id: the second one starts at 69, and its left
// foot is 72.
TEST_F(WorldModelTest, SeePlayersAreNumberedAsTheRulesSay) {
    wm->ParsePerception(
        "(See (P (team X)(id 9)(head (pol 1 2 3)))(P (team Korvanti)(id 4)(rfoot (pol 4 5 6)))"
        "(P (team X)(id 2)(lfoot (pol 7 8 9))))");
    EXPECT_EQ(wm->mSeen[64], 1);  // OPPONENT1HEAD
    EXPECT_EQ(wm->mSeen[28], 1);  // TEAMMATE4RF
    EXPECT_EQ(wm->mSeen[72], 1);  // OPPONENT2LF
    EXPECT_EQ(wm->mSeenObjects[72].mDistance, 7);

    // Teammate 12 would start at 9 + 5 * 11 = 64, the first opponent's head, so it has to be
    // dropped with all its parts. The player after it is still read.
    wm->ParsePerception(
        "(See (P (team Korvanti)(id 12)(head (pol 1 1 1))(lfoot (pol 2 2 2)))"
        "(P (team Korvanti)(id 3)(head (pol 5 5 5))))");
    int flagged = 0;
    for (int id = 0; id < OI_COUNT; ++id) flagged += wm->mSeen[id];
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(wm->mSeen[19], 1);  // TEAMMATE3HEAD
    EXPECT_EQ(wm->mSeenObjects[19].mTheta, 5);
}

TEST_F(WorldModelTest, PlayersWithoutAUsableNumberAddNoEntry) {
    // Indexing a std::map with an unknown key adds an entry, so an unchanged size shows that no
    // bad number was used as a key.
    const size_t entries = wm->mSeenObjects.size();
    wm->ParsePerception(
        "(See (P (team Korvanti)(head (pol 1 1 1)))(P (team Korvanti)(id 0)(head (pol 1 1 1)))"
        "(P (team Korvanti)(id -4)(head (pol 1 1 1)))(P (team Korvanti)(id nan)(head (pol 1 1 1)))"
        "(P (head (pol 2 2 2))))");
    int flagged = 0;
    for (int id = 0; id < OI_COUNT; ++id) flagged += wm->mSeen[id];
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(wm->mSeen[64], 1);  // no team: the first opponent
    EXPECT_EQ(wm->mSeenObjects.size(), entries);

    // Twelve opponents: the twelfth has no place in the numbering.
    std::string see = "(See";
    // The eleventh opponent's head is base + 5 * 10 = base + 50. A twelfth would need base + 55,
    // beyond the eleven places. The colon and the non-ASCII bytes in the team name must not
    // disturb the parse.
    for (int i = 0; i < 12; ++i) see += "(P (team Other:\xc3\xa9)(head (pol 1 1 1)))";
    wm->ParsePerception(see + ")");
    EXPECT_EQ(wm->mSeen[OI_OPPONENT_BASE + 50], 1);
    EXPECT_LT(wm->mSeenObjects.rbegin()->first, static_cast<int>(OI_COUNT));
}

// The team name is optional; when present it moves the other fields one place on. For "self" the
// time and sender are stored, but the message is left empty.
TEST_F(WorldModelTest, HearRawFieldsAndOwnMessage) {
    wm->ParsePerception("(hear 12.5 self abc)");
    EXPECT_FLOAT_EQ(wm->mHearTime, 12.5f);
    EXPECT_EQ(wm->mHearSender, "self");
    EXPECT_TRUE(wm->mHearMessage.empty());
    wm->ParsePerception("(hear Korvanti 13.5 self abc)");
    EXPECT_FLOAT_EQ(wm->mHearTime, 13.5f);
    EXPECT_TRUE(wm->mHearMessage.empty());
}

// Each of the four lists stops at its first missing field and writes one line: no time, a time
// that is not a number, no sender, no message.
TEST_F(WorldModelTest, HearWithMissingFieldsWritesItsLines) {
    testing::internal::CaptureStderr();
    wm->ParsePerception("(hear)(hear nan 1 x)(hear 3.5)(hear 3.5 -20)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "(WorldModel)Could not get hear time \n(WorldModel)Could not get hear time \n"
              "(WorldModel)Could not get sender \n(WorldModel)Could not get message \n");
    EXPECT_EQ(wm->mHeardSender, 0);
}

// One heard text and the teammate it must be taken from. The form decides whether a team name
// precedes the time.
struct HearCase {
    const char* form;  // printf form with the message as %s
    std::string message;
    int sender;  // accepted sender, 0 for a dropped message
};

class WorldModelHearTest : public WorldModelTest, public testing::WithParamInterface<HearCase> {};

TEST_P(WorldModelHearTest, AcceptsOnlyWellFormedMessagesOfTeammates) {
    const HearCase& c = GetParam();
    char text[256];
    std::snprintf(text, sizeof text, c.form, c.message.c_str());
    wm->mSimTime = 20.0f;
    wm->ParsePerception(text);
    EXPECT_EQ(wm->mHeardSender, c.sender) << text;
    // Sender n owns slot n - 1, and the other slots must stay untouched. With sender 0 no slot is
    // skipped, so a dropped message has to leave all eleven empty.
    for (int i = 0; i < 11; ++i) {
        if (i + 1 == c.sender) continue;
        EXPECT_EQ(wm->mHearInfo[i].mSender, 0) << text;
    }
    for (const auto& obj : wm->mSeenObjects) ASSERT_TRUE(salt::IsFinite(obj.second.mGlobalPos));
}

// A well-formed message has 20 characters: two for the sender, then 18 digits, where '*' stands
// for 0. The sender is written twice, from 'A' and from '0': 'D' is 'A' + 3 and '3' is '0' + 3.
const std::string kGood = "D3" + std::string(18, '*');

// "L;" is 11 in both characters and passes. "A0" is 0 and "M<" is 12, both out of range, and in
// "B2" the two disagree. Length 19 or 21 is refused. Digits are the 84 characters from '*', so '~'
// at 42 + 84 = 126 is just past the end and '!' lies below the start.
INSTANTIATE_TEST_SUITE_P(
    WorldModel, WorldModelHearTest,
    testing::Values(HearCase{"(hear 1.0 -20.5 %s)", kGood, 3},
                    HearCase{"(hear Korvanti 1.0 -20.5 %s)", kGood, 3},
                    HearCase{"(hear Others 1.0 -20.5 %s)", kGood, 0},
                    HearCase{"(hear Korvanti:\xff 1.0 -20.5 %s)", kGood, 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "L;" + std::string(18, '*'), 11},
                    HearCase{"(hear 1.0 -20.5 %s)", "A0" + std::string(18, '*'), 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "B2" + std::string(18, '*'), 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "M<" + std::string(18, '*'), 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "D3", 0},
                    HearCase{"(hear 1.0 -20.5 %s)", kGood.substr(0, 19), 0},
                    HearCase{"(hear 1.0 -20.5 %s)", kGood + "*", 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "D3" + std::string(17, '*') + "~", 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "D3" + std::string(17, '*') + "\xc3", 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "D3" + std::string(17, '*') + "!", 0},
                    HearCase{"(hear 1.0 -20.5 %s)", "helloworld", 0}));

// Every character but the parentheses that another team's message may hold.
std::string AllMessageCharacters() {
    std::string all;
    // The range is printable ASCII without the space, which would split the message in two.
    // Stopping at 0x7e matters: ch reaches 0x7f and ends the loop, while a bound of 0x7f would
    // overflow a signed char.
    for (char ch = 0x21; ch <= 0x7e; ++ch) {
        if (ch != '(' && ch != ')') all += ch;
    }
    return all;
}

class WorldModelHostileHearTest : public WorldModelTest,
                                  public testing::WithParamInterface<std::string> {};

// The heard message stands before the gyro, joint, foot and See parts. If a character in it were
// taken as syntax, those parts would be swallowed, so each is checked along with the message
// itself, which must arrive unchanged.
TEST_P(WorldModelHostileHearTest, AnotherTeamsMessageNeverHidesTheRestOfThePerception) {
    const std::string& message = GetParam();
    wm->ParsePerception("(GS (t 1.00) (pm PlayOn))(hear Rivals 1.0 -30 " + message +
                        ")(GYR (n torso) (rt 1 2 3))(HJ (n hj1) (ax 12.5))"
                        "(FRP (n lf) (c 0.1 0.2 0.3) (f 4 5 6))(See (B (pol 3 10 -5)))");
    EXPECT_EQ(wm->mHearMessage, message);
    EXPECT_EQ(wm->mGyroAngularVel, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(wm->mJointAngles[JID_HEAD_1], 12.5f);
    EXPECT_EQ(wm->mLFForce, Vector3f(4, 5, 6));
    EXPECT_TRUE(wm->mVisionUpdated);
    EXPECT_EQ(wm->mSeen[OI_BALL], 1);
}

// In common s-expression syntax ';' starts a comment, '"' opens a string and a backslash escapes
// the next character. They are tried alone, at either end and combined.
INSTANTIATE_TEST_SUITE_P(WorldModel, WorldModelHostileHearTest,
                         testing::Values(";x", ";", "x;y", "\"x", "\"", "x\"", "x\\", "\\", "\\\\",
                                         "\\\"", "\"\\\"x\\", "';\"\\", AllMessageCharacters()));

TEST_F(WorldModelTest, HeardMessageDecodesWhatTheWriterSent) {
    wm->mSimTime = 20.0f;  // cycle 1000
    const TeamMessageContent sent = Report();
    wm->ParsePerception("(hear 20.0 -45 " + EncodeToText(sent) + ")");
    ASSERT_EQ(wm->mHeardSender, 4);
    const HearInfo& h = wm->mHearInfo[3];
    EXPECT_EQ(h.mSender, 4);
    EXPECT_EQ(h.mMsgCycle, 998);
    EXPECT_FALSE(h.mSenderFallen);
    EXPECT_TRUE(h.mSeesBall);
    EXPECT_NEAR(h.mBallPos.x(), 3.4f, 0.01f);
    EXPECT_NEAR(h.mBallPos.y(), -6.8f, 0.01f);
    EXPECT_NEAR(h.mSenderPos.x(), -1.7f, 0.01f);
    EXPECT_NEAR(h.mSenderPos.y(), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(h.mBallBearing, 0);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(h.mRoles.at(k), (k - 1) % ROLE_COUNT) << k;
    // The agent does not see the ball: the teammate's ball becomes its own.
    EXPECT_TRUE(wm->mBallHeard);
    // The message carries only x and y, so the height of the ball, like that of the teammate's
    // head (id 24), is filled in with a constant.
    EXPECT_EQ(wm->mSeenObjects[OI_BALL].mGlobalPos,
              Vector3f(h.mBallPos.x(), h.mBallPos.y(), 0.0403f));
    EXPECT_EQ(wm->mSeenObjects[24].mGlobalPos,
              Vector3f(h.mSenderPos.x(), h.mSenderPos.y(), 0.3431f));
}

// The message holds only the cycle modulo 84, and the reader picks the latest match strictly
// before now. At 1000, digit 75 gives 924 + 75 = 999. Digit 76 would be 1000 itself, so it goes
// back a round to 916, and 77 likewise to 917.
TEST_F(WorldModelTest, HeardCycleIsTheLatestBeforeNow) {
    wm->mSimTime = 20.0f;  // cycle 1000, 1000 mod 84 = 76
    const std::pair<int, int64_t> cases[] = {{75, 999}, {76, 916}, {77, 917}, {0, 924}};
    for (const auto& c : cases) {
        std::string msg = kGood;
        msg[2] = static_cast<char>('*' + c.first);
        wm->ParsePerception("(hear 20.0 10 " + msg + ")");
        EXPECT_EQ(wm->mHearInfo[2].mMsgCycle, c.second) << c.first;
    }
}

TEST_F(WorldModelTest, HeardFieldsDecodeCharacterByCharacter) {
    std::string msg = kGood;
    // Characters 4 to 7 carry the ball's position, and this group stands for (0, 0). The sender's
    // position is left at zero digits, which decode to the low end of the range, -17 on both axes.
    msg.replace(4, 4, "Bu1?");
    // The bearing does not start at 0: its zero is digit 36, which is 'N' ('*' + 36).
    msg[12] = 'N';
    // The four characters are the digits 0 to 3. Bit 0 says the sender has fallen and bit 1 that
    // it sees the ball, so '-' (3) sets both.
    for (const char flags : {'*', '+', ',', '-'}) {
        msg[3] = flags;
        wm->ParsePerception("(hear 20.0 10 " + msg + ")");
        const HearInfo& h = wm->mHearInfo[2];
        EXPECT_EQ(h.mSenderFallen, flags == '+' || flags == '-');
        EXPECT_EQ(h.mSeesBall, flags == ',' || flags == '-');
        EXPECT_NEAR(h.mBallPos.x(), 0, 1e-6);
        EXPECT_NEAR(h.mBallPos.y(), 0, 1e-6);
        EXPECT_EQ(h.mSenderPos, Vector2f(-17, -17));
        EXPECT_FLOAT_EQ(h.mBallBearing, 0);
        for (const auto& role : h.mRoles) EXPECT_EQ(role.second, 0);
    }
}

// A ball the agent sees itself wins over a heard one, unless the agent has fallen. The second
// message is the same text, so only mIsFallen makes the difference.
TEST_F(WorldModelTest, HeardBallOnlyWhenTheAgentCannotSeeItself) {
    const std::string msg = EncodeToText(Report());
    wm->mSeen[OI_BALL] = 1;
    wm->mSeenObjects[OI_BALL].mGlobalPos = Vector3f(1, 1, 0.04f);
    wm->ParsePerception("(hear 20.0 10 " + msg + ")");
    EXPECT_FALSE(wm->mBallHeard);
    EXPECT_EQ(wm->mSeenObjects[OI_BALL].mGlobalPos, Vector3f(1, 1, 0.04f));
    wm->mIsFallen = true;
    wm->ParsePerception("(hear 20.0 10 " + msg + ")");
    EXPECT_TRUE(wm->mBallHeard);
    EXPECT_NEAR(wm->mSeenObjects[OI_BALL].mGlobalPos.x(), 3.4f, 0.01f);
}

TEST_F(WorldModelTest, HeardTeammateSeenByTheAgentKeepsItsPosition) {
    // One visible part is enough: the left foot, 24 + 3, protects the position stored under the
    // head's id 24. The HearInfo entry is filled all the same.
    wm->mSeen[27] = 1;  // TEAMMATE4LF
    wm->mSeenObjects[24].mGlobalPos = Vector3f(5, 5, 0.3431f);
    wm->ParsePerception("(hear 20.0 10 " + EncodeToText(Report()) + ")");
    EXPECT_EQ(wm->mHearInfo[3].mSender, 4);
    EXPECT_EQ(wm->mSeenObjects[24].mGlobalPos, Vector3f(5, 5, 0.3431f));
}

// When the sender's number is the agent's own, neither the ball nor the player's position may be
// taken over from the message.
TEST_F(WorldModelTest, AMessageWithTheOwnNumberOnlyFillsItsEntry) {
    wm->mUnum = 4;
    wm->ParsePerception("(hear 20.0 10 " + EncodeToText(Report()) + ")");
    EXPECT_EQ(wm->mHearInfo[3].mSender, 4);
    EXPECT_FALSE(wm->mBallHeard);
    EXPECT_EQ(wm->mSeenObjects[24].mGlobalPos, Vector3f(0, 0, 0));
}
