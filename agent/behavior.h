#ifndef KORVANTI_AGENT_BEHAVIOR_H
#define KORVANTI_AGENT_BEHAVIOR_H

#include <salt/vector.h>
#include <zeitgeist/class.h>
#include <zeitgeist/leaf.h>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>

#include "agent/actiondecision.h"
#include "agent/decisiontypes.h"

class WorldModel;
class OppModel;
class Tactic;
class Action;

// The agent's decision node: once per cycle it turns the perception into the command text
// (init message, beams, the running skill's joint effectors and the team message).
class Behavior : public zeitgeist::Leaf {
public:
    typedef void (Behavior::*THandler)();

    Behavior();
    ~Behavior() override;

    void OnLink() override;
    void OnUnlink() override;

    // One cycle: perception text in, command text out.
    std::string Think(const std::string& message);
    // Binds the skill of mCurrentAction when needed and runs it for one step.
    void DoAction();

    void SetCmdMsg(const std::string& msg);
    std::string GetCmdMsg() const;
    void ResetAction();
    void SetActionType(const std::string& name);
    void SetActionParam(const boost::any& param);

    // Decision steps, by challenge mode and play mode.
    void SetupPlayModeHandlers();
    void DecideByPlayMode();
    void ChallengeAttack();
    void ChallengeWalk();
    void ChallengeKick();
    void OnKickOff(int side);
    void OnGoalKick(int side);
    void OnKickIn(int side);
    void OnCornerKick(int side);
    void DecideByRole();
    void DecideFormation();
    void KickOffFormation();
    // Appends a beam to the kick-off position (team frame, metres) facing angleDeg + 90.
    void Beam(const salt::Vector2f& pos, float angleDeg);

    // The init message alone, and the team message on the own say cycles.
    void Init();
    void Say();

    // Kick-off position of a uniform number, team frame, metres.
    static salt::Vector2f KickOffPosition(int unum);

    // partners in the agent directory, bound in OnLink
    boost::shared_ptr<WorldModel> mWM;
    boost::shared_ptr<OppModel> mOppM;
    // the skill running now; bound by DoAction, dropped on every switch
    boost::shared_ptr<Action> mAction;
    boost::shared_ptr<Tactic> mTactic;
    // play mode (TPlayMode) to handler; filled by SetupPlayModeHandlers
    std::map<int, THandler> mPlayModeHandlers;
    // directory of the skill nodes: SERVER_PATH + TEAM_PREFIX + agent number + "/"
    std::string mActionPath;
    // running action and the latest decision; action names equal skill node names
    std::string mCurrentAction;
    std::string mNextAction;
    // command text built in this cycle
    std::string mCmdMsg;
    // parameter of the latest decision, handed to the skill
    boost::any mActionParam;
    // Think calls so far
    int mThinkCount = 0;
    // TChallenge from "Agent.Challenge"; other values make no decision
    int mChallenge = 4;
    // a beam was added in this cycle's decision step
    bool mBeamed = false;
    // Think calls since the last beam; gates the fall check
    int mCyclesSinceBeam = 0;
    // TFormation chosen by the last decision step, handed to OppModel::Update
    int mFormationType = FT_PLAYON;
    // simulation time (s) of the last beam
    float mBeamTime = 0.0f;

private:
    void TakeOver(const ActionDecision& decision);
    void DropAction();
    // Play-mode handlers: each sets the formation type and runs its decision.
    void HandleKickOffFormation();
    void HandleOpenPlay();
    void HandleGameOver();
    void HandleKickOffLeft();
    void HandleKickOffRight();
    void HandleKickInLeft();
    void HandleKickInRight();
    void HandleCornerKickLeft();
    void HandleCornerKickRight();
    void HandleGoalKickLeft();
    void HandleGoalKickRight();
};

DECLARE_CLASS(Behavior);

#endif
