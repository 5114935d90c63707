#ifndef KORVANTI_AGENT_TACTIC_H
#define KORVANTI_AGENT_TACTIC_H

#include <salt/vector.h>
#include <zeitgeist/class.h>
#include <zeitgeist/leaf.h>

#include <boost/shared_ptr.hpp>

#include "agent/actiondecision.h"

class WorldModel;
class OppModel;

// Kick position: k metres behind the (adjusted) ball against the aim direction and 0.065 m
// off the aim line toward the agent's side; agent frame, metres.
salt::Vector2f GetKickPosition(const salt::Vector2f& ball, const salt::Vector2f& aim, float k);

// The role tactics: each turns the situation into one decision for the behaviour.
class Tactic : public zeitgeist::Leaf {
public:
    Tactic();
    ~Tactic() override;

    void OnLink() override;
    void OnUnlink() override;

    ActionDecision KeepPosTactic();
    ActionDecision FormationTactic();
    ActionDecision SFTactic();
    ActionDecision GKTactic();
    ActionDecision WFTactic();
    ActionDecision FFTactic();
    ActionDecision CBTactic();

    ActionDecision CFTactic();
    ActionDecision AttackTactic();
    ActionDecision BreakTactic();
    bool IsNearOppGoal();

    // bound in OnLink; mWM is dropped in OnUnlink
    boost::shared_ptr<WorldModel> mWM;
    boost::shared_ptr<OppModel> mOppModel;
    // the player stands at its kick position; written by AttackTactic only
    bool mKickReady = false;

private:
    int OwnUnum() const;
    bool IsAttacking() const;
    // Agent-frame positions of the opponent goal posts and corner flags, and the goal centre.
    void GetOppGoalFrame(salt::Vector2f& g1, salt::Vector2f& g2, salt::Vector2f& c1,
                         salt::Vector2f& c2) const;
};

DECLARE_CLASS(Tactic);

#endif
