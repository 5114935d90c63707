/*
 * Checks the opponent model in four steps: the bottleneck assignment solver alone, linking and
 * script access, the formation's home positions, and then the choice of centre forward, the roles
 * and the geometric queries. The solver tests compare against brute force or hand-made cost
 * tables. The others place players and ball through DecisionFixture, sometimes write the model's
 * counters or centre forward directly, call one method and read back its result or the public
 * tables. On this field the left team's goal centre is at (-15, 0), with posts at y = 1.05 and y =
 * -1.05.
 */
#include "agent/oppmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "agent/teammessage.h"
#include "agent/worldmodelids.h"
#include "decisionfixture.h"
#include "zeitgeist/class.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

using salt::Vector2f;

namespace {

// ---------------------------------------------------------------- bottleneck assignment

double BruteForceBottleneck(const double cost[][kMaxAssignPlayers], int n) {
    // The identity is the first permutation in lexicographic order, so next_permutation visits all
    // n! orders before it returns false.
    int perm[kMaxAssignPlayers];
    for (int i = 0; i < n; ++i) {
        perm[i] = i;
    }
    // Larger than any cost passed in, so the first permutation replaces it.
    double best = 1e300;
    do {
        // The value of a permutation is its largest single cost, not the sum.
        double worst = 0.0;
        for (int b = 0; b < n; ++b) {
            worst = std::max(worst, cost[b][perm[b]]);
        }
        best = std::min(best, worst);
    } while (std::next_permutation(perm, perm + n));
    return best;
}

// With equal costs every permutation is optimal, so this pins the tie-break: player b gets role b.
// The AssignRoles tests below build on that order.
TEST(SolveBottleneckAssignment, EqualCostsKeepTheListOrder) {
    double cost[kMaxAssignPlayers][kMaxAssignPlayers];
    for (auto& row : cost) {
        std::fill(row, row + kMaxAssignPlayers, 3.0);
    }
    int roles[kMaxAssignPlayers];
    SolveBottleneckAssignment(cost, kMaxAssignPlayers, roles);
    for (int b = 0; b < kMaxAssignPlayers; ++b) {
        EXPECT_EQ(roles[b], b);
    }
}

// Several permutations can share the same largest cost, so the test compares that cost and checks
// that each role is used once, rather than expecting one particular answer. The fixed seed makes
// failures repeatable, and n stops at 8 because the brute force already tries 40320 orders there.
TEST(SolveBottleneckAssignment, FindsTheSmallestLargestCostAndAPermutation) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(0.0, 20.0);
    for (int n = 1; n <= 8; ++n) {
        for (int round = 0; round < 20; ++round) {
            // Only the n by n corner is filled; the rest stays uninitialised, so the solver must
            // not read beyond n.
            double cost[kMaxAssignPlayers][kMaxAssignPlayers];
            for (int b = 0; b < n; ++b) {
                for (int i = 0; i < n; ++i) {
                    cost[b][i] = dist(rng);
                }
            }
            int roles[kMaxAssignPlayers];
            SolveBottleneckAssignment(cost, n, roles);
            bool used[kMaxAssignPlayers] = {};
            double worst = 0.0;
            for (int b = 0; b < n; ++b) {
                // These checks are fatal because roles[b] is used as an index right after them.
                ASSERT_GE(roles[b], 0);
                ASSERT_LT(roles[b], n);
                ASSERT_FALSE(used[roles[b]]) << "role given twice";
                used[roles[b]] = true;
                worst = std::max(worst, cost[b][roles[b]]);
            }
            EXPECT_DOUBLE_EQ(worst, BruteForceBottleneck(cost, n)) << "n = " << n;
        }
    }
}

TEST(SolveBottleneckAssignment, FarCostsStillGiveAnOptimalPermutation) {
    // A player 100 km or more from every role, up to no finite bound at all.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(0.0, 20.0);
    for (const double far : {1e5, 2e5, 1e300, std::numeric_limits<double>::infinity()}) {
        double cost[kMaxAssignPlayers][kMaxAssignPlayers];
        for (int b = 0; b < kMaxAssignPlayers; ++b) {
            for (int i = 0; i < kMaxAssignPlayers; ++i) {
                // The whole row of player 4 is far, so no permutation avoids it and the optimum is
                // exactly that value, infinity included. The solver must still hand out every role
                // once.
                cost[b][i] = b == 4 ? far : dist(rng);
            }
        }
        int roles[kMaxAssignPlayers];
        SolveBottleneckAssignment(cost, kMaxAssignPlayers, roles);
        bool used[kMaxAssignPlayers] = {};
        double worst = 0.0;
        for (int b = 0; b < kMaxAssignPlayers; ++b) {
            ASSERT_GE(roles[b], 0) << far;
            ASSERT_LT(roles[b], kMaxAssignPlayers) << far;
            ASSERT_FALSE(used[roles[b]]) << "role given twice, far " << far;
            used[roles[b]] = true;
            worst = std::max(worst, cost[b][roles[b]]);
        }
        EXPECT_EQ(worst, far);
    }
}

// Keeping the list order costs max(1, 9) = 9 while the exchange costs max(2, 2) = 2, so the
// exchange must win although player 0 gives up its cheapest role.
TEST(SolveBottleneckAssignment, AvoidsTheGreedyTrap) {
    // Greedy would give player 0 role 0 (cost 1) and leave player 1 with cost 9.
    double cost[kMaxAssignPlayers][kMaxAssignPlayers] = {{1.0, 2.0}, {2.0, 9.0}};
    int roles[kMaxAssignPlayers];
    SolveBottleneckAssignment(cost, 2, roles);
    EXPECT_EQ(roles[0], 1);
    EXPECT_EQ(roles[1], 0);
}

// ---------------------------------------------------------------- frame, link and script queries

class OppModelTest : public decision_test::DecisionFixture {
protected:
    // Goes through the class's function table, the way a script call does, instead of calling the
    // C++ method. The checks are EXPECT because gtest's fatal assertions cannot be used in a
    // function that returns a value; after a failed conversion the result is 0.
    float Invoke(const std::string& name, const zeitgeist::ParameterList& args) {
        zeitgeist::GCValue out;
        EXPECT_TRUE(mOpp->GetClass()->Invoke(mOpp.get(), name, args, out));
        float value = 0.0f;
        EXPECT_TRUE(out.GetFloat(value));
        return value;
    }

    void ExpectNear(const Vector2f& actual, const Vector2f& expected, float tol = 1e-3f) {
        EXPECT_NEAR(actual.x(), expected.x(), tol);
        EXPECT_NEAR(actual.y(), expected.y(), tol);
    }

    // Every teammate's message tells roles with the given confidence (message age).
    void Tell(int sender, const std::map<int, int>& roles, float confidence) {
        // The message age is worked out from mSimTime, so a test sets the time before it calls
        // this. A confidence of 0.8 becomes an age of 8 cycles and 0.6 becomes 16. Rounding
        // matters: in float, (1 - 0.8) * 40 is just below 8, and a plain cast would give 7.
        HearInfo& h = mWM->mHearInfo[sender - 1];
        h.mRoles = roles;
        h.mSeesBall = true;
        h.mSenderFallen = false;
        h.mMsgCycle = TeamMessageCycle(mWM->mSimTime) -
                      static_cast<int64_t>(std::lround((1.0f - confidence) * 40.0f));
    }
};

// The starting table is not the order that AssignRoles hands out on a tie: here number 11 is FF,
// while in ExpectRolesInListOrder FF goes to number 9.
TEST_F(OppModelTest, AfterLinkingRolesAreTheUniformNumbersAndNumberZeroReadsAsOne) {
    mWM->mUnum = 0;
    EXPECT_EQ(mOpp->GetMyRole(), GK);
    mWM->mUnum = 2;
    EXPECT_EQ(mOpp->GetMyRole(), CF);
    ExpectNear(mOpp->GetMyHomePos(), Vector2f(2.1f, 0.0f));
    mWM->mUnum = 11;
    EXPECT_EQ(mOpp->GetMyRole(), FF);
}

TEST_F(OppModelTest, InitialBackHomesUseTheFieldLengthEvenBeforeTheWorldModelReadsIt) {
    mWM->mFieldLength = -1.0f;
    // The side is set before the node is created because the starting homes are worked out while
    // it is being linked. Its path is next to the fixture's own node, so it finds the same world
    // model.
    mWM->mTeamIndex = TI_RIGHT;
    auto opp = boost::dynamic_pointer_cast<OppModel>(
        mCore->CreateNode("korvan/OppModel", kDir + "oppmodel2"));
    ASSERT_TRUE(opp);
    ExpectNear(opp->mHomePos[CAM], Vector2f(6.0f, 0.0f));
    ExpectNear(opp->mHomePos[CBR], Vector2f(12.0f, 0.0f));
    ExpectNear(opp->mHomePos[CF], Vector2f(2.1f, 0.0f));
    // on the right side SFL is (2.1, 0) minus the polar offset
    const double a = 130.0 * 0.0174532;
    // The cosine of 130 degrees is about -0.643 and the sine 0.766, so SFL is expected near (3.71,
    // -1.92).
    ExpectNear(opp->mHomePos[SFL], Vector2f(2.1f - 2.5f * std::cos(a), -2.5f * std::sin(a)));
}

TEST_F(OppModelTest, GoalkeeperWithoutAHomeYetStaysWhereItIs) {
    PlaceAgent(-13.0f, 2.0f);
    mWM->mUnum = 1;
    ExpectNear(mOpp->GetMyHomePos(), Vector2f(-13.0f, 2.0f));
}

// The directory korvan7 holds no world model. Creating the node must still succeed, and both
// tables stay empty instead of being filled with starting values.
TEST_F(OppModelTest, MissingWorldModelIsLoggedAndLinkingGoesOn) {
    ExpectErrorLine("(OppModel) Get WorldModel failed!");
    auto opp = boost::dynamic_pointer_cast<OppModel>(
        mCore->CreateNode("korvan/OppModel", "/sys/server/korvan7/oppmodel"));
    ASSERT_TRUE(opp);
    // Flushes the log so that the message has reached the capture before it is looked for.
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mErrors->Contains("(OppModel) Get WorldModel failed!"));
    EXPECT_TRUE(opp->mUnumRoles.empty());
    EXPECT_TRUE(opp->mHomePos.empty());
}

// The single integer argument selects the component, 0 for x and 1 for y. An index of 3, a float
// argument or a second argument is answered with -1000 rather than with a failed call, so Invoke
// still succeeds in those cases.
TEST_F(OppModelTest, ScriptGettersAnswerAComponentOrMinus1000) {
    PlaceBall(3.0f, 0.0f);
    PlaceOpponent(2, 3.0f, 1.0f);
    PlaceOpponent(4, 3.0f, -1.0f);
    zeitgeist::ParameterList y;
    y.AddValue(1);
    EXPECT_FLOAT_EQ(Invoke("getOppNearBall", y), 1.0f);  // equal distances: the lower number
    zeitgeist::ParameterList three;
    three.AddValue(3);
    EXPECT_FLOAT_EQ(Invoke("getOppNearBall", three), -1000.0f);
    zeitgeist::ParameterList real;
    real.AddValue(1.0f);
    EXPECT_FLOAT_EQ(Invoke("getOppNearBall", real), -1000.0f);
    zeitgeist::ParameterList two;
    two.AddValue(0);
    two.AddValue(1);
    EXPECT_FLOAT_EQ(Invoke("getOppGoaliePos", two), -1000.0f);

    // Here the tie goes to the higher number, the opposite of getOppNearBall above. A changed loop
    // direction or comparison would show up in one of the two.
    PlaceOpponent(1, 4.0f, 5.0f);
    PlaceOpponent(2, 4.0f, 6.0f);
    EXPECT_FLOAT_EQ(Invoke("getOppForwardPos", y), 6.0f);  // equal x: opponent 2
}

TEST_F(OppModelTest, ScriptsReachTheGettersFromRuby) {
    PlaceBall(3.0f, 0.0f);
    PlaceOpponent(5, 2.5f, -0.5f);
    const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    // Eval reports only whether the script ran, so the script stores its results in variables that
    // are read back below.
    ASSERT_TRUE(script->Eval(
        "o = get('/sys/server/korvan1/oppmodel'); "
        "setVar('Check.Y', o.getOppNearBall(1)); setVar('Check.Bad', o.getOppNearBall(3))"));
    float y = 0.0f;
    float bad = 0.0f;
    EXPECT_TRUE(script->GetVariable("Check.Y", y));
    EXPECT_TRUE(script->GetVariable("Check.Bad", bad));
    EXPECT_FLOAT_EQ(y, -0.5f);
    EXPECT_FLOAT_EQ(bad, -1000.0f);
    // Compares the complete list in sorted order, so registering another script function means
    // extending it.
    EXPECT_EQ(mOpp->GetClass()->GetFunctionNames(),
              (std::vector<std::string>{"getOppForwardPos", "getOppGoaliePos", "getOppNearBall"}));
}

TEST_F(OppModelTest, NoOpponentWithinRangeGivesTheNotFoundMarker) {
    PlaceBall(3.0f, 0.0f);
    for (int k = 1; k <= 11; ++k) {
        // All eleven opponents are moved, since a single one left nearer could be found instead.
        // At x = 2000 each is 1997 m from the ball.
        PlaceOpponent(k, 2000.0f, 0.0f);
    }
    EXPECT_FLOAT_EQ(mOpp->GetOppNearBallPos().x(), -1000.0f);
}

// ---------------------------------------------------------------- formation

TEST_F(OppModelTest, BallFarUpTheFieldPutsSupportBehindIt) {
    PlaceBall(5.0f, 0.0f);
    mOpp->ComputeFormation(FT_PLAYON);
    const auto& home = mOpp->mHomePos;
    ExpectNear(home.at(CF), Vector2f(5.0f, 0.0f));
    // The support spots lie at fixed distances from the ball. SFL is 2 m away at 105 degrees, (2
    // cos 105, 2 sin 105) = (-0.5176, 1.9319), and WFL is 3 m away at 150 degrees, (-2.5981, 1.5).
    ExpectNear(home.at(SFL), Vector2f(5.0f - 0.5176f, 1.9319f));
    ExpectNear(home.at(SFR), Vector2f(5.0f - 0.5176f, -1.9319f));
    ExpectNear(home.at(WFL), Vector2f(5.0f - 2.5981f, 1.5f));
    ExpectNear(home.at(CDM), Vector2f(3.5f, 0.0f));
    ExpectNear(home.at(GK), Vector2f(-14.0f, 0.0f));
    ExpectNear(home.at(FF), Vector2f(11.7f, 0.0f));
    ExpectNear(home.at(CBL), Vector2f(-5.0f, 0.0f));
}

TEST_F(OppModelTest, BallOnTheLineFiveMetresOutPutsSupportBesideIt) {
    PlaceBall(-10.0f, 3.0f);
    mOpp->ComputeFormation(FT_PLAYON);
    // The distances are the same 2 m and 3 m as farther up the field, but at this depth the
    // direction is exactly 90 degrees, so x equals the ball's x.
    ExpectNear(mOpp->mHomePos[SFL], Vector2f(-10.0f, 5.0f));
    ExpectNear(mOpp->mHomePos[SFR], Vector2f(-10.0f, 1.0f));
    ExpectNear(mOpp->mHomePos[WFL], Vector2f(-10.0f, 6.0f));
    ExpectNear(mOpp->mHomePos[WFR], Vector2f(-10.0f, 0.0f));
}

// Both calls use the same ball, and only the counters differ. With 50 against 0 one deep call
// moves them to 49 and 1, and FF stays forward at 11.7. With the counts reversed, the deep count
// stays at its limit of 50 and FF drops back to the centre.
TEST_F(OppModelTest, DepthHysteresisKeepsAttackingAfterOneDeepCall) {
    mOpp->mBallUpCount = 50;
    mOpp->mBallDeepCount = 0;
    PlaceBall(-9.0f, 0.0f);
    mOpp->ComputeFormation(FT_PLAYON);
    EXPECT_EQ(mOpp->mBallDeepCount, 1);
    EXPECT_EQ(mOpp->mBallUpCount, 49);
    ExpectNear(mOpp->mHomePos[FF], Vector2f(11.7f, 0.0f));

    mOpp->mBallUpCount = 0;
    mOpp->mBallDeepCount = 50;
    mOpp->ComputeFormation(FT_PLAYON);
    EXPECT_EQ(mOpp->mBallDeepCount, 50);
    ExpectNear(mOpp->mHomePos[FF], Vector2f(0.0f, 0.0f));
    ExpectNear(mOpp->mHomePos[CBL], Vector2f(-13.2f, 2.0f));
    ExpectNear(mOpp->mHomePos[CDM], Vector2f(-7.5f, 0.0f));
}

// The right team defends x = +15 and looks towards -x, so its left side is negative y. That is why
// SFL has y = -3 and the goalkeeper stands at +14 instead of -14.
TEST_F(OppModelTest, RightSideGoalKickIsMirroredThroughTheCentre) {
    mWM->mTeamIndex = TI_RIGHT;
    PlaceBall(12.0f, 1.0f);
    mOpp->ComputeFormation(FT_OWN_GOALKICK);
    ExpectNear(mOpp->mHomePos[CF], Vector2f(9.5f, 0.0f));
    ExpectNear(mOpp->mHomePos[SFL], Vector2f(11.5f, -3.0f));
    ExpectNear(mOpp->mHomePos[SFR], Vector2f(11.5f, 3.0f));
    ExpectNear(mOpp->mHomePos[GK], Vector2f(14.0f, 0.0f));
}

TEST_F(OppModelTest, SideRolesAreExchangedSoThatLeftStaysLeft) {
    PlaceBall(0.0f, 5.0f);
    mOpp->ComputeFormation(FT_OWN_KICKIN);
    // For a team attacking towards +x, left is the larger y, so of the two support spots the one
    // at y = 5 must go to SFL and the one at y = 3 to SFR.
    ExpectNear(mOpp->mHomePos[SFL], Vector2f(-2.0f, 5.0f));
    ExpectNear(mOpp->mHomePos[SFR], Vector2f(0.0f, 3.0f));
}

TEST_F(OppModelTest, OpponentKickInWithTheBallOnTheOwnGoalCentreStaysFinite) {
    // Ball and goal centre coincide, so the direction between them has zero length, and
    // normalising it without a guard would put NaN into the homes.
    PlaceBall(-15.0f, 0.0f);
    mOpp->ComputeFormation(FT_OPP_KICKIN);
    for (const auto& entry : mOpp->mHomePos) {
        EXPECT_TRUE(std::isfinite(entry.second.x()) && std::isfinite(entry.second.y()))
            << "role " << entry.first;
    }
    ExpectNear(mOpp->mHomePos[CF], Vector2f(-15.0f, 0.0f));

    PlaceBall(-5.0f, 0.0f);
    mOpp->ComputeFormation(FT_OPP_KICKIN);
    // Away from that special case the centre forward stands 2.8 m from the ball towards the own
    // goal: -5 - 2.8 = -7.8.
    ExpectNear(mOpp->mHomePos[CF], Vector2f(-7.8f, 0.0f));
}

TEST_F(OppModelTest, UnknownFormationIsReportedAndKeepsTheRolesItWouldSet) {
    PlaceBall(5.0f, 0.0f);
    mOpp->ComputeFormation(FT_PLAYON);
    PlaceBall(1.0f, 1.0f);
    testing::internal::CaptureStderr();
    mOpp->ComputeFormation(9);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Oppmodel::Unknown Formation!!!\n");
    // CF keeps the value from the first call, whereas CAM is computed for any formation. It lies
    // 70 percent of the way from the goal centre to the ball at (1, 1): -15 + 0.7 * 16 = -3.8 and
    // 0.7 * 1 = 0.7.
    ExpectNear(mOpp->mHomePos[CF], Vector2f(5.0f, 0.0f));
    ExpectNear(mOpp->mHomePos[CAM], Vector2f(-15.0f + 0.7f * 16.0f, 0.7f));
}

// ---------------------------------------------------------------- centre forward and roles

TEST_F(OppModelTest, VoteKeepsTheLargerRealVote) {
    mWM->mSimTime = 20.0f;
    // The two senders name different players. The vote with confidence 0.8 wins, and the weaker
    // one that follows must not replace it.
    Tell(4, {{3, CF}}, 0.8f);
    Tell(6, {{5, CF}}, 0.6f);
    mOpp->ChooseCF();
    EXPECT_EQ(mOpp->mCFUnum, 3);
}

TEST_F(OppModelTest, FitCentreForwardIsKeptAndAFallenOneIsRescored) {
    PlaceBall(0.5f, 0.5f);
    PlaceTeammate(2, 0.0f, 0.0f);
    // Hear entries are indexed by uniform number minus one, so this is the entry of number 2.
    mWM->mHearInfo[1].mBallBearing = 0.0f;
    mOpp->ChooseCF();
    EXPECT_EQ(mOpp->mCFUnum, 2);

    mWM->mHearInfo[1].mSenderFallen = true;
    // Number 5 is about 0.14 m from the ball and number 2 about 0.71 m, so once the fallen player
    // loses its claim the nearer one is chosen. No votes are present, so mPrevCFUnum, the choice
    // before voting, agrees with the result.
    PlaceTeammate(5, 0.6f, 0.6f);
    mWM->mHearInfo[4].mBallBearing = 0.0f;
    mWM->mHearInfo[4].mSeesBall = true;
    mOpp->ChooseCF();
    EXPECT_EQ(mOpp->mCFUnum, 5);
    EXPECT_EQ(mOpp->mPrevCFUnum, 5);
}

// Starts from a complete tie: every home is at the origin and every player at (1, 0), so each
// distance is 1. A test then changes only the distance, vote or centre forward it is about, and
// the remaining roles follow from the tie-break.
class AssignRolesTest : public OppModelTest {
protected:
    void SetUp() override {
        OppModelTest::SetUp();
        for (int r = 0; r < ROLE_COUNT; ++r) {
            mOpp->mHomePos[r] = Vector2f(0.0f, 0.0f);
        }
        for (int u = 1; u <= 11; ++u) {
            PlaceTeammate(u, 1.0f, 0.0f);
        }
    }

    // With number 2 as centre forward and every assignment equally good, the roles follow the
    // role list in uniform-number order.
    void ExpectRolesInListOrder() {
        // Setting both numbers directly bypasses ChooseCF. They must agree here, because
        // mToldRoles is built around mPrevCFUnum.
        mOpp->mCFUnum = 2;
        mOpp->mPrevCFUnum = 2;
        mOpp->AssignRoles();
        const int expected[12] = {0, GK, CF, SFL, SFR, CDM, CAM, CBL, CBR, FF, WFL, WFR};
        for (int u = 1; u <= 11; ++u) {
            EXPECT_EQ(mOpp->mUnumRoles[u], expected[u]) << "unum " << u;
        }
    }
};

TEST_F(AssignRolesTest, EqualDistancesGiveTheRolesInListOrder) {
    ExpectRolesInListOrder();
    EXPECT_EQ(mOpp->mToldRoles, mOpp->mUnumRoles);
}

// Number 1 cannot keep the goal while it is centre forward, so GK joins the roles shared out among
// numbers 2 to 11. Numbers 10 and 11 then receive the two WF roles in the reverse of their usual
// order.
TEST_F(AssignRolesTest, GoalkeeperAsCentreForwardHandsTheGoalToAFieldPlayer) {
    mOpp->mCFUnum = 1;
    mOpp->mPrevCFUnum = 1;
    mOpp->AssignRoles();
    EXPECT_EQ(mOpp->mUnumRoles[1], CF);
    EXPECT_EQ(mOpp->mUnumRoles[9], GK);
    EXPECT_EQ(mOpp->mUnumRoles[10], WFR);
    EXPECT_EQ(mOpp->mUnumRoles[11], WFL);
}

TEST_F(AssignRolesTest, NearestPlayerTakesTheFarRole) {
    mOpp->mHomePos[FF] = Vector2f(10.0f, 0.0f);
    // Number 6 is 1 m from the FF home and 9 m from the others, while everybody else is 9 m from
    // FF. Giving FF to number 6 keeps the largest distance at 1; any other choice makes it 9.
    PlaceTeammate(6, 9.0f, 0.0f);
    mOpp->mCFUnum = 2;
    mOpp->mPrevCFUnum = 2;
    mOpp->AssignRoles();
    EXPECT_EQ(mOpp->mUnumRoles[6], FF);
    // The first index is the uniform number minus one, the second the role.
    EXPECT_FLOAT_EQ(mOpp->mRoleDist[5][FF], 1.0f);
}

TEST_F(AssignRolesTest, ATeammateSeenFarOffStillLeavesEveryoneARole) {
    // Every assignment has that teammate's distance as its largest.
    PlaceTeammate(6, 2.0e5f, 0.0f);
    ExpectRolesInListOrder();
}

TEST_F(AssignRolesTest, ToldRolesNameTheCentreForwardChosenBeforeTheVote) {
    mOpp->mPrevCFUnum = 4;
    mOpp->mCFUnum = 7;
    mOpp->AssignRoles();
    EXPECT_EQ(mOpp->mUnumRoles[7], CF);
    EXPECT_EQ(mOpp->mUnumRoles[4], CDM);
    EXPECT_EQ(mOpp->mToldRoles[4], CF);
    // The told roles are the real ones with numbers 4 and 7 exchanged. A separate assignment with
    // number 4 as centre forward would have given CDM to number 5 and CBL to number 7.
    EXPECT_EQ(mOpp->mToldRoles[7], CDM);
}

TEST_F(AssignRolesTest, TeammatesVotesOverrideTheAssignment) {
    mWM->mSimTime = 20.0f;
    mOpp->mCFUnum = 2;
    mOpp->mPrevCFUnum = 2;
    // Without votes number 3 would be SFL and number 4 SFR. The votes therefore confirm the first
    // and change the second.
    Tell(5, {{3, SFL}, {4, CBR}}, 0.8f);
    Tell(6, {{4, CBR}}, 0.6f);
    Tell(7, {{3, CBR}}, 0.6f);
    mOpp->AssignRoles();
    EXPECT_EQ(mOpp->mUnumRoles[3], SFL);  // 0.8 beats a later 0.6
    EXPECT_EQ(mOpp->mUnumRoles[4], CBR);
    EXPECT_EQ(mOpp->mUnumRoles[5], CDM);  // nobody voted: the assignment stands
}

TEST_F(AssignRolesTest, OwnHearEntryIsWrittenOnTheOwnSpeakingCycle) {
    mWM->mUnum = 3;
    mWM->mCycle = 4;
    mOpp->mCFUnum = 2;
    mOpp->mPrevCFUnum = 2;
    mOpp->AssignRoles();
    EXPECT_EQ(mWM->mHearInfo[2].mRoles, mOpp->mToldRoles);
    // Cleared first, so that an entry still empty after the second call shows that number 4 wrote
    // nothing in cycle 5.
    mWM->mHearInfo[3].mRoles.clear();
    mWM->mUnum = 4;
    mWM->mCycle = 5;
    mOpp->AssignRoles();
    EXPECT_TRUE(mWM->mHearInfo[3].mRoles.empty());
}

// ---------------------------------------------------------------- geometric queries

TEST_F(OppModelTest, GoalAndCornerIdsFollowTheSide) {
    int a = 0, b = 0;
    // The order within a pair matters. The left goal is given as 2 then 1 and the right goal as 1
    // then 2, whether it is the asker's own goal or the opponent's.
    mOpp->GetOwnGoalIds(a, b);
    EXPECT_EQ(a, OI_GOAL_2_L);
    EXPECT_EQ(b, OI_GOAL_1_L);
    mWM->mTeamIndex = TI_RIGHT;
    mOpp->GetOwnGoalIds(a, b);
    EXPECT_EQ(a, OI_GOAL_1_R);
    EXPECT_EQ(b, OI_GOAL_2_R);
    mOpp->GetOppCornerIds(a, b);
    EXPECT_EQ(a, OI_FLAG_2_L);
    EXPECT_EQ(b, OI_FLAG_1_L);
    mOpp->GetOppGoalIds(a, b);
    EXPECT_EQ(a, OI_GOAL_2_L);
    EXPECT_EQ(b, OI_GOAL_1_L);
}

TEST_F(OppModelTest, TeammateInPathIsTheLowestNumberAndNeverTheAskerItself) {
    PlaceTeammate(5, 1.0f, -0.1f);
    PlaceTeammate(3, 2.0f, 0.1f);
    // Number 5 is nearer to the asker, but the lower number is returned; 0 means that the way is
    // free.
    EXPECT_EQ(mOpp->FindTeammateInPath(1, Vector2f(4.0f, 0.0f)), 3);
    EXPECT_EQ(mOpp->FindTeammateInPath(1, Vector2f(0.0f, 4.0f)), 0);
    // This teammate is slightly behind a path leading towards -y, yet so close to its start that
    // it still counts.
    PlaceTeammate(6, 0.1f, 0.1f);
    EXPECT_EQ(mOpp->FindTeammateInPath(1, Vector2f(0.0f, -4.0f)), 6);
    EXPECT_EQ(mOpp->FindTeammateInPath(6, Vector2f(0.0f, -4.0f)), 1);
}

TEST_F(OppModelTest, DetourBetweenEqualCandidatesTakesTheOneTurnedBackwards) {
    // The point lies 1 m from the first argument, with offsets 0.5 and 0.866. Its mirror image at
    // x = -0.5 is just as far from the second argument, so the test fixes which of the two is
    // taken.
    const Vector2f p = mOpp->GetDetourPoint(Vector2f(0.0f, 2.0f), Vector2f(0.0f, 0.0f));
    EXPECT_NEAR(p.x(), 0.5f, 1e-3f);
    EXPECT_NEAR(p.y(), 2.0f - 0.866f, 1e-3f);
}

TEST_F(OppModelTest, PathAroundTheBallDetoursOnlyWhenTheBallOrCentreForwardIsInTheWay) {
    PlaceBall(2.0f, 0.5f);
    const Vector2f target(4.0f, 0.0f);
    const Vector2f detour = mOpp->GetPathAroundBall(target);
    EXPECT_NEAR((detour - Vector2f(2.0f, 0.5f)).Length(), 1.0f, 1e-4f);
    PlaceBall(2.0f, 3.0f);
    EXPECT_EQ(mOpp->GetPathAroundBall(target), target);
    mOpp->mCFUnum = 4;
    PlaceTeammate(4, 2.0f, 0.2f);
    // The centre forward causes this detour, but the point returned is still 1 m from the ball,
    // not from him.
    EXPECT_NEAR((mOpp->GetPathAroundBall(target) - Vector2f(2.0f, 3.0f)).Length(), 1.0f, 1e-4f);
}

TEST_F(OppModelTest, GoalieGuardPointStaysFiniteWithTheBallAtAPost) {
    PlaceAgent(-13.0f, 0.0f);
    PlaceBall(-14.5f, 1.05f);
    // The guard position is relative to the agent, so the agent's place is added back to compare
    // it in field coordinates.
    const Vector2f beyond = mOpp->GetGoalieGuardPos() + Vector2f(-13.0f, 0.0f);
    EXPECT_GT(beyond.x(), -14.5f);  // k = -0.3: beyond the ball, away from the goal
    // The ball is now exactly on the post, where the distance between them is zero.
    PlaceBall(-15.0f, 1.05f);
    const Vector2f atPost = mOpp->GetGoalieGuardPos();
    EXPECT_TRUE(std::isfinite(atPost.x()) && std::isfinite(atPost.y()));
}

TEST_F(OppModelTest, BallRollingIntoTheGoalIsCountedAndTellsItsSide) {
    PlaceBall(-12.0f, 0.0f);
    mWM->mBallVel = salt::Vector3f(-3.0f, 0.0f, 0.0f);
    bool side = false;
    EXPECT_TRUE(mOpp->IsBallMovingToGoal(side));
    EXPECT_TRUE(side);
    // The counter goes up with each call that finds the ball rolling in, so even a repeated
    // question changes state. One call with the ball rolling away resets it to 0.
    EXPECT_TRUE(mOpp->IsBallMovingToGoal(side));
    EXPECT_EQ(mOpp->mBallToGoalCount, 2);
    mWM->mBallVel = salt::Vector3f(3.0f, 0.5f, 0.0f);
    EXPECT_FALSE(mOpp->IsBallMovingToGoal(side));
    EXPECT_EQ(mOpp->mBallToGoalCount, 0);
}

TEST_F(OppModelTest, CoincidentPostsGiveNoBallToGoalFromNaN) {
    // The goal line shrinks to a point, so a division by its length gives NaN. That must count as
    // no ball to goal and leave the counter alone.
    mWM->mSeenObjects[OI_GOAL_1_L].mLocalPos = mWM->mSeenObjects[OI_GOAL_2_L].mLocalPos;
    PlaceBall(-10.0f, 0.0f);
    mWM->mBallVel = salt::Vector3f(0.0f, 1.0f, 0.0f);
    bool side = false;
    EXPECT_FALSE(mOpp->IsBallMovingToGoal(side));
    EXPECT_EQ(mOpp->mBallToGoalCount, 0);
}

struct ProximityCase {
    Vector2f point;
    float expected;
};

class OwnGoalProximityTest : public OppModelTest,
                             public ::testing::WithParamInterface<ProximityCase> {};

// The result is (2.5 - d) / 2.5. In front of the goal d is the depth, so 5 m out gives -1, which
// shows that it is not clamped at 0. To the side d is the distance to the nearer post: (-15, 3) is
// 1.95 m from it and gives 0.22.
TEST_P(OwnGoalProximityTest, MeasuresDepthInFrontOfTheGoalOrDistanceToThePost) {
    EXPECT_NEAR(mOpp->GetOwnGoalProximity(GetParam().point, 2.5f), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Points, OwnGoalProximityTest,
                         ::testing::Values(ProximityCase{Vector2f(-15.0f, 0.0f), 1.0f},
                                           ProximityCase{Vector2f(-12.5f, 0.0f), 0.0f},
                                           ProximityCase{Vector2f(-10.0f, 0.0f), -1.0f},
                                           ProximityCase{Vector2f(-15.0f, 3.0f),
                                                         (2.5f - 1.95f) / 2.5f},
                                           ProximityCase{Vector2f(-14.0f, 1.05f), 0.6f},
                                           ProximityCase{Vector2f(-14.0f, -1.05f), 0.6f}));

}  // namespace
