#include <gtest/gtest.h>

#include "skill/keeppos.h"
#include "skillfixture.h"

namespace skill_test {
namespace {

// A skill that only runs the head controller on the ball.
class HeadProbe : public Action {
public:
    using Action::mLandmarkHistory;
    using Action::mObjectKnown;
    using Action::mScanTurns;
    void SetParam(const boost::any&) override {}
    void Execute() override { MoveHead(mForceSearch, OI_BALL); }
    float Vel(int id) const { return mJointVel[id]; }
    bool mForceSearch = false;
};

class HeadTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        mHead = Install<HeadProbe>("head");
    }
    void SeeLandmarks(int count) {
        for (int id = 0; id < 8; ++id) mWM->mSeen[id] = (id < count) ? 1 : 0;
    }
    void SeeBall(double theta, double phi) {
        mWM->mSeen[OI_BALL] = 1;
        mWM->mSeenObjects[OI_BALL].mTheta = theta;
        mWM->mSeenObjects[OI_BALL].mPhi = phi;
    }
    // Cycles until the next tenth of a second, so that a landmark sample is taken.
    void NextTenth() {
        for (int i = 0; i < 5; ++i) Cycle(*mHead);
    }

    boost::shared_ptr<HeadProbe> mHead;
};

TEST_F(HeadTest, TracksASeenBallWhileLandmarksAreInView) {
    SeeLandmarks(4);
    SeeBall(20.0, -30.0);
    Cycle(*mHead);
    EXPECT_NEAR(mHead->Vel(JID_HEAD_1), -3.4906585f, 1e-5);  // yaw brings theta toward 0
    EXPECT_NEAR(mHead->Vel(JID_HEAD_2), -5.2359877f, 1e-5);  // pitch toward phi
    // straight ahead: the head holds still
    SeeBall(0.5, -30.0);
    Cycle(*mHead);
    EXPECT_EQ(mHead->Vel(JID_HEAD_1), 0.0f);
    EXPECT_EQ(mHead->Vel(JID_HEAD_2), 0.0f);
    // inside the pitch band, or with the head already pitched down, only the yaw moves
    SeeBall(20.0, -10.5);
    Cycle(*mHead);
    EXPECT_EQ(mHead->Vel(JID_HEAD_2), 0.0f);
    EXPECT_NE(mHead->Vel(JID_HEAD_1), 0.0f);
}

struct SweepCase {
    float yaw;
    float target;  // expected yaw target
};
class SweepTest : public HeadTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, YawTargetReversesOutsideTheBand) {
    SeeLandmarks(4);
    SetJoint(JID_HEAD_1, GetParam().yaw);
    Cycle(*mHead);
    EXPECT_NEAR(mHead->Vel(JID_HEAD_1),
                Action::CalculateVel(GetParam().yaw, GetParam().target, 100.0f), 1e-6);
    EXPECT_NEAR(mHead->Vel(JID_HEAD_2), Action::CalculateVel(0.0f, -24.0f, 100.0f), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Yaws, SweepTest,
                         ::testing::Values(SweepCase{130.0f, -120.0f}, SweepCase{-130.0f, 120.0f},
                                           // inside the band with no previous sweep step
                                           SweepCase{0.0f, -120.0f}, SweepCase{119.0f, -120.0f}));

TEST_F(HeadTest, SweepKeepsItsDirectionInsideTheBand) {
    // beyond a band end the yaw error wraps the short way round, so the slot value there has
    // the sign that moves the (negated) head yaw effector back into the band; inside the band
    // the sweep keeps that sign
    SeeLandmarks(4);
    for (float end : {-130.0f, 130.0f}) {
        SetJoint(JID_HEAD_1, end);
        Cycle(*mHead);
        const float atEnd = mHead->Vel(JID_HEAD_1);
        SetJoint(JID_HEAD_1, 0.0f);
        Cycle(*mHead);
        EXPECT_GT(atEnd * mHead->Vel(JID_HEAD_1), 0.0f) << end;
    }
}

TEST_F(HeadTest, TwoSweepReversalsWithoutTheBallMarkItUnknown) {
    SeeLandmarks(4);
    SetJoint(JID_HEAD_1, 125.0f);
    Cycle(*mHead);
    SetJoint(JID_HEAD_1, -125.0f);
    Cycle(*mHead);
    EXPECT_EQ(mHead->mScanTurns, 1);
    EXPECT_TRUE(mHead->mObjectKnown);
    SetJoint(JID_HEAD_1, 125.0f);
    Cycle(*mHead);
    EXPECT_EQ(mHead->mScanTurns, 2);
    EXPECT_FALSE(mHead->mObjectKnown);
    SeeBall(30.0, -20.0);
    Cycle(*mHead);
    EXPECT_TRUE(mHead->mObjectKnown);
    EXPECT_EQ(mHead->mScanTurns, 0);
}

TEST_F(HeadTest, LandmarksLostForASecondSweepsThenThreeInViewHoldTheHead) {
    SeeLandmarks(1);
    SeeBall(20.0, -30.0);
    Cycle(*mHead);
    // at most one landmark in every sample: lost, so the seen ball is not tracked
    EXPECT_EQ(mHead->mLandmarkHistory, std::vector<int>{0});
    EXPECT_NEAR(mHead->Vel(JID_HEAD_2), Action::CalculateVel(0.0f, -24.0f, 100.0f), 1e-6);
    // three landmarks in view within the same tenth: no new sample, still lost, head held
    SeeLandmarks(3);
    Cycle(*mHead);
    EXPECT_EQ(mHead->mLandmarkHistory.size(), 1u);
    EXPECT_EQ(mHead->Vel(JID_HEAD_1), 0.0f);
    EXPECT_EQ(mHead->Vel(JID_HEAD_2), 0.0f);
    // the next sample counts them and tracking resumes
    NextTenth();
    EXPECT_EQ(mHead->mLandmarkHistory.front(), 2);
    EXPECT_NEAR(mHead->Vel(JID_HEAD_1), -3.4906585f, 1e-5);
}

TEST_F(HeadTest, HistoryKeepsTheLastSecondOfSamples) {
    for (int i = 0; i < 15; ++i) {
        SeeLandmarks(i % 5);
        NextTenth();
    }
    EXPECT_EQ(mHead->mLandmarkHistory.size(), 10u);
    EXPECT_EQ(mHead->mLandmarkHistory.front(), 3);  // four in view, counted as 3 at most
}

TEST_F(HeadTest, ForcedSearchSweepsEvenWithTheBallInView) {
    SeeLandmarks(2);
    SeeBall(20.0, -30.0);
    mHead->mForceSearch = true;
    Cycle(*mHead);
    EXPECT_NEAR(mHead->Vel(JID_HEAD_2), Action::CalculateVel(0.0f, -24.0f, 100.0f), 1e-6);
}

using LinkDeathTest = SkillFixture;

TEST_F(LinkDeathTest, MissingPartnerStopsTheProgramNamingTheMember) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mCore->Get(kDir + "oppmodel")->Unlink();
    EXPECT_DEATH(Install<KeepPos>("keeppos"),
                 "skill/action: virtual void Action::OnLink\\(\\): Assertion `mOppModel' failed");
}

}  // namespace
}  // namespace skill_test
