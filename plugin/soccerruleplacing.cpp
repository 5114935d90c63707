// Ball placing and player clearing of the referee.
#include <algorithm>

#include "oxygen/physics/body.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/ballstateaspect.h"
#include "plugin/gamestateaspect.h"
#include "plugin/soccerbase.h"
#include "plugin/soccerruleaspect.h"
#include "salt/random.h"
#include "zeitgeist/logserver.h"

namespace {

// A dropped ball lies this far inside the field's lines (as the corner spot does), m: a ball on
// a line counts as off the field and would at once restart the set piece it ended.
const float kDropInset = 0.05f;

/** The agent's transform and position, false (logged) when the transform is missing or the
    physics sent the agent to non-finite values. */
bool AgentPlace(const AgentState& state, boost::shared_ptr<oxygen::Transform>& transform,
                salt::Vector3f& pos) {
    if (!SoccerBase::GetTransformParent(state, transform)) return false;
    pos = transform->GetWorldTransform().Pos();
    // Callers clamp x and y later but pass z on as it is, so the check has to happen here.
    if (salt::IsFinite(pos)) return true;
    state.GetLog()->Error() << "(SoccerRuleAspect) ERROR: agent " << state.GetUniformNumber()
                            << " has a non-finite position; not moved\n";
    return false;
}

}  // namespace

// Puts the ball at rest at pos. Without zeroing both velocities it would move on from the new
// place; Enable wakes a body the physics had put to sleep.
void SoccerRuleAspect::MoveBall(const salt::Vector3f& pos) {
    mBallBody->SetPosition(pos);
    mBallBody->SetVelocity(salt::Vector3f(0, 0, 0));
    mBallBody->SetAngularVelocity(salt::Vector3f(0, 0, 0));
    mBallBody->Enable();
}

// Moves a point inside a penalty area to that area's corner on the midfield side, by the sign of
// y, with 0 counted as positive. In an area from x = -15 to -13 and y = -3 to 3, (-14, -1) becomes
// (-13, -3). Other points come back unchanged; z is kept.
salt::Vector3f SoccerRuleAspect::OutOfPenaltyArea(salt::Vector3f pos) const {
    const salt::Vector2f p(pos.x(), pos.y());
    if (mLeftPenaltyArea.Contains(p)) {
        pos.x() = mLeftPenaltyArea.maxVec.x();
        pos.y() = pos.y() < 0 ? mLeftPenaltyArea.minVec.y() : mLeftPenaltyArea.maxVec.y();
    } else if (mRightPenaltyArea.Contains(p)) {
        pos.x() = mRightPenaltyArea.minVec.x();
        pos.y() = pos.y() < 0 ? mRightPenaltyArea.minVec.y() : mRightPenaltyArea.maxVec.y();
    }
    return pos;
}

// Favours neither team: both are cleared from around the ball before play goes on. Clearing uses
// the shifted point, where the ball really lies, not the one passed in.
void SoccerRuleAspect::DropBall(salt::Vector3f pos) {
    pos = OutOfPenaltyArea(pos);
    const float maxX = mFieldLength / 2 - kDropInset;
    const float maxY = mFieldWidth / 2 - kDropInset;
    // The argument order matters: for a not-a-number coordinate std::min returns its first
    // argument, so the ball lands at the limit. On a field 20 wide, a kick-in spot at y = 10 drops
    // at 9.95.
    pos.x() = std::max(-maxX, std::min(maxX, pos.x()));
    pos.y() = std::max(-maxY, std::min(maxY, pos.y()));
    MoveBall(pos);
    ClearTeamNearPoint(pos, mFreeKickDist, mFreeKickMoveDist, TI_LEFT);
    ClearTeamNearPoint(pos, mFreeKickDist, mFreeKickMoveDist, TI_RIGHT);
    mGameState.get()->SetPlayMode(PM_PLAY_ON);
}

// The draw u is the share of the way from lo to hi: 2, 4 and u = 0.25 give 2.5.
float SoccerRuleAspect::DrawDistance(float lo, float hi) {
    const double u = salt::RandomEngine::ToUnit(salt::RandomEngine::instance()());
    return static_cast<float>(lo + (hi - lo) * u);
}

bool SoccerRuleAspect::MoveAgentOnField(const boost::shared_ptr<oxygen::Transform>& agent,
                                        salt::Vector3f pos) const {
    // A long move distance would put the agent far behind a line; it stops on the line.
    const float halfLength = mFieldLength / 2;
    const float halfWidth = mFieldWidth / 2;
    pos.x() = std::max(-halfLength, std::min(halfLength, pos.x()));
    pos.y() = std::max(-halfWidth, std::min(halfWidth, pos.y()));
    return SoccerBase::MoveAgent(agent, pos);
}

// Sends each agent whose bounding box meets the sphere back towards its own goal line, to r from
// the point along x. Its y is kept, so it ends at least r away from the point.
void SoccerRuleAspect::ClearTeamNearPoint(const salt::Vector3f& pos, float radius, float minDist,
                                          TTeamIndex team) {
    boost::shared_ptr<BallStateAspect> ballState = mBallState.get();
    SoccerBase::TAgentStateList agents;
    if (team == TI_NONE || !ballState || !SoccerBase::GetAgentStates(*ballState, agents, team)) {
        return;
    }
    const float halfLength = mFieldLength / 2;
    for (const auto& state : agents) {
        boost::shared_ptr<oxygen::Transform> transform;
        salt::Vector3f q;
        if (!AgentPlace(*state, transform, q)) continue;
        if (!SoccerBase::GetAgentBoundingBox(*state).IntersectsSphere(pos, radius)) continue;
        const float r = DrawDistance(minDist, minDist + 2);
        const float towardsMiddle = pos.y() < 0 ? r : -r;
        // Fallback when stepping back would cross the goal line: the agent keeps its x and goes r
        // from the point towards y = 0. With half length 15, a left agent, the point at x = -14
        // and r = 2, x would be -16, so this target stands.
        salt::Vector3f target(q.x(), pos.y() + towardsMiddle, q.z());
        if (team == TI_LEFT) {
            const float x = pos.x() - r;
            if (!(x < -halfLength)) target = salt::Vector3f(x, q.y(), q.z());
        } else {
            const float x = pos.x() + r;
            if (!(x > halfLength)) target = salt::Vector3f(x, q.y(), q.z());
        }
        MoveAgentOnField(transform, target);
    }
}

// Agents leave over the edge facing their own goal, whichever edge is nearer, and stop one to two
// times minDist beyond it. Touching the area with the bounding rectangle is enough to be moved.
void SoccerRuleAspect::ClearTeamFromArea(const salt::AABB2& area, float minDist, TTeamIndex team) {
    boost::shared_ptr<BallStateAspect> ballState = mBallState.get();
    SoccerBase::TAgentStateList agents;
    if (team == TI_NONE || !ballState || !SoccerBase::GetAgentStates(*ballState, agents, team)) {
        return;
    }
    for (const auto& state : agents) {
        boost::shared_ptr<oxygen::Transform> transform;
        salt::Vector3f q;
        if (!AgentPlace(*state, transform, q)) continue;
        if (!area.Intersects(SoccerBase::GetAgentBoundingRect(*state))) continue;
        const float r = DrawDistance(minDist, 2 * minDist);
        const float x = team == TI_LEFT ? area.minVec.x() - r : area.maxVec.x() + r;
        MoveAgentOnField(transform, salt::Vector3f(x, q.y(), q.z()));
    }
}

// The opponents must leave both the kicking team's half and the centre circle; the kicking team
// may enter the other half only inside the circle. With TI_NONE nobody is moved.
void SoccerRuleAspect::ClearForKickOff(TTeamIndex team) {
    boost::shared_ptr<BallStateAspect> ballState = mBallState.get();
    if (team == TI_NONE || !ballState) return;
    const TTeamIndex opponent = SoccerBase::OpponentTeam(team);
    ClearTeamFromArea(opponent == TI_RIGHT ? mLeftHalf : mRightHalf, mFreeKickMoveDist, opponent);
    ClearTeamNearPoint(salt::Vector3f(0, 0, 0), mFreeKickDist, mFreeKickMoveDist, opponent);

    SoccerBase::TAgentStateList agents;
    if (!SoccerBase::GetAgentStates(*ballState, agents, team)) return;
    const salt::AABB2& opponentHalf = team == TI_RIGHT ? mLeftHalf : mRightHalf;
    const float circle = mFreeKickDist * mFreeKickDist;
    for (const auto& state : agents) {
        boost::shared_ptr<oxygen::Transform> transform;
        salt::Vector3f q;
        if (!AgentPlace(*state, transform, q)) continue;
        const salt::AABB2 rect = SoccerBase::GetAgentBoundingRect(*state);
        if (!opponentHalf.Intersects(rect)) continue;
        const float xs[] = {rect.minVec.x(), rect.maxVec.x()};
        const float ys[] = {rect.minVec.y(), rect.maxVec.y()};
        // A circle is convex, so four corners inside mean the whole rectangle is inside. With
        // radius 2, a farthest corner at (1, 1.5) gives 3.25 < 4 and the agent stays; (1.5, 1.5)
        // gives 4.5 and it is moved.
        bool inCircle = true;
        for (float x : xs) {
            for (float y : ys) inCircle = inCircle && x * x + y * y < circle;
        }
        if (inCircle) continue;
        const float r = DrawDistance(mFreeKickMoveDist, 2 * mFreeKickMoveDist);
        const float x = team == TI_LEFT ? opponentHalf.minVec.x() - r : opponentHalf.maxVec.x() + r;
        MoveAgentOnField(transform, salt::Vector3f(x, q.y(), q.z()));
    }
}
