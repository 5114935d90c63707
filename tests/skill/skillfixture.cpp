/*
 * Builds the small world the skill tests run in and advances it one cycle at a time. The partner
 * nodes are installed before any skill, because a skill looks them up when it is installed.
 * Commands are only returned, never applied, so joint angles change only when a test sets them.
 */
#include "skillfixture.h"

#include <cmath>

#include "agent/oppmodel.h"
#include "support/nullparser.h"
#include "utils/kinematics.h"
#include "utils/trajectory.h"

namespace skill_test {

const std::string SkillFixture::kDir = "/sys/server/korvan1/";

void SkillFixture::SetUp() {
    CoreFixture::SetUp();
    // Skill tests set the world model by hand: the parser makes nothing of the text.
    korvanti_test::RegisterNullParserAsSexpParser(*mCore);

    mWM.reset(new WorldModel());
    ASSERT_TRUE(mCore->Install(mWM, kDir + "worldmodel"));
    ASSERT_TRUE(mCore->Install(boost::shared_ptr<OppModel>(new OppModel()), kDir + "oppmodel"));
    ASSERT_TRUE(
        mCore->Install(boost::shared_ptr<Kinematics>(new Kinematics()), kDir + "kinematics"));
    // A derived fixture must clear the flag before calling this SetUp; mTrajectory then stays
    // null.
    if (mWithTrajectory) {
        mTrajectory.reset(new Trajectory());
        ASSERT_TRUE(mCore->Install(mTrajectory, kDir + "trajectory"));
    }
    mWM->mUnum = 1;
    mWM->mTeamIndex = TI_LEFT;
    for (int id = 1; id <= kJointCount; ++id) mWM->mJointAngles[id] = 0.0f;
    // One snapshot of zeros, so the history is not empty before the first cycle.
    mWM->mJointHistory.assign(1, mWM->mJointAngles);
    mWM->mCycle = 0;
}

void SkillFixture::RestJoint(int id, float degrees) {
    SetJoint(id, degrees);
    for (auto& snapshot : mWM->mJointHistory) snapshot[id] = degrees;
}

void SkillFixture::Perceive() {
    mWM->mSimTime += 0.02f;
    ++mWM->mCycle;
    // Newest first; at 0.02 s a cycle, the ten kept snapshots span 0.18 s.
    mWM->mJointHistory.insert(mWM->mJointHistory.begin(), mWM->mJointAngles);
    if (mWM->mJointHistory.size() > 10) mWM->mJointHistory.pop_back();
}

std::string SkillFixture::Cycle(Action& skill) {
    Perceive();
    // Perception must come first, so that the skill reads the angles and time of this cycle.
    skill.ReadJointAngles();
    skill.Execute();
    return skill.GetCommand();
}

void SkillFixture::SetBodyRoll(float degrees) {
    // Replaces the whole matrix, so a heading set earlier is lost.
    mWM->mRobotPartMatrix[RP_BODY] =
        salt::Matrix::RotX(degrees * static_cast<float>(M_PI) / 180.0f);
}

// Stages 3, 3, 5 give (3, 1) and (5, 3); an empty run gives an empty list.
std::vector<std::pair<int, int>> SkillFixture::StageStarts(const std::vector<int>& stages) {
    std::vector<std::pair<int, int>> starts;
    for (size_t i = 0; i < stages.size(); ++i)
        if (i == 0 || stages[i] != stages[i - 1])
            starts.emplace_back(stages[i], static_cast<int>(i) + 1);
    return starts;
}

void SkillFixture::SetFeetForce(float newtons) {
    mWM->mLFForce.z() = newtons;
    mWM->mRFForce.z() = newtons;
}

}  // namespace skill_test
