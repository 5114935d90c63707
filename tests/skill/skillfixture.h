#ifndef KORVANTI_TESTS_SKILL_SKILLFIXTURE_H
#define KORVANTI_TESTS_SKILL_SKILLFIXTURE_H

#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "agent/worldmodel.h"
#include "skill/action.h"
#include "support/logcapture.h"

class Trajectory;

namespace skill_test {

// A fresh core with one agent directory holding a world model, an opponent model, the leg
// kinematics and (unless told otherwise) the gait trajectory; skills are installed beside them
// and driven cycle by cycle against a world-model state set by hand.
class SkillFixture : public korvanti_test::CoreFixture {
protected:
    void SetUp() override;

    // Installs a skill node of type S under the action name and returns it.
    template <class S>
    boost::shared_ptr<S> Install(const std::string& name) {
        boost::shared_ptr<S> skill(new S());
        mCore->Install(skill, kDir + name);
        return skill;
    }

    // Sets a joint's perceived angle (degrees) for the next cycle.
    void SetJoint(int id, float degrees) { mWM->mJointAngles[id] = degrees; }
    // Sets the same angle in every stored snapshot too, as if the joint had rested there.
    void RestJoint(int id, float degrees);
    // One perception: the time advances by a cycle and the joint angles become a snapshot.
    void Perceive();
    // One cycle as the decision step runs it: perception, then read, execute, command.
    std::string Cycle(Action& skill);
    // The body's rotation about the field's x axis, in degrees.
    void SetBodyRoll(float degrees);
    // Force on both feet (N), as this cycle's reading.
    void SetFeetForce(float newtons);

    // Runs cycles of a staged skill until it finishes (at most limit) and records its stage
    // after every cycle.
    template <class S>
    std::vector<int> StagesUntilFinished(S& skill, int limit) {
        std::vector<int> stages;
        for (int cycle = 1; cycle <= limit && !skill.IsFinished(); ++cycle) {
            Cycle(skill);
            stages.push_back(skill.mStage);
        }
        return stages;
    }
    // Each stage change of a recorded run as (stage, first cycle counted from 1).
    static std::vector<std::pair<int, int>> StageStarts(const std::vector<int>& stages);

    static const std::string kDir;
    boost::shared_ptr<WorldModel> mWM;
    boost::shared_ptr<Trajectory> mTrajectory;
    // false: the agent directory gets no trajectory node
    bool mWithTrajectory = true;
};

}  // namespace skill_test

#endif
