#ifndef KORVANTI_TESTS_PLUGIN_TESTREFEREE_H
#define KORVANTI_TESTS_PLUGIN_TESTREFEREE_H

#include <boost/shared_ptr.hpp>

#include "plugin/soccerruleaspect.h"
#include "salt/random.h"
#include "soccerfixture.h"

namespace korvanti_test {

/** The referee with its rules, placing and parameters open to the tests. */
class TestReferee : public SoccerRuleAspect {
public:
    using SoccerRuleAspect::ClearForKickOff;
    using SoccerRuleAspect::ClearTeamFromArea;
    using SoccerRuleAspect::ClearTeamNearPoint;
    using SoccerRuleAspect::DropBall;
    using SoccerRuleAspect::mBallRadius;
    using SoccerRuleAspect::mDropBallTime;
    using SoccerRuleAspect::mFieldLength;
    using SoccerRuleAspect::mFreeKickDist;
    using SoccerRuleAspect::mFreeKickMoveDist;
    using SoccerRuleAspect::mFreeKickPos;
    using SoccerRuleAspect::mGoalPauseTime;
    using SoccerRuleAspect::mHalfTime;
    using SoccerRuleAspect::mLeftHalf;
    using SoccerRuleAspect::mLeftPenaltyArea;
    using SoccerRuleAspect::MoveBall;
    using SoccerRuleAspect::mRightHalf;
    using SoccerRuleAspect::mRightPenaltyArea;
};

/** The field with a TestReferee as its referee. A seed given at construction seeds the
    process-wide random engine before the field is built. */
class RefereeFixture : public SoccerFixture {
protected:
    RefereeFixture() = default;
    explicit RefereeFixture(salt::RandomEngine::result_type seed) : mSeeded(true), mSeed(seed) {}

    void SetUp() override {
        SoccerFixture::SetUp();
        if (mSeeded) salt::RandomEngine::instance().seed(mSeed);
        mReferee.reset(new TestReferee());
        BuildField(mReferee);
    }

    boost::shared_ptr<TestReferee> mReferee;

private:
    bool mSeeded = false;
    salt::RandomEngine::result_type mSeed = 0;
};

}  // namespace korvanti_test

#endif
