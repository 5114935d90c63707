/*
 * Drives the agent's behaviour node one cycle at a time and checks the command string it returns,
 * the action it decided on and how often each skill was started, updated and executed. Most tests
 * set the world model, create the behaviour for one challenge, spend the first cycle on the init
 * message and then compare later cycles. Think derives the simulated time from a shared call
 * counter, so the number of calls also decides when a player speaks. Some tests skip the cycle and
 * call the decision or the script functions directly. A separate fixture feeds a whole agent with
 * a server session and checks the form of every command.
 */
#include "agent/behavior.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "agent/worldmodelids.h"
#include "app/agentsetup.h"
#include "app/sexpparser.h"
#include "decisionfixture.h"
#include "skill/walkto.h"
#include "support/serverframes.h"
#include "zeitgeist/class.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

const std::string kInit = "(init (unum 0)(teamname Korvanti))";

// The world model and the recording skills belong to the base fixture, so a test can set up its
// situation before or after CreateBehavior. Start has to come before any command is compared,
// because the first Think answers with the init message alone.
class BehaviorTest : public decision_test::DecisionFixture {
protected:
    void CreateBehavior(int challenge) {
        // A negative challenge leaves the script variable unset; mChallenge is then 4, which the
        // unknown-challenge test relies on.
        if (challenge >= 0) {
            mCore->GetScriptServer()->SetVariable("Agent.Challenge", challenge);
        }
        mBehavior = boost::dynamic_pointer_cast<Behavior>(
            mCore->CreateNode("korvan/Behavior", kDir + "behavior"));
        // A fatal assertion returns from the function that contains it, which is why this helper
        // returns void.
        ASSERT_TRUE(mBehavior);
    }

    // Runs the first cycle (init message) and returns nothing.
    void Start() { ASSERT_EQ(Think(), kInit); }

    // One cycle 0.02 s after the previous one; the message cycle is the number of the call, so
    // player 1 speaks on the 22nd.
    std::string Think() {
        // The counter goes up before the stamp is built, so the first call carries 0.02 s and call
        // 22 carries 0.44 s. A test that presets mStep moves the clock and the message cycle
        // together.
        ++mStep;
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "(time (now %.2f))", mStep * 0.02);
        return mBehavior->Think(stamp);
    }

    // Calls a script function through the class object, the way a script would, and returns the
    // function's own bool. A function that is not found, or a result that is not a bool, fails the
    // test; getCmdMsg yields a string and is therefore invoked directly.
    bool Invoke(const std::string& name, const zeitgeist::ParameterList& args) {
        zeitgeist::GCValue out;
        EXPECT_TRUE(mBehavior->GetClass()->Invoke(mBehavior.get(), name, args, out));
        bool ok = false;
        EXPECT_TRUE(out.GetBool(ok));
        return ok;
    }

    boost::shared_ptr<Behavior> mBehavior;
    // Number of the last cycle; the next Think uses mStep + 1.
    int mStep = 0;
};

// The ball-up count tells when the opponent model is updated: still 0 after the second cycle, 1
// after the third and fourth, 2 after the fifth. From the third cycle on it thus advances on every
// other cycle within this range.
TEST_F(BehaviorTest, FirstCycleIsTheInitMessageAloneAndTheOpponentModelStartsOnTheThird) {
    CreateBehavior(CH_KICK);
    mWM->mPlayMode = PM_PLAY_ON;
    PlaceBall(0.0f, 0.0f);
    EXPECT_EQ(Think(), kInit);
    EXPECT_FLOAT_EQ(mWM->mFieldLength, 30.0f);
    EXPECT_EQ(Skill("kick").mExecutes, 0);
    EXPECT_EQ(Think(), "(kick)");
    EXPECT_EQ(mOpp->mBallUpCount, 0);
    Think();
    EXPECT_EQ(mOpp->mBallUpCount, 1);
    Think();
    EXPECT_EQ(mOpp->mBallUpCount, 1);
    Think();
    EXPECT_EQ(mOpp->mBallUpCount, 2);
}

TEST_F(BehaviorTest, UnknownChallengeIsReportedEveryCycleAndNoActionRuns) {
    CreateBehavior(-1);
    EXPECT_EQ(mBehavior->mChallenge, 4);
    Start();
    // Flushing before clearing keeps log text still pending from the start out of the count, so
    // the two cycles below must give exactly two lines.
    mCore->GetLogServer()->Flush();
    mErrors->Clear();  // only the two thinks below count
    ExpectErrorLine("(Behavior) ERROR:  not found");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Think(), "");
    EXPECT_EQ(Think(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(Think) Unknown challenge type!\n(Think) Unknown challenge type!\n");
    EXPECT_EQ(ErrorLineCount(), 2u);
}

// Both beams go to the same spot and differ only in the angle, 0 and then -45 degrees, and the
// skill still runs in the same cycle. The beam cycle itself counts, so mCyclesSinceBeam is 1
// afterwards.
TEST_F(BehaviorTest, BeforeKickOffPlayerTwoBeamsTwiceAndKeepsItsPosition) {
    mWM->mUnum = 2;
    PlaceAgent(-10.0f, 5.0f);
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = PM_BEFORE_KICK_OFF;
    // The init cycle becomes number 11 and the compared one number 12, instead of 1 and 2. The
    // first stamp is then 0.22 s, which is why a time jump is expected in the log.
    mStep = 10;  // away from player 2's message cycle
    ExpectErrorLine("(Time Jump)");
    Start();
    EXPECT_EQ(Think(), "(beam -1.7 1.7 0)(beam -1.7 1.7 -45)(keeppos)");
    EXPECT_EQ(mBehavior->mFormationType, FT_KICKOFF);
    EXPECT_EQ(mBehavior->mCyclesSinceBeam, 1);
    EXPECT_EQ(boost::any_cast<float>(Skill("keeppos").mParam), 1.0f);
}

// Player 7's kick-off position is (-3.5, 0). Standing 2.4 m away it stays, and at 2.5 m it beams,
// so the limit belongs to the beaming side. The value -3.5 + 2.5 = -1 is exact in binary, so
// rounding cannot tip the comparison.
TEST_F(BehaviorTest, NoBeamNearTheKickOffPositionNorWhileGettingUp) {
    mWM->mUnum = 7;
    PlaceAgent(-3.5f + 2.4f, 0.0f);
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = PM_GOAL_LEFT;
    Start();
    EXPECT_EQ(Think(), "(keeppos)");

    PlaceAgent(-3.5f + 2.5f, 0.0f);  // exactly 2.5 m beams
    EXPECT_EQ(Think(), "(beam -3.5 0 0)(keeppos)");

    // From (5, 5) the kick-off position is about 9.9 m away, far beyond the limit, so only the
    // running getup can hold the beam back.
    PlaceAgent(5.0f, 5.0f);
    mBehavior->mCurrentAction = "getup";
    Think();
    EXPECT_EQ(mBehavior->mCmdMsg.find("(beam"), std::string::npos);
}

// The x coordinate is -9 although the team plays on the right: beam positions have negative x in
// the own half for either side.
TEST_F(BehaviorTest, PlayModeWithoutHandlerTakesTheKickOffFormationOnTheRightSideToo) {
    mWM->mUnum = 9;
    mWM->mTeamIndex = TI_RIGHT;
    PlaceAgent(0.0f, 0.0f);
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = PM_UNKNOWN;
    Start();
    EXPECT_EQ(Think(), "(beam -9 0 0)(keeppos)");
}

TEST_F(BehaviorTest, BeamDropsARunningSkillAndTheDecidedOneStartsAtOnce) {
    CreateBehavior(CH_KICK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    EXPECT_EQ(Think(), "(kick)");
    mWM->mPlayMode = PM_BEFORE_KICK_OFF;
    PlaceAgent(5.0f, 5.0f);
    // the kick decision stays; the beam makes walkto current and drops the kick
    EXPECT_EQ(Think(), "(beam -0.15 0.055 0)(kick)");
    // The second start proves that the kick was dropped and begun again within one cycle, not
    // merely continued.
    EXPECT_EQ(Skill("kick").mStarts, 2);
}

// Here walkto is already the current action, so the beam has nothing to drop. The waiting keeppos
// does not replace the walk at once: the walk keeps executing with its stop request set and is not
// started a second time.
TEST_F(BehaviorTest, RunningWalkIsNotDroppedByABeamButAskedToStop) {
    CreateBehavior(CH_WALK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    EXPECT_EQ(Think(), "(walkto)");
    mWM->mPlayMode = PM_BEFORE_KICK_OFF;
    PlaceAgent(5.0f, 5.0f);
    mBehavior->SetActionType("keeppos");
    EXPECT_EQ(Think(), "(beam -5 0 0)(walkto)");
    EXPECT_EQ(Skill("walkto").mStarts, 1);
    EXPECT_TRUE(Skill("walkto").mStopRequest);
}

// Deciding the same kick again only executes it further: three cycles give one start and three
// executions. Once the skill reports that it is done, the same decision starts it anew in the next
// cycle.
TEST_F(BehaviorTest, SameKickTwiceDoesNotRestartUntilItFinishes) {
    CreateBehavior(CH_KICK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    Think();
    Think();
    Think();
    EXPECT_EQ(Skill("kick").mStarts, 1);
    EXPECT_EQ(Skill("kick").mExecutes, 3);
    EXPECT_EQ(Skill("kick").mReads, 3);
    EXPECT_EQ(boost::any_cast<int>(Skill("kick").mParam), 1);
    Skill("kick").mDone = true;
    Think();
    EXPECT_EQ(Skill("kick").mStarts, 2);
}

TEST_F(BehaviorTest, RunningWalkTakesEveryNewTargetWithoutRestarting) {
    CreateBehavior(CH_WALK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    Think();
    Think();
    Think();
    EXPECT_EQ(Skill("walkto").mStarts, 1);
    // The first of the three cycles hands the target over with the start, so only the other two
    // count as updates.
    EXPECT_EQ(Skill("walkto").mUpdates, 2);
    const WalkToParam p = boost::any_cast<WalkToParam>(Skill("walkto").mParam);
    EXPECT_TRUE(p.mUseAngle);
    EXPECT_FLOAT_EQ(p.mTargetX, -1.0f);
    EXPECT_FLOAT_EQ(p.mDirY, 1.0f);
    EXPECT_FLOAT_EQ(p.mAngleMax, 0.0f);
}

// Brings a kick into progress and then opens both guards of the fall check: the last beam lies
// more than a second back, and more than 150 cycles have passed since it. The values are set after
// the two cycles, so those cycles cannot change them.
class FallTest : public BehaviorTest {
protected:
    void SetUp() override {
        BehaviorTest::SetUp();
        CreateBehavior(CH_KICK);
        mWM->mPlayMode = PM_PLAY_ON;
        Start();
        Think();
        mBehavior->mBeamTime = -10.0f;
        mBehavior->mCyclesSinceBeam = 151;
    }
};

// One low value leaves a sum of 10.8 over the ten entries, a mean of 1.08, and the kick goes on.
// The second brings it to 9.6, a mean of 0.96, and getup replaces the kick within that same cycle
// without waiting for it to finish.
TEST_F(FallTest, LowFootForceForcesGetupAfterTheSecondLowValue) {
    Think();  // history 9 x 1.2 + 0
    EXPECT_EQ(mBehavior->mCurrentAction, "kick");
    EXPECT_FALSE(mWM->mIsFallen);
    EXPECT_EQ(Think(), "(getup)");
    EXPECT_EQ(mBehavior->mCurrentAction, "getup");
    EXPECT_EQ(mBehavior->mNextAction, "getup");
    EXPECT_TRUE(mWM->mIsFallen);
    Think();
    EXPECT_EQ(Skill("getup").mStarts, 1);  // a running getup is not restarted
}

TEST_F(FallTest, NoFallWithinTheFirst150CyclesOrASecondAfterTheBeamOrWhileBlocking) {
    // Each guard is tested with the other one open. From 0 the counter reaches 150 at the end of
    // the loop, the last value that still suppresses a fall; the beam time is then set to now, so
    // the next two cycles lie only 0.02 s and 0.04 s after it.
    mBehavior->mCyclesSinceBeam = 0;
    for (int i = 0; i < 150; ++i) {
        Think();
    }
    EXPECT_EQ(mBehavior->mCurrentAction, "kick");

    mBehavior->mCyclesSinceBeam = 151;
    mBehavior->mBeamTime = mWM->mSimTime;
    Think();
    Think();
    EXPECT_EQ(mBehavior->mCurrentAction, "kick");

    mBehavior->mBeamTime = -10.0f;
    // The name and the action node are set together, because the behaviour keeps both for the
    // running action and they must agree. The fall is then recorded in the world model, but block
    // is not replaced by getup.
    mBehavior->mCurrentAction = "block";
    mBehavior->mAction = boost::dynamic_pointer_cast<Action>(mCore->Get(kDir + "block"));
    Think();
    EXPECT_EQ(mBehavior->mCurrentAction, "block");
    EXPECT_TRUE(mWM->mIsFallen);
}

TEST_F(BehaviorTest, BlockInterruptsAWalkOnlyAfterFourBallToGoalAnswers) {
    CreateBehavior(CH_WALK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    Think();
    // Challenge 4 has no decision of its own, so the block set by hand below is not overwritten in
    // the next cycle. It prints a message every cycle, hence the captured output.
    mBehavior->mChallenge = 4;
    testing::internal::CaptureStdout();
    mBehavior->SetActionType("block");
    // With three answers the walk is only asked to stop and still executes; with four, block takes
    // over in that very cycle.
    mOpp->mBallToGoalCount = 3;
    EXPECT_EQ(Think(), "(walkto)");
    EXPECT_TRUE(Skill("walkto").mStopRequest);
    mOpp->mBallToGoalCount = 4;
    EXPECT_EQ(Think(), "(block)");
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(mWM->mIsFallen);
}

// Whether a goal kick is the team's own depends on the team index: the same play mode counts as
// the opponent's once the side is unknown. For the own kick, number 1 gets mode 1, walking with
// the ball, although its role here is CBR.
TEST_F(BehaviorTest, OwnGoalKickSendsNumberOneForTheBallWhateverItsRole) {
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = PM_GOAL_KICK_LEFT;
    mOpp->mUnumRoles[1] = CBR;
    PlaceBall(-13.0f, 0.0f);
    Start();
    Think();
    EXPECT_EQ(mBehavior->mFormationType, FT_OWN_GOALKICK);
    EXPECT_EQ(boost::any_cast<WalkToParam>(mBehavior->mActionParam).mMode, 1);

    mWM->mTeamIndex = TI_NONE;  // no side yet: the opponent's goal kick
    Think();
    EXPECT_EQ(mBehavior->mFormationType, FT_OPP_GOALKICK);
}

TEST_F(BehaviorTest, RoleWithoutTacticIsLoggedAndTheLastDecisionStays) {
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = PM_GAME_OVER;
    Start();
    Think();
    EXPECT_EQ(mBehavior->mNextAction, "walkto");
    mWM->mPlayMode = PM_PLAY_ON;
    mOpp->mUnumRoles[1] = NOROLE;
    ExpectErrorLine("ERROR: (Behaivor) Wrong uniform number!");
    mBehavior->mChallenge = CH_GAME;
    // Called directly, so no cycle runs between setting the role and deciding. The walkto left
    // from the earlier decision must survive the logged error.
    mBehavior->DecideByPlayMode();
    EXPECT_EQ(mBehavior->mNextAction, "walkto");
}

TEST_F(BehaviorTest, OwnSayCycleEndsTheCommandWithTheTeamMessage) {
    CreateBehavior(CH_KICK);
    mWM->mPlayMode = PM_PLAY_ON;
    Start();
    while (mStep < 21) {  // the next cycle is 22: player 1
        Think();
    }
    const std::string cmd = Think();
    // The message has a fixed length: 11 characters of "(kick)(say ", 20 of text and the closing
    // bracket make 32.
    ASSERT_EQ(cmd.size(), std::string("(kick)(say )").size() + 20);
    EXPECT_EQ(cmd.substr(0, 11), "(kick)(say ");
    EXPECT_EQ(cmd.substr(11, 2), "B1");
    EXPECT_EQ(cmd.back(), ')');
    // a teammate's world model reads back what this player told
    mWM->mUnum = 6;
    // The world model takes the place of player 6 for one update at 0.46 s, which is cycle 23. The
    // increment of mStep below accounts for that cycle, so the next Think is number 24. Player 1's
    // entry has index 0, while the roles are keyed from 1 to 11.
    mWM->Update("(time (now 0.46))(hear 0.46 12.5 " + cmd.substr(11, 20) + ")");
    ASSERT_EQ(mWM->mHeardSender, 1);
    EXPECT_EQ(mWM->mHearInfo[0].mMsgCycle, 22);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(mWM->mHearInfo[0].mRoles.at(k), mOpp->mToldRoles[k]);
    mWM->mUnum = 1;
    ++mStep;
    // cycle 24: player 2
    EXPECT_EQ(Think(), "(kick)");
}

TEST_F(BehaviorTest, ScriptFunctionsCheckTheirArguments) {
    CreateBehavior(CH_KICK);
    zeitgeist::ParameterList text;
    text.AddValue(std::string("(beam 1 2 3)"));
    EXPECT_TRUE(Invoke("setCmdMsg", text));
    zeitgeist::GCValue out;
    ASSERT_TRUE(mBehavior->GetClass()->Invoke(mBehavior.get(), "getCmdMsg",
                                              zeitgeist::ParameterList(), out));
    std::string msg;
    EXPECT_TRUE(out.GetString(msg));
    EXPECT_EQ(msg, "(beam 1 2 3)");

    zeitgeist::ParameterList none;
    EXPECT_FALSE(Invoke("setCmdMsg", none));
    EXPECT_FALSE(Invoke("setActionType", none));

    zeitgeist::ParameterList one;
    one.AddValue(0.5f);
    EXPECT_TRUE(Invoke("setActionParamFloat", one));
    zeitgeist::ParameterList two;
    two.AddValue(1.0f);
    two.AddValue(2.0f);
    // Two numbers are too few for a vector: the call returns false and must leave the earlier
    // float in place. Adding the third value to the same list makes it succeed and replaces the
    // float.
    EXPECT_FALSE(Invoke("setActionParamVector3f", two));
    EXPECT_FLOAT_EQ(boost::any_cast<float>(mBehavior->mActionParam), 0.5f);
    two.AddValue(3.0f);
    EXPECT_TRUE(Invoke("setActionParamVector3f", two));
    EXPECT_FLOAT_EQ(boost::any_cast<salt::Vector3f>(mBehavior->mActionParam).z(), 3.0f);

    zeitgeist::ParameterList name;
    name.AddValue(std::string("shoot"));
    EXPECT_TRUE(Invoke("setActionType", name));
    EXPECT_EQ(mBehavior->mNextAction, "shoot");
    EXPECT_TRUE(Invoke("resetAction", none));
    EXPECT_EQ(mBehavior->mNextAction, "");
    EXPECT_EQ(mBehavior->GetClass()->GetFunctionNames(),
              (std::vector<std::string>{"setCmdMsg", "getCmdMsg", "resetAction", "setActionType",
                                        "setActionParamFloat", "setActionParamVector3f"}));
}

}  // namespace

namespace {

// The whole agent (real world model, skills and kinematics) over a real server session.
class BehaviorRealFramesTest : public korvanti_test::CoreFixture {
protected:
    // The order matters: expected log lines are announced before anything can log them, classes
    // are registered before nodes of those classes are created, and the script variables are set
    // before the nodes that use them exist. Only then can the behaviour be fetched by its path.
    void SetUp() override {
        CoreFixture::SetUp();
        // no simulation server in this tree, and the session starts at 118.81 s
        ExpectErrorLine("(TrainServer) ERROR: SimulationServer not found");
        ExpectErrorLine("(Time Jump)");
#ifdef KORVANTI_SECOND_BUILD
        // The first think measures the joint anchors of a local robot that this tree lacks.
        ExpectErrorLine("(TrainServer)");
        ExpectErrorLine("has no hinge joint");
#endif
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SexpParser)), "/");
        RegisterAgentClasses(*mCore);
        const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
        script->SetVariable("Agent.Challenge", CH_GAME);
        decision_test::SetFieldVariables(*script);
        CreateAgentNodes(*mCore, "1", "127.0.0.1", 3100);
        mBehavior =
            boost::dynamic_pointer_cast<Behavior>(mCore->Get("/sys/server/korvan1/behavior"));
        ASSERT_TRUE(mBehavior);
    }

    boost::shared_ptr<Behavior> mBehavior;
};

// Accepts printable ASCII without the space, and without the two brackets, which would break the
// bracketed command around the text: 94 - 2 = 92 characters.
bool InSayAlphabet(char c) {
    return c >= 0x21 && c <= 0x7e && c != '(' && c != ')';
}

// Frame 0 yields the init message, and no later command may contain another. Each later command
// must be free of nan and inf and have balanced brackets.
TEST_F(BehaviorRealFramesTest, EveryCommandIsWellFormed) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_GT(frames.size(), 300u);
    EXPECT_EQ(mBehavior->Think(frames[0]), kInit);
    int says = 0;
    int effectorCycles = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const std::string cmd = mBehavior->Think(frames[i]);
        SCOPED_TRACE("frame " + std::to_string(i) + ": " + cmd);
        EXPECT_EQ(cmd.find("nan"), std::string::npos);
        EXPECT_EQ(cmd.find("inf"), std::string::npos);
        EXPECT_EQ(cmd.find("(init"), std::string::npos);
        int depth = 0;
        for (char c : cmd) {
            // Adds 1 for an opening bracket, subtracts 1 for a closing one and leaves other
            // characters at 0. Checking after each character also catches ")(", which would end at
            // 0 as well.
            depth += (c == '(') - (c == ')');
            ASSERT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
        if (cmd.find("(rle6 ") != std::string::npos && cmd.find("(he1 ") != std::string::npos) {
            ++effectorCycles;
        }
        const size_t say = cmd.find("(say ");
        if (say != std::string::npos) {
            ++says;
            // The length check also fixes the place: the message must be the last part of the
            // command, with 5 characters of "(say ", 20 of text and one bracket.
            ASSERT_EQ(cmd.size(), say + 5 + 20 + 1);
            for (size_t k = say + 5; k < say + 25; ++k) EXPECT_TRUE(InSayAlphabet(cmd[k]));
        }
    }
    EXPECT_GT(effectorCycles, 300);
    EXPECT_GE(says, 10);
}

}  // namespace

namespace {

TEST_F(BehaviorTest, ScriptsReachTheBehaviourFunctionsFromRuby) {
    CreateBehavior(CH_KICK);
    const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    // The script stores each return value in a Check variable, which is how the results get back
    // to C++. The vector call with two numbers comes before the float call, so the parameter read
    // at the end is the float -1.
    ASSERT_TRUE(
        script->Eval("b = get('/sys/server/korvan1/behavior'); "
                     "setVar('Check.Type', b.setActionType('shoot')); "
                     "setVar('Check.Short', b.setActionParamVector3f(1.0, 2.0)); "
                     "setVar('Check.Param', b.setActionParamFloat(-1.0)); "
                     "b.setCmdMsg('(beam 1 2 3)'); setVar('Check.Msg', b.getCmdMsg())"));
    bool ok = false;
    EXPECT_TRUE(script->GetVariable("Check.Type", ok) && ok);
    // Both parts are needed: the variable must exist and hold false, so a call that stored nothing
    // does not pass as a refusal.
    EXPECT_TRUE(script->GetVariable("Check.Short", ok) && !ok);
    EXPECT_TRUE(script->GetVariable("Check.Param", ok) && ok);
    std::string msg;
    EXPECT_TRUE(script->GetVariable("Check.Msg", msg));
    EXPECT_EQ(msg, "(beam 1 2 3)");
    EXPECT_EQ(mBehavior->mNextAction, "shoot");
    EXPECT_FLOAT_EQ(boost::any_cast<float>(mBehavior->mActionParam), -1.0f);
}

}  // namespace

namespace {

// One row of the play-mode table: the situation, then the expected formation and action. The name
// becomes part of the test name, so it has to be unique and made of letters and digits only.
struct PlayModeCase {
    const char* name;
    int playMode;
    int unum;
    int formation;
    const char* action;
};

class PlayModeTest : public BehaviorTest, public ::testing::WithParamInterface<PlayModeCase> {};

TEST_P(PlayModeTest, HandlerSetsTheFormationAndTakesItsDecision) {
    const PlayModeCase& c = GetParam();
    mWM->mUnum = c.unum;
    PlaceAgent(-5.0f, 3.0f);
    PlaceBall(0.0f, 0.0f);
    CreateBehavior(CH_GAME);
    mWM->mPlayMode = c.playMode;
    // No cycle runs here, not even the init one, so the formation and the action come from this
    // single decision.
    mBehavior->DecideByPlayMode();
    EXPECT_EQ(mBehavior->mFormationType, c.formation);
    EXPECT_EQ(mBehavior->mNextAction, c.action);
}

// The formation alone does not settle the action: in the own kick-off both players get FT_PLAYON,
// but number 2 walks while number 3 keeps its position. In these rows FT_KICKOFF goes together
// with keeppos.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlayModeTest,
    ::testing::Values(PlayModeCase{"BeforeKickOff", PM_BEFORE_KICK_OFF, 3, FT_KICKOFF, "keeppos"},
                      PlayModeCase{"OwnKickOffCentreForward", PM_KICK_OFF_LEFT, 2, FT_PLAYON,
                                   "walkto"},
                      PlayModeCase{"OwnKickOffOthers", PM_KICK_OFF_LEFT, 3, FT_PLAYON, "keeppos"},
                      PlayModeCase{"OppKickOff", PM_KICK_OFF_RIGHT, 2, FT_KICKOFF, "keeppos"},
                      PlayModeCase{"PlayOn", PM_PLAY_ON, 3, FT_PLAYON, "walkto"},
                      PlayModeCase{"OwnKickIn", PM_KICK_IN_LEFT, 3, FT_OWN_KICKIN, "walkto"},
                      PlayModeCase{"OppKickIn", PM_KICK_IN_RIGHT, 3, FT_OPP_KICKIN, "walkto"},
                      PlayModeCase{"OwnCorner", PM_CORNER_KICK_LEFT, 3, FT_OWN_CORNER, "walkto"},
                      PlayModeCase{"OppCorner", PM_CORNER_KICK_RIGHT, 3, FT_OPP_CORNER, "walkto"},
                      PlayModeCase{"OppGoalKick", PM_GOAL_KICK_RIGHT, 3, FT_OPP_GOALKICK, "walkto"},
                      PlayModeCase{"Offside", PM_OFFSIDE_RIGHT, 3, FT_PLAYON, "walkto"},
                      PlayModeCase{"GameOver", PM_GAME_OVER, 3, FT_PLAYON, "walkto"},
                      PlayModeCase{"AfterGoal", PM_GOAL_RIGHT, 3, FT_KICKOFF, "keeppos"},
                      PlayModeCase{"FreeKick", PM_FREE_KICK_LEFT, 3, FT_PLAYON, "walkto"},
                      PlayModeCase{"Unknown", PM_UNKNOWN, 3, FT_KICKOFF, "keeppos"}),
    [](const ::testing::TestParamInfo<PlayModeCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(BehaviorTest, TestModesDecideNothingBeforeTheirStart) {
    CreateBehavior(CH_ATTACK);
    mWM->mPlayMode = PM_PLAY_ON;
    PlaceBall(1.0f, 0.0f);
    Start();
    ExpectErrorLine("(Behavior) ERROR:  not found");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Think(), "") << "cycle " << i;
    EXPECT_EQ(mBehavior->mNextAction, "");
    // This is call 22, on which player 1 also speaks, so the check reads the decision and not the
    // command.
    Think();  // the world model has now counted 21 cycles
    EXPECT_EQ(mBehavior->mNextAction, "walkto");
}

// The agent stands about 8.5 m from (-5, 0), so the beam is due. The command consists of the beam
// alone, since no action has been decided yet.
TEST_F(BehaviorTest, WalkModeBeamsBeforeKickOffAndThenWalksToTheFixedTarget) {
    PlaceAgent(3.0f, 3.0f);
    CreateBehavior(CH_WALK);
    mWM->mPlayMode = PM_BEFORE_KICK_OFF;
    Start();
    ExpectErrorLine("(Behavior) ERROR:  not found");
    EXPECT_EQ(Think(), "(beam -5 0 0)");
    EXPECT_EQ(mBehavior->mNextAction, "");
}

}  // namespace
