/*
 * Turns the current world model and opponent model into one ActionDecision per call. Most roles go
 * through FormationTactic, which walks to the home position, while the centre forward is sent to
 * AttackTactic or BreakTactic, which both place the player through GetKickPosition. Walking
 * targets are in the agent frame, so field-frame positions pass through GlobalToLocal first.
 * OnLink has to run before any tactic, because both models are dereferenced unchecked. The
 * mKickReady flag carries over between calls, so AttackTactic depends on its earlier results.
 */
#include "agent/tactic.h"

#include <zeitgeist/core.h>

#include <algorithm>
#include <cmath>

#include "agent/agentdirectory.h"
#include "agent/oppmodel.h"
#include "agent/planar.h"
#include "agent/worldmodel.h"
#include "app/constants.h"
#include "skill/walkto.h"
#include "utils/geometry.h"

using salt::Vector2f;

namespace {

const Vector2f kAhead(0.0f, 1.0f);

// The window is symmetric: 40 gives the range -40..40 around the wanted direction.
ActionDecision WalkDecision(const Vector2f& target, const Vector2f& dir, int mode, float window) {
    WalkToParam p;
    p.mTargetX = target.x();
    p.mTargetY = target.y();
    p.mAngle = 0.0f;
    p.mDirX = dir.x();
    p.mDirY = dir.y();
    p.mMode = mode;
    p.mUseAngle = false;
    p.mAngleMin = -window;
    p.mAngleMax = window;
    return ActionDecision(ACT_WALKTO, p);
}
}  // namespace

// f is the foot of the perpendicular from the agent (the origin) to the line through the ball
// along aim, so subtracting its unit vector shifts toward the agent. With ball (0.1, 0.3), aim (0,
// 1) and k 0.184, c is 0.1, f is (0.1, 0) and the result is (0.035, 0.116).
Vector2f GetKickPosition(const Vector2f& ball, const Vector2f& aim, float k) {
    const Vector2f p = ball + aim;
    const float c = p.y() * ball.x() - p.x() * ball.y();
    const float aimSq = aim.SquareLength();
    // an aim of zero length gives no line: the side shift then takes the fixed diagonal
    Vector2f f = (aimSq > 0.0f) ? Vector2f(aim.y(), -aim.x()) * c / aimSq : Vector2f();
    // When the agent stands on the aim line, f is zero and the side shift would vanish; the tiny
    // diagonal gives it a direction.
    if (f.Length() == 0.0f) {
        f = Vector2f(0.00001f, 0.00001f);
    }
    return ball - Unit(aim) * k - Unit(f) * 0.065f;
}

Tactic::Tactic() = default;

Tactic::~Tactic() = default;

void Tactic::OnLink() {
    Leaf::OnLink();
    const std::string dir = DecisionAgentDirectory(*this);
    mWM = boost::dynamic_pointer_cast<WorldModel>(GetCore()->Get(dir + "worldmodel"));
    RequireDecisionPartner(mWM.get() != nullptr, "agent/tactic", "mWM");
    mOppModel = boost::dynamic_pointer_cast<OppModel>(GetCore()->Get(dir + "oppmodel"));
    RequireDecisionPartner(mOppModel.get() != nullptr, "agent/tactic", "mOppModel");
}

void Tactic::OnUnlink() {
    Leaf::OnUnlink();
    mWM.reset();
}

int Tactic::OwnUnum() const {
    return (mWM->mUnum == 0) ? 1 : mWM->mUnum;
}

// Equal counters, as at the start, count as not attacking.
bool Tactic::IsAttacking() const {
    return mOppModel->mBallUpCount > mOppModel->mBallDeepCount;
}

void Tactic::GetOppGoalFrame(Vector2f& g1, Vector2f& g2, Vector2f& c1, Vector2f& c2) const {
    int i1 = 0;
    int i2 = 0;
    mOppModel->GetOppGoalIds(i1, i2);
    g1 = PlanarXY(mWM->GetLocalPos(i1));
    g2 = PlanarXY(mWM->GetLocalPos(i2));
    mOppModel->GetOppCornerIds(i1, i2);
    c1 = PlanarXY(mWM->GetLocalPos(i1));
    c2 = PlanarXY(mWM->GetLocalPos(i2));
}

ActionDecision Tactic::KeepPosTactic() {
    return ActionDecision(ACT_KEEPPOS, 1.0f);
}

ActionDecision Tactic::FormationTactic() {
    Vector2f t = mWM->GlobalToLocal(mOppModel->GetMyHomePos());
    const int k = mOppModel->FindTeammateInPath(OwnUnum(), t);
    // The result is a uniform number, hence the k - 1 index.
    if (k > 0) {
        t = mOppModel->GetDetourPoint(PlanarXY(mWM->mPlayers[k - 1].mLocalPos), t);
    }
    const Vector2f f = Unit(mWM->RotateToGlobal(mWM->ToTeamFrame(Vector2f(1.0f, 0.0f))));
    if (mOppModel->GetMyRole() == GK) {
        // The angle is measured from +y, positive toward +x. asin covers only -90..90, so a
        // negative y is unfolded: f = (0.5, -0.866) gives 30, then 150.
        double a = std::asin(std::clamp(static_cast<double>(f.x()), -1.0, 1.0)) * kRadToDeg;
        if (f.y() < 0.0f) {
            a = (a > 0.0) ? 180.0 - a : -180.0 - a;
        }
        // Tested before the path around the ball is applied, so the distance is to the home or
        // detour point.
        if (t.Length() < 0.5f && std::fabs(a) < 45.0) {
            return KeepPosTactic();
        }
    }
    t = mOppModel->GetPathAroundBall(t);
    return WalkDecision(t, f, 0, 40.0f);
}

ActionDecision Tactic::SFTactic() {
    const Vector2f me = mWM->GetMyPos();
    Vector2f home = mOppModel->GetMyHomePos();
    const Vector2f ball = PlanarXY(mWM->GetBallPos(0));
    if ((me - ball).Length() < 2.5f && IsAttacking()) {
        const Vector2f g = mWM->ToTeamFrame(Vector2f(0.5f * mWM->mFieldLength, 0.0f));
        const Vector2f d = g - ball;
        const Vector2f q = me - ball;
        // A player within 60 degrees of the ball-to-goal line moves 3 m out at a right angle on
        // its own side, which clears the line. With the ball at (10, 0) and the goal at (15, 0),
        // home becomes (10, 3) or (10, -3).
        if (IsBetweenDirections(Rotate2D(d, 60.0f), d, q)) {
            home = ball + Unit(Rotate2D(d, 90.0f)) * 3.0f;
        } else if (IsBetweenDirections(d, Rotate2D(d, -60.0f), q)) {
            home = ball + Unit(Rotate2D(d, -90.0f)) * 3.0f;
        }
    }
    Vector2f t = mWM->GlobalToLocal(home);
    if (mOppModel->FindTeammateInPath(OwnUnum(), t) != 0) {
        // A blocked path gives a target about a millimetre away, so the player turns to the ball
        // in place instead of taking a detour.
        t = Vector2f(0.001f, 0.001f);
    }
    const Vector2f b = PlanarXY(mWM->GetLocalPos(OI_BALL));
    // a ball exactly at the agent gives no direction: keep facing ahead
    const Vector2f dir = (b.Length() > 0.0f) ? b / b.Length() : kAhead;
    return WalkDecision(t, dir, 0, 4.0f);
}

ActionDecision Tactic::GKTactic() {
    const Vector2f guard = mOppModel->GetGoalieGuardPos();
    const Vector2f b = PlanarXY(mWM->GetLocalPos(OI_BALL));
    const Vector2f ball = PlanarXY(mWM->GetBallPos(0));
    bool side = false;
    // The order matters: IsBallMovingToGoal updates a counter of consecutive positive answers, so
    // it runs only when the proximity test has passed.
    if (mOppModel->GetOwnGoalProximity(ball, 2.5f) < 0.0f && mOppModel->IsBallMovingToGoal(side)) {
        return ActionDecision(ACT_BLOCK, side ? 1.0f : -1.0f);
    }
    if (IsAttacking()) {
        return FormationTactic();
    }
    return WalkDecision(guard, b, 0, 4.0f);
}

ActionDecision Tactic::WFTactic() {
    return FormationTactic();
}

ActionDecision Tactic::FFTactic() {
    return FormationTactic();
}

ActionDecision Tactic::CBTactic() {
    return FormationTactic();
}

// ---------------------------------------------------------------- centre forward

ActionDecision Tactic::CFTactic() {
    const int pm = mWM->mPlayMode;
    if (pm == PM_KICK_OFF_LEFT || pm == PM_KICK_OFF_RIGHT) {
        return AttackTactic();
    }
    if (mOppModel->GetOwnGoalProximity(PlanarXY(mWM->GetBallPos(0)), 5.5f) > 0.0f) {
        return AttackTactic();
    }
    if (!IsNearOppGoal()) {
        return BreakTactic();
    }
    return AttackTactic();
}

// Posts at 3.0 and 4.2 m give true; 1.9 and 3.9 m give false because one post is too close, and
// 2.2 and 2.4 m because neither is beyond 2.5.
bool Tactic::IsNearOppGoal() {
    Vector2f g1, g2, c1, c2;
    GetOppGoalFrame(g1, g2, c1, c2);
    const float d1 = g1.Length();
    const float d2 = g2.Length();
    return !(d1 < 2.0f || d2 < 2.0f) && (d1 > 2.5f || d2 > 2.5f) && (d1 < 5.0f || d2 < 5.0f);
}

ActionDecision Tactic::AttackTactic() {
    const Vector2f B = PlanarXY(mWM->GetLocalPos(OI_BALL));
    Vector2f ball = B;
    // A ball beside or behind the agent is replaced by a shifted point, so the walk leads around
    // it. B = (0.05, -0.2) first becomes (-0.05, -0.45), then (0.30, -0.45).
    if (static_cast<double>(B.y()) < 0.1) {
        if (std::fabs(B.x()) < 0.1f) {
            ball.y() = B.y() - 0.25f;
            ball.x() = (B.x() > 0.0f) ? B.x() - 0.1f : B.x() + 0.1f;
        }
        ball.x() = (ball.x() > 0.0f) ? ball.x() - 0.35f : ball.x() + 0.35f;
    }

    Vector2f g1, g2, c1, c2;
    GetOppGoalFrame(g1, g2, c1, c2);
    const Vector2f m = (g1 + g2) / 2.0f;
    const Vector2f far1 = m + Unit(c1 - m) * 30.0f;
    const Vector2f far2 = m + Unit(c2 - m) * 30.0f;

    Vector2f aim = m;
    const int pm = mWM->mPlayMode;
    if (pm == PM_KICK_OFF_LEFT || pm == PM_KICK_OFF_RIGHT) {
        if (IsBetweenDirections(far1, far2, kAhead)) {
            aim = kAhead;
        }
    } else if (pm == PM_CORNER_KICK_LEFT || pm == PM_CORNER_KICK_RIGHT) {
        // One metre off the goal centre, on the opposite side of the post line from the point
        // BreakTactic uses.
        aim = m + Unit(Vector2f(g2.y() - g1.y(), g1.x() - g2.x()));
    }

    float window = 1.0f;
    // A kick-off aim already set to kAhead has length 1, so it keeps the narrow window.
    if (aim.Length() > 8.5f && IsBetweenDirections(far1, far2, kAhead)) {
        aim = kAhead;
        window = 18.0f;
    }

    const Vector2f kick = GetKickPosition(ball, aim, 0.184f);
    // Hysteresis: readiness starts below 0.03 m and ends only above 0.05 m, so a wobble to 0.04 m
    // does not cancel the kick.
    if (mWM->mTargetReached && kick.Length() < 0.03f) {
        mKickReady = true;
    }
    if (mKickReady) {
        if (kick.Length() > 0.05f) {
            mKickReady = false;
        } else {
            const int leg = (ball.x() >= 0.0f) ? 0 : -1;
            return ActionDecision(mOppModel->IsOpponentClose() ? ACT_KICK : ACT_SHOOT, leg);
        }
    }
    return WalkDecision(kick, aim, 1, window);
}

ActionDecision Tactic::BreakTactic() {
    const Vector2f ballF = PlanarXY(mWM->GetBallPos(0));
    const Vector2f ballTeam = mWM->ToTeamFrame(ballF);
    const bool deep = ballTeam.x() >= 10.5f;

    const Vector2f B = PlanarXY(mWM->GetLocalPos(OI_BALL));
    Vector2f ball = B;
    // As in AttackTactic, but the ball is always moved back: B = (0.05, 0) becomes (0.20, -0.35).
    if (static_cast<double>(B.y()) < 0.12) {
        if (std::fabs(B.x()) < 0.1f) {
            ball.x() = (B.x() > 0.0f) ? B.x() - 0.1f : B.x() + 0.1f;
        }
        ball.y() = B.y() - 0.35f;
        ball.x() = (ball.x() > 0.0f) ? ball.x() - 0.25f : ball.x() + 0.25f;
    }
    // Moving the ball point forward makes a centred player walk through the ball: (0.05, 0.2)
    // becomes (0.05, 0.7), and with aim kAhead the target is (-0.015, 0.53), past the real ball.
    if (static_cast<double>(ball.y()) > 0.15 && !(deep && std::fabs(ballTeam.y()) >= 1.0f)) {
        ball.y() += (static_cast<double>(std::fabs(ball.x())) < 0.08) ? 0.5f : 0.1f;
    }

    Vector2f g1, g2, c1, c2;
    GetOppGoalFrame(g1, g2, c1, c2);
    const Vector2f m = (g1 + g2) / 2.0f;
    Vector2f target = m;
    const Vector2f e = g2 - g1;
    // A negative dot product means the posts are seen more than 90 degrees apart, where the goal
    // centre is a poor direction.
    if (e.Length() != 0.0f && g1.Dot(g2) < 0.0f) {
        target = m + Unit(Vector2f(-e.y(), e.x())) * 3.0f;
    }

    Vector2f aim = target;
    const float bearing = GetBearing(target);
    if (bearing > -45.0f && bearing < 45.0f && !deep) {
        aim = kAhead;
    }
    if (std::fabs(ballF.y()) > 7.0f && !deep &&
        IsBetweenDirections(m + Unit(c1 - m) * 7.0f, m + Unit(c2 - m) * 7.0f, kAhead)) {
        aim = kAhead;
    }
    // True exactly when the ball point was moved back above, so walking around the ball keeps the
    // current heading, even when deep.
    if (static_cast<double>(ball.y()) < 0.06) {
        aim = kAhead;
    }
    return WalkDecision(GetKickPosition(ball, aim, 0.17f), aim, 2, 10.0f);
}

void CLASS(Tactic)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}
