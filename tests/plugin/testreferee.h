#ifndef KORVANTI_TESTS_PLUGIN_TESTREFEREE_H
#define KORVANTI_TESTS_PLUGIN_TESTREFEREE_H

#include "plugin/soccerruleaspect.h"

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

}  // namespace korvanti_test

#endif
