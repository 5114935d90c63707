#ifndef KORVANTI_TESTS_AGENT_DECISIONFIXTURE_H
#define KORVANTI_TESTS_AGENT_DECISIONFIXTURE_H

#include <boost/any.hpp>
#include <string>
#include <vector>

#include "agent/behavior.h"
#include "agent/oppmodel.h"
#include "agent/tactic.h"
#include "agent/worldmodel.h"
#include "skill/action.h"
#include "support/logcapture.h"

namespace zeitgeist {
class ScriptServer;
}

namespace decision_test {

// The "Soccer." variables of the current 30 x 20 m field.
void SetFieldVariables(zeitgeist::ScriptServer& script);

// A skill that records what the behaviour asks of it and writes its own name as its command.
class FakeSkill : public Action {
public:
    void OnLink() override {}
    void OnUnlink() override {}
    void ReadJointAngles() override { ++mReads; }
    void Execute() override { ++mExecutes; }
    std::string GetCommand() override { return "(" + GetName() + ")"; }
    void SetParam(const boost::any& param) override {
        ++mStarts;
        mParam = param;
    }
    void UpdateParam(const boost::any& param) override {
        ++mUpdates;
        mParam = param;
    }
    bool IsFinished() override { return mDone; }

    int mReads = 0;
    int mExecutes = 0;
    int mStarts = 0;
    int mUpdates = 0;
    bool mDone = false;
    boost::any mParam;
};

// A fresh core holding one agent directory with the real decision nodes and world model, and
// fake skills under the action names. The world model's state is set by hand.
class DecisionFixture : public korvanti_test::CoreFixture {
protected:
    void SetUp() override;

    FakeSkill& Skill(const std::string& name);
    // Places the own player (uniform number unum) at a field position facing field +y, so that
    // agent-frame and field-frame coordinates differ only by that offset.
    void PlaceAgent(float x, float y);
    // Ball at a field position; its agent-frame position follows from the agent's place.
    void PlaceBall(float x, float y);
    void PlaceTeammate(int unum, float x, float y);
    void PlaceOpponent(int k, float x, float y);
    // Seen landmarks in the agent frame from their field positions.
    void UpdateLandmarks();

    static const std::string kDir;
    boost::shared_ptr<WorldModel> mWM;
    boost::shared_ptr<OppModel> mOpp;
    boost::shared_ptr<Tactic> mTactic;
    salt::Vector2f mAgentPos;
};

}  // namespace decision_test

#endif
