/*
 * Turns one perception text per cycle into the command text that is returned, and keeps one skill
 * running across cycles. Think feeds the world model and lets a challenge or play-mode step record
 * a decision. It then settles whether the running skill goes on, is asked to stop or is replaced,
 * before the skill and the team message add their text. A decision only sets the next action and
 * its parameter; the switch normally waits until the running skill is finished, except after a
 * fall, a beam or for an urgent block. OnLink must have bound the partner nodes before the first
 * Think.
 */
#include "agent/behavior.h"

#include <zeitgeist/core.h>
#include <zeitgeist/logserver.h>
#include <zeitgeist/scriptserver.h>

#include <cstdio>
#include <iostream>

#include "agent/agentdirectory.h"
#include "agent/oppmodel.h"
#include "agent/planar.h"
#include "agent/tactic.h"
#include "agent/teammessage.h"
#include "agent/worldmodel.h"
#include "app/constants.h"
#include "skill/action.h"
#include "skill/walkto.h"

using salt::Vector2f;

namespace {
// The uniform number asked for in the init message; the server assigns the real one.
constexpr unsigned kRequestedUnum = 0;

}  // namespace

Behavior::Behavior() = default;

Behavior::~Behavior() = default;

// The path has to be set before the three lookups that use it. A missing partner stops the program
// here, which is why the other methods use the pointers without a check. Without a script server
// mChallenge stays at 4, a value for which Think makes no decision.
void Behavior::OnLink() {
    Leaf::OnLink();
    SetupPlayModeHandlers();
    mActionPath = DecisionAgentDirectory(*this);
    const boost::shared_ptr<zeitgeist::Core> core = GetCore();
    mWM = boost::dynamic_pointer_cast<WorldModel>(core->Get(mActionPath + "worldmodel"));
    RequireDecisionPartner(mWM.get() != nullptr, "agent/behavior", "mWM");
    mOppM = boost::dynamic_pointer_cast<OppModel>(core->Get(mActionPath + "oppmodel"));
    RequireDecisionPartner(mOppM.get() != nullptr, "agent/behavior", "mOppM");
    mTactic = boost::dynamic_pointer_cast<Tactic>(core->Get(mActionPath + "tactic"));
    RequireDecisionPartner(mTactic.get() != nullptr, "agent/behavior", "mTactic");
    const boost::shared_ptr<zeitgeist::ScriptServer> script = GetScript();
    if (script) {
        script->GetVariable("Agent.Challenge", mChallenge);
    }
}

// The skill is released along with the partners, since it is also a node of the agent directory;
// DoAction looks it up again when needed.
void Behavior::OnUnlink() {
    Leaf::OnUnlink();
    mWM.reset();
    mOppM.reset();
    mAction.reset();
    mTactic.reset();
}

// ---------------------------------------------------------------- the cycle

std::string Behavior::Think(const std::string& message) {
    ++mThinkCount;
    // Field size and joint anchors are prepared once, before the first Update takes in a
    // perception.
    if (mThinkCount == 1) {
        mWM->InitFieldInfo();
        if (kSetupJointAnchors) {
            mWM->SetupJointAnchorMap();
        }
    }

    // Everything below appends, so the text starts empty; a text set through SetCmdMsg between two
    // calls does not reach the next answer.
    mCmdMsg.clear();
    mWM->Update(message);

    // The first answer is the init message alone: no decision is made and no skill runs.
    if (mThinkCount == 1) {
        Init();
        return mCmdMsg;
    }

    // Roles are renewed on calls 3, 5, 7 and so on. The formation type handed over is the one left
    // by the previous call, because this call's decision follows below.
    if (mThinkCount % 2 == 1) {
        mOppM->Update(mFormationType);
    }

    // A step that decides nothing, such as a challenge still waiting for its start, leaves the
    // previous decision in force.
    switch (mChallenge) {
        case CH_ATTACK:
            ChallengeAttack();
            break;
        case CH_GAME:
            DecideByPlayMode();
            break;
        case CH_WALK:
            ChallengeWalk();
            break;
        case CH_KICK:
            ChallengeKick();
            break;
        default:
            std::cout << "(Think) Unknown challenge type!" << std::endl;
            break;
    }

    // After a beam any skill but walkto is dropped at once, so the check for an empty mAction
    // below starts the new decision in this same cycle. A running walkto carries on.
    if (mBeamed) {
        if (mCurrentAction != ACT_WALKTO) {
            mCurrentAction = ACT_WALKTO;
            DropAction();
        }
        mBeamed = false;
    }

    // Beam has just set the counter to 0 if it acted in this call, so 0 is read here then. The
    // fall check comes back 151 calls later, when 151 is read.
    const int sinceBeam = mCyclesSinceBeam++;
    if (sinceBeam > 150) {
        const float feetForce = mWM->UpdateFeetForceHistory();
        // Little force on the feet counts as a fall, except while blocking and during the first
        // simulated second after a beam.
        if (feetForce < 10.0f && mCurrentAction != ACT_BLOCK && mWM->mSimTime > mBeamTime + 1.0f) {
            if (mCurrentAction != ACT_GETUP) {
                DropAction();
            }
            // Both names are needed: once the skill is dropped, the next step copies mNextAction
            // into mCurrentAction, and the decision made above would replace the getup before it
            // began. Equal names also keep a stop request from reaching a running getup.
            mCurrentAction = ACT_GETUP;
            mNextAction = ACT_GETUP;
        }
    }

    if (!mAction || mAction->IsFinished()) {
        DropAction();
        mCurrentAction = mNextAction;
    }

    // The running skill is unfinished but another one is wanted. It is asked to stop and keeps
    // executing until IsFinished reports true.
    if (mCurrentAction != mNextAction) {
        if (mAction) {
            mAction->mStopRequest = true;
        }
        // A walkto is cut off without waiting when the ball was found heading for the own goal
        // more than three times in a row, that is from the fourth time on.
        if (mCurrentAction == ACT_WALKTO && mNextAction == ACT_BLOCK &&
            mOppM->mBallToGoalCount > 3) {
            DropAction();
            mCurrentAction = ACT_BLOCK;
        }
    } else if (mCurrentAction == ACT_WALKTO && mAction) {
        // The target of a walkto may move every cycle; other skills keep the parameter they got
        // when they were bound.
        mAction->UpdateParam(mActionParam);
    }

    // Set only now, when mCurrentAction no longer changes in this call. Say derives the fallen
    // flag for the teammates from the same two actions.
    mWM->mIsFallen = (mCurrentAction == ACT_GETUP || mCurrentAction == ACT_BLOCK);

    DoAction();
    Say();
    return mCmdMsg;
}

// Looks the skill up by name and hands it the parameter at that moment only. If the lookup fails
// nothing is appended and mAction stays empty, so the next Think takes mNextAction and tries
// again.
void Behavior::DoAction() {
    if (!mAction) {
        mAction = boost::dynamic_pointer_cast<Action>(GetCore()->Get(mActionPath + mCurrentAction));
        if (!mAction) {
            GetLog()->Error() << "(Behavior) ERROR: " << mCurrentAction << " not found"
                              << std::endl;
            return;
        }
        mAction->SetParam(mActionParam);
    }
    // The joint angles are refreshed before the step is computed, and the command is fetched after
    // it.
    mAction->ReadJointAngles();
    mAction->Execute();
    mCmdMsg += mAction->GetCommand();
}

// Records the wish only. mCurrentAction is left alone so that Think can compare the two and bring
// the running skill to an end first.
void Behavior::TakeOver(const ActionDecision& decision) {
    mNextAction = decision.mName;
    mActionParam = decision.mParam;
}

void Behavior::DropAction() {
    mAction.reset();
}

// ---------------------------------------------------------------- script operations

void Behavior::SetCmdMsg(const std::string& msg) {
    mCmdMsg = msg;
}

std::string Behavior::GetCmdMsg() const {
    return mCmdMsg;
}

// mCurrentAction keeps its name; a later decision has to fill mNextAction again.
void Behavior::ResetAction() {
    DropAction();
    mNextAction.clear();
}

// Takes effect through the next Think, unless the decision step there records another action.
void Behavior::SetActionType(const std::string& name) {
    mNextAction = name;
}

void Behavior::SetActionParam(const boost::any& param) {
    mActionParam = param;
}

// ---------------------------------------------------------------- decision steps

void Behavior::SetupPlayModeHandlers() {
    // Cleared first so that a repeated OnLink starts from an empty table. Offside and free kicks
    // of either side share the open-play handler.
    mPlayModeHandlers.clear();
    mPlayModeHandlers[PM_BEFORE_KICK_OFF] = &Behavior::HandleKickOffFormation;
    mPlayModeHandlers[PM_KICK_OFF_LEFT] = &Behavior::HandleKickOffLeft;
    mPlayModeHandlers[PM_KICK_OFF_RIGHT] = &Behavior::HandleKickOffRight;
    mPlayModeHandlers[PM_PLAY_ON] = &Behavior::HandleOpenPlay;
    mPlayModeHandlers[PM_KICK_IN_LEFT] = &Behavior::HandleKickInLeft;
    mPlayModeHandlers[PM_KICK_IN_RIGHT] = &Behavior::HandleKickInRight;
    mPlayModeHandlers[PM_CORNER_KICK_LEFT] = &Behavior::HandleCornerKickLeft;
    mPlayModeHandlers[PM_CORNER_KICK_RIGHT] = &Behavior::HandleCornerKickRight;
    mPlayModeHandlers[PM_GOAL_KICK_LEFT] = &Behavior::HandleGoalKickLeft;
    mPlayModeHandlers[PM_GOAL_KICK_RIGHT] = &Behavior::HandleGoalKickRight;
    mPlayModeHandlers[PM_OFFSIDE_LEFT] = &Behavior::HandleOpenPlay;
    mPlayModeHandlers[PM_OFFSIDE_RIGHT] = &Behavior::HandleOpenPlay;
    mPlayModeHandlers[PM_GAME_OVER] = &Behavior::HandleGameOver;
    mPlayModeHandlers[PM_GOAL_LEFT] = &Behavior::HandleKickOffFormation;
    mPlayModeHandlers[PM_GOAL_RIGHT] = &Behavior::HandleKickOffFormation;
    mPlayModeHandlers[PM_FREE_KICK_LEFT] = &Behavior::HandleOpenPlay;
    mPlayModeHandlers[PM_FREE_KICK_RIGHT] = &Behavior::HandleOpenPlay;
}

void Behavior::HandleKickOffFormation() {
    mFormationType = FT_KICKOFF;
    KickOffFormation();
}

void Behavior::HandleOpenPlay() {
    mFormationType = FT_PLAYON;
    DecideByRole();
}

void Behavior::HandleGameOver() {
    mFormationType = FT_PLAYON;
    DecideFormation();
}

void Behavior::HandleKickOffLeft() {
    OnKickOff(TI_LEFT);
}

void Behavior::HandleKickOffRight() {
    OnKickOff(TI_RIGHT);
}

void Behavior::HandleKickInLeft() {
    OnKickIn(TI_LEFT);
}

void Behavior::HandleKickInRight() {
    OnKickIn(TI_RIGHT);
}

void Behavior::HandleCornerKickLeft() {
    OnCornerKick(TI_LEFT);
}

void Behavior::HandleCornerKickRight() {
    OnCornerKick(TI_RIGHT);
}

void Behavior::HandleGoalKickLeft() {
    OnGoalKick(TI_LEFT);
}

void Behavior::HandleGoalKickRight() {
    OnGoalKick(TI_RIGHT);
}

void Behavior::DecideByPlayMode() {
    const auto it = mPlayModeHandlers.find(mWM->mPlayMode);
    // A play mode without an entry is treated like the time before kick-off.
    if (it == mPlayModeHandlers.end()) {
        HandleKickOffFormation();
        return;
    }
    (this->*(it->second))();
}

void Behavior::OnKickOff(int side) {
    if (side == mWM->mTeamIndex) {
        mFormationType = FT_PLAYON;
        // On the own kick-off the centre forward alone gets the attacking tactic; the others hold
        // their positions.
        TakeOver(mOppM->GetMyRole() == CF ? mTactic->CFTactic() : mTactic->KeepPosTactic());
    } else {
        mFormationType = FT_KICKOFF;
        TakeOver(mTactic->KeepPosTactic());
    }
}

void Behavior::OnGoalKick(int side) {
    if (side == mWM->mTeamIndex) {
        mFormationType = FT_OWN_GOALKICK;
        // Number 0 means that none has been assigned yet and counts as 1, as in KickOffPosition
        // and OppModel::GetMyRole. This player takes the own goal kick with the centre forward's
        // tactic, whatever its role.
        if (mWM->mUnum == 1 || mWM->mUnum == 0) {
            TakeOver(mTactic->CFTactic());
        } else {
            DecideFormation();
        }
    } else {
        mFormationType = FT_OPP_GOALKICK;
        DecideFormation();
    }
}

void Behavior::OnKickIn(int side) {
    if (side == mWM->mTeamIndex) {
        mFormationType = FT_OWN_KICKIN;
        // Only the own kick-in is decided by role; during an opposing one the whole team goes by
        // the formation. OnCornerKick follows the same rule.
        DecideByRole();
    } else {
        mFormationType = FT_OPP_KICKIN;
        DecideFormation();
    }
}

void Behavior::OnCornerKick(int side) {
    if (side == mWM->mTeamIndex) {
        mFormationType = FT_OWN_CORNER;
        DecideByRole();
    } else {
        mFormationType = FT_OPP_CORNER;
        DecideFormation();
    }
}

void Behavior::DecideByRole() {
    switch (mOppM->GetMyRole()) {
        case GK:
            TakeOver(mTactic->GKTactic());
            break;
        case CF:
            TakeOver(mTactic->CFTactic());
            break;
        case SFL:
        case SFR:
        case CDM:
            TakeOver(mTactic->SFTactic());
            break;
        case WFL:
        case WFR:
            TakeOver(mTactic->WFTactic());
            break;
        case CAM:
        case CBL:
        case CBR:
            TakeOver(mTactic->CBTactic());
            break;
        case FF:
            TakeOver(mTactic->FFTactic());
            break;
        default:
            // NOROLE ends up here. No decision is recorded, so the previous one stays in force.
            GetLog()->Error() << "ERROR: (Behaivor) Wrong uniform number!" << std::endl;
            break;
    }
}

void Behavior::DecideFormation() {
    TakeOver(mTactic->FormationTactic());
}

// Each listed x is negative, which is the own half in the team frame.
Vector2f Behavior::KickOffPosition(int unum) {
    switch (unum) {
        case 0:
        case 1:
            return Vector2f(-14.0f, 0.0f);
        case 2:
            return Vector2f(-1.7f, 1.7f);
        case 3:
            return Vector2f(-4.5f, -2.0f);
        case 4:
            return Vector2f(-3.5f, 4.0f);
        case 5:
            return Vector2f(-1.0f, -4.0f);
        case 6:
            return Vector2f(-1.0f, 4.0f);
        case 7:
            return Vector2f(-3.5f, 0.0f);
        case 8:
            return Vector2f(-7.0f, -1.0f);
        case 9:
            return Vector2f(-9.0f, 0.0f);
        case 10:
            return Vector2f(-11.0f, 0.0f);
        case 11:
            return Vector2f(-4.5f, -5.0f);
        default:
            return Vector2f(0.0f, 0.0f);
    }
}

void Behavior::KickOffFormation() {
    const Vector2f pos = KickOffPosition(mWM->mUnum);
    Beam(pos, -90.0f);
    // Beam does not change the known position, so both calls pass or fail its distance check
    // together. Number 2 then sends "(beam -1.7 1.7 0)" followed by "(beam -1.7 1.7 -45)".
    if (mWM->mUnum == 2) {
        Beam(pos, -135.0f);
    }
    TakeOver(mTactic->KeepPosTactic());
}

void Behavior::Beam(const Vector2f& pos, float angleDeg) {
    const Vector2f me = mWM->ToTeamFrame(mWM->GetMyPos());
    // The handlers call this every cycle; a player already within 2.5 m of the spot is not beamed
    // again.
    if ((me - pos).Length() < 2.5f) {
        return;
    }
    if (mCurrentAction == ACT_GETUP) {
        return;
    }
    // the default stream format: six significant digits, no trailing zeros
    char text[96];
    // A float printed with %g takes at most 12 characters, as in -1.23457e+38, so three of them
    // and the fixed text fit well into the buffer.
    std::snprintf(text, sizeof(text), "(beam %g %g %g)", static_cast<double>(pos.x()),
                  static_cast<double>(pos.y()), static_cast<double>(angleDeg + 90.0f));
    mCmdMsg += text;
    // Think reads these: the flag drops the old skill, while the counter and the time hold back
    // the fall check.
    mBeamed = true;
    mCyclesSinceBeam = 0;
    mBeamTime = mWM->mSimTime;
}

void Behavior::ChallengeAttack() {
    // Up to cycle 20 nothing is decided.
    if (mWM->mCycle > 20) {
        TakeOver(mTactic->CFTactic());
    }
}

void Behavior::ChallengeWalk() {
    if (mWM->mPlayMode == PM_BEFORE_KICK_OFF) {
        Beam(Vector2f(-5.0f, 0.0f), -90.0f);
        return;
    }
    // The same fixed target is decided again each cycle and reaches a running walkto through
    // UpdateParam.
    WalkToParam p;
    p.mTargetX = -1.0f;
    p.mTargetY = 0.0f;
    p.mAngle = 0.0f;
    p.mDirX = 0.0f;
    p.mDirY = 1.0f;
    p.mMode = 0;
    p.mUseAngle = true;
    p.mAngleMin = 0.0f;
    p.mAngleMax = 0.0f;
    TakeOver(ActionDecision(ACT_WALKTO, p));
}

void Behavior::ChallengeKick() {
    if (mWM->mPlayMode == PM_BEFORE_KICK_OFF) {
        Beam(Vector2f(-0.15f, 0.055f), -90.0f);
        return;
    }
    // The literal is stored as an int, and boost::any gives a value back only under its exact
    // type.
    TakeOver(ActionDecision(ACT_KICK, 1));
}

// ---------------------------------------------------------------- messages

void Behavior::Init() {
    // Assigned rather than appended, so the init message stands alone in the answer.
    mCmdMsg = "(init (unum " + std::to_string(kRequestedUnum) + ")(teamname Korvanti))";
}

void Behavior::Say() {
    const int64_t cycle = TeamMessageCycle(mWM->mSimTime);
    // Teammates speak in turn; outside the own cycle nothing is added.
    if (!IsOwnSayCycle(cycle, mWM->mUnum)) {
        return;
    }
    TeamMessageContent content;
    content.mUnum = mWM->mUnum;
    content.mCycle = cycle;
    content.mFallen = (mCurrentAction == ACT_GETUP || mCurrentAction == ACT_BLOCK);
    content.mSeesBall = (mWM->mSeen[OI_BALL] == 1);
    content.mBallPos = PlanarXY(mWM->GetBallPos(0));
    content.mMyPos = mWM->GetMyPos();
    content.mBallLocal = PlanarXY(mWM->GetLocalPos(OI_BALL));
    for (int k = 1; k <= kTeamSize; ++k) {
        // The roles sent are this agent's own proposal, not the result of the vote. Numbers start
        // at 1 and the message array at 0.
        content.mRoles[k - 1] = mOppM->mToldRoles[k];
    }
    char text[kTeamMessageLength];
    EncodeTeamMessage(content, text);
    mCmdMsg += "(say ";
    // Appended by length, so the encoded text needs no terminating zero.
    mCmdMsg.append(text, kTeamMessageLength);
    mCmdMsg += ')';
}

// ---------------------------------------------------------------- class object

FUNCTION(Behavior, setCmdMsg) {
    std::string msg;
    // A wrong number or type of parameters changes nothing and returns false to the script; the
    // other setters behave alike.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), msg)) {
        return false;
    }
    obj->SetCmdMsg(msg);
    return true;
}

FUNCTION(Behavior, getCmdMsg) {
    return obj->GetCmdMsg();
}

FUNCTION(Behavior, resetAction) {
    obj->ResetAction();
    return true;
}

FUNCTION(Behavior, setActionType) {
    std::string name;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), name)) {
        return false;
    }
    obj->SetActionType(name);
    return true;
}

FUNCTION(Behavior, setActionParamFloat) {
    float value = 0.0f;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), value)) {
        return false;
    }
    // Kept as a float, so the skill has to read it back as a float.
    obj->SetActionParam(value);
    return true;
}

FUNCTION(Behavior, setActionParamVector3f) {
    salt::Vector3f value;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // Three separate script numbers are gathered into one vector.
    if (in.GetSize() != 3 || !in.AdvanceValue(it, value)) {
        return false;
    }
    obj->SetActionParam(value);
    return true;
}

// A function defined above becomes callable from scripts only once it is registered here.
void CLASS(Behavior)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(Behavior, setCmdMsg);
    DEFINE_FUNCTION(Behavior, getCmdMsg);
    DEFINE_FUNCTION(Behavior, resetAction);
    DEFINE_FUNCTION(Behavior, setActionType);
    DEFINE_FUNCTION(Behavior, setActionParamFloat);
    DEFINE_FUNCTION(Behavior, setActionParamVector3f);
}
