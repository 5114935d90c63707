/*
 * Checks the 20-character team message from both ends: the text the encoder writes and what the
 * world model reads back from it. The layout is two characters of signature, one for the cycle,
 * one for the flags, four for each of the ball and sender positions, one for the bearing and seven
 * for the roles. Several writer tests start from Corner(), whose positions encode to zero, and
 * change the fields under test. The round-trip tests send the text through a hear predicate and
 * compare the stored HearInfo with the input.
 */
#include "agent/teammessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "agent/worldmodel.h"
#include "decisionfixture.h"
#include "agent/worldmodel_testutil.h"

using korvanti_test::EncodeToText;

namespace {

// The least significant digit comes first, hence the walk from the last character back. '*' is
// digit 0, so "*+" gives 1 * 84 + 0 = 84.
uint64_t DecodeBase84(const std::string& msg, int from, int count) {
    uint64_t n = 0;
    for (int i = from + count - 1; i >= from; --i) {
        n = n * 84 + static_cast<uint64_t>(msg[i] - '*');
    }
    return n;
}

bool InAlphabet(char c) {
    return c >= 0x21 && c <= 0x7e && c != '(' && c != ')';
}

// -17 is the lower end of the coordinate range, so both positions get code 0.
TeamMessageContent Corner() {
    TeamMessageContent c;
    c.mUnum = 4;
    c.mCycle = 6;
    c.mBallPos = salt::Vector2f(-17.0f, -17.0f);
    c.mMyPos = salt::Vector2f(-17.0f, -17.0f);
    c.mBallLocal = salt::Vector2f(0.0f, 5.0f);
    return c;
}

TEST(TeamMessageCycle, RoundsTheTimeToTwentyMilliseconds) {
    EXPECT_EQ(TeamMessageCycle(0.0f), 0);
    EXPECT_EQ(TeamMessageCycle(0.014f), 1);
    EXPECT_EQ(TeamMessageCycle(118.81f), 5940);
    // Converting NaN to an integer is undefined in C++, so it needs an answer of its own.
    EXPECT_EQ(TeamMessageCycle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(TeamMessageSchedule, EachPlayerSpeaksOnceEveryTwentyTwoCycles) {
    for (int64_t c = 0; c < 44; ++c) {
        int speakers = 0;
        for (int u = 1; u <= 11; ++u) {
            if (IsOwnSayCycle(c, u)) {
                ++speakers;
                EXPECT_EQ(c % 22, 2 * (u - 1)) << "cycle " << c;
            }
        }
        // The 11 slots take the even cycles 0 to 20 of each 22, so odd cycles stay silent.
        EXPECT_EQ(speakers, c % 2 == 0 ? 1 : 0) << "cycle " << c;
    }
    EXPECT_TRUE(IsOwnSayCycle(22, 0));  // no number yet: the slot of player 1
    EXPECT_TRUE(IsOwnSayCycle(20, 11));
    EXPECT_FALSE(IsOwnSayCycle(21, 11));
}

struct CodeCase {
    float metres;
    int code;
};

class CoordinateCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CoordinateCodeTest, StaysInsideItsField) {
    EXPECT_EQ(CoordinateCode(GetParam().metres), GetParam().code);
}

// A code is (metres + 17) / 34 * 5000 cut to a whole number: 16.99 gives 4998.5 and so 4998. At
// 17.0 the formula reaches 5000, one too many, and is held at 4999.
INSTANTIATE_TEST_SUITE_P(Codes, CoordinateCodeTest,
                         ::testing::Values(CodeCase{-17.0f, 0}, CodeCase{0.0f, 2500},
                                           CodeCase{16.99f, 4998}, CodeCase{17.0f, 4999},
                                           CodeCase{-30.0f, 0}, CodeCase{-1000.0f, 0},
                                           CodeCase{1.0e9f, 4999},
                                           CodeCase{std::numeric_limits<float>::quiet_NaN(), 0},
                                           CodeCase{std::numeric_limits<float>::infinity(), 4999}));

TEST(TeamMessage, SignsWithTheUniformNumberAndZeroCountsAsOne) {
    TeamMessageContent c = Corner();
    c.mUnum = 0;
    const std::string msg = EncodeToText(c);
    EXPECT_EQ(msg.substr(0, 2), "B1");
    c.mUnum = 11;
    EXPECT_EQ(EncodeToText(c).substr(0, 2), "L;");
}

TEST(TeamMessage, CornerPositionsWithoutFlagsAndRolesAreAllZeroDigits) {
    const std::string msg = EncodeToText(Corner());
    ASSERT_EQ(msg.size(), 20u);
    EXPECT_EQ(msg[2], '*' + 6);
    // Index 3 holds the flags and 4 to 11 the positions; index 12 is skipped because a ball
    // straight ahead has a nonzero bearing digit.
    EXPECT_EQ(msg.substr(3, 9), std::string(9, '*'));
    EXPECT_EQ(msg.substr(13, 7), std::string(7, '*'));
}

TEST(TeamMessage, WritesFlagsPositionsAndCycleModulo84) {
    TeamMessageContent c = Corner();
    c.mCycle = 5940;
    c.mFallen = true;
    c.mSeesBall = true;
    c.mBallPos = salt::Vector2f(0.0f, 0.0f);
    c.mMyPos = salt::Vector2f(-3.4f, 6.8f);
    const std::string msg = EncodeToText(c);
    EXPECT_EQ(msg[2], '*' + 5940 % 84);
    EXPECT_EQ(msg[3], '-');
    // The centre has code 2500 on both axes, packed as 2500 + 5000 * 2500 = 12502500. Its base-84
    // digits from the lowest are 24, 75, 7 and 21, each added to '*'.
    EXPECT_EQ(msg.substr(4, 4), "Bu1?");
    EXPECT_EQ(DecodeBase84(msg, 8, 4),
              static_cast<uint64_t>(CoordinateCode(-3.4f) + 5000 * CoordinateCode(6.8f)));
}

struct BearingCase {
    salt::Vector2f ball;
    char expected;
};

class BearingCharTest : public ::testing::TestWithParam<BearingCase> {};

TEST_P(BearingCharTest, TellsTheBallDirectionInFiveDegreeSteps) {
    TeamMessageContent c = Corner();
    c.mBallLocal = GetParam().ball;
    EXPECT_EQ(EncodeToText(c)[12], GetParam().expected);
}

// The digit is 36 plus the bearing in five-degree steps: straight ahead is 36 ('N'), 90 degrees to
// the left is 36 + 18 = 54, and straight behind ends at 0. The ball at (0.3, -0.3), about 0.42 m
// away, is reported as straight ahead in spite of its direction.
INSTANTIATE_TEST_SUITE_P(Bearings, BearingCharTest,
                         ::testing::Values(BearingCase{salt::Vector2f(0.0f, 5.0f), 'N'},
                                           BearingCase{salt::Vector2f(0.0f, -5.0f), '*'},
                                           BearingCase{salt::Vector2f(-5.0f, 0.0f), '`'},
                                           BearingCase{salt::Vector2f(0.3f, -0.3f), 'N'},
                                           BearingCase{salt::Vector2f(0.0f, 0.0f), 'N'}));

TEST(TeamMessage, RolesAreBase12DigitsOfUniformNumbers) {
    TeamMessageContent c = Corner();
    for (int k = 0; k < 11; ++k) {
        c.mRoles[k] = (k * 5 + 3) % 12;
    }
    // The last player holds the highest digit; 11 there takes the packed number beyond 32 bits.
    c.mRoles[10] = 11;
    uint64_t r = DecodeBase84(EncodeToText(c), 13, 7);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(static_cast<int>(r % 12), c.mRoles[k]) << "unum " << k + 1;
        r /= 12;
    }
}

TEST(TeamMessage, OffFieldAndBadValuesNeverLeaveTheAlphabetOrSpill) {
    TeamMessageContent c;
    c.mUnum = 7;
    // A negative cycle has a negative remainder in C++, which would put the character below '*' if
    // it were used directly.
    c.mCycle = -22;
    c.mFallen = true;
    c.mBallPos = salt::Vector2f(-30.0f, 1.0e7f);
    c.mMyPos = salt::Vector2f(std::numeric_limits<float>::quiet_NaN(), -1.0e7f);
    c.mBallLocal = salt::Vector2f(std::numeric_limits<float>::quiet_NaN(), 3.0f);
    for (int k = 0; k < 11; ++k) {
        c.mRoles[k] = (k % 2 == 0) ? 11 : 99;
    }
    const std::string msg = EncodeToText(c);
    ASSERT_EQ(msg.size(), 20u);
    for (char ch : msg) {
        EXPECT_TRUE(InAlphabet(ch)) << "character " << static_cast<int>(ch) << " in " << msg;
    }
    // Clamping gives x code 0 and y code 4999, so the packed value stays below 84^4 and cannot run
    // into the sender's position.
    EXPECT_EQ(DecodeBase84(msg, 4, 4), 0u + 5000u * 4999u);
    EXPECT_EQ(DecodeBase84(msg, 8, 4), 0u);
    uint64_t r = DecodeBase84(msg, 13, 7);
    for (int k = 0; k < 11; ++k) {
        // A role of 99 becomes 0; packed unchanged it would carry into the following players'
        // digits.
        EXPECT_EQ(static_cast<int>(r % 12), (k % 2 == 0) ? 11 : 0);
        r /= 12;
    }
}

// ---------------------------------------------------------------- through the reader

class TeamMessageRoundTrip : public decision_test::DecisionFixture {
protected:
    // The world model hears the message in its first cycle (0.02 s, message cycle 1).
    const HearInfo& Hear(const std::string& msg) {
        mWM->Update("(time (now 0.02))(hear 0.02 -30.5 " + msg + ")");
        // Without a heard sender the index falls back to 0 to stay in range, so callers assert
        // mHeardSender before they use the entry.
        return mWM->mHearInfo[mWM->mHeardSender > 0 ? mWM->mHeardSender - 1 : 0];
    }
};

TEST_F(TeamMessageRoundTrip, ReaderDecodesWhatTheWriterWrites) {
    TeamMessageContent c;
    c.mUnum = 4;
    c.mCycle = 0;
    c.mFallen = true;
    c.mSeesBall = true;
    c.mBallPos = salt::Vector2f(3.2f, -4.7f);
    c.mMyPos = salt::Vector2f(-12.0f, 6.5f);
    c.mBallLocal = salt::Vector2f(-5.0f, 0.0f);
    for (int k = 0; k < 11; ++k) c.mRoles[k] = 11 - k;
    const HearInfo& h = Hear(EncodeToText(c));
    ASSERT_EQ(mWM->mHeardSender, 4);
    EXPECT_EQ(h.mSender, 4);
    EXPECT_EQ(h.mMsgCycle, 0);
    EXPECT_TRUE(h.mSenderFallen);
    EXPECT_TRUE(h.mSeesBall);
    // One code step is 0.0068 m, the most that cutting to a whole code takes away.
    const float step = 34.0f / 5000.0f;
    EXPECT_NEAR(h.mBallPos.x(), 3.2f, step);
    EXPECT_NEAR(h.mBallPos.y(), -4.7f, step);
    EXPECT_NEAR(h.mSenderPos.x(), -12.0f, step);
    EXPECT_NEAR(h.mSenderPos.y(), 6.5f, step);
    EXPECT_FLOAT_EQ(h.mBallBearing, 90.0f);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(h.mRoles.at(k), 12 - k) << "unum " << k;
}

TEST_F(TeamMessageRoundTrip, PositionsOffTheFieldArriveClampedAndLeaveTheOtherFieldsIntact) {
    TeamMessageContent c;
    c.mUnum = 11;
    c.mCycle = 0;
    c.mBallPos = salt::Vector2f(-30.0f, 25.0f);
    c.mMyPos = salt::Vector2f(40.0f, -30.0f);
    c.mBallLocal = salt::Vector2f(0.0f, 5.0f);
    c.mRoles[0] = GK;
    c.mRoles[10] = FF;
    const HearInfo& h = Hear(EncodeToText(c));
    ASSERT_EQ(mWM->mHeardSender, 11);
    EXPECT_FLOAT_EQ(h.mBallPos.x(), -17.0f);
    // The top code 4999 decodes to -17 + 4999 * 0.0068 = 16.9932, so the upper edge is met only
    // nearly, while code 0 gives -17 exactly.
    EXPECT_NEAR(h.mBallPos.y(), 17.0f, 0.01f);
    EXPECT_NEAR(h.mSenderPos.x(), 17.0f, 0.01f);
    EXPECT_FLOAT_EQ(h.mSenderPos.y(), -17.0f);
    EXPECT_FLOAT_EQ(h.mBallBearing, 0.0f);
    EXPECT_EQ(h.mRoles.at(1), GK);
    EXPECT_EQ(h.mRoles.at(11), FF);
    EXPECT_EQ(h.mRoles.at(5), NOROLE);
}

}  // namespace
