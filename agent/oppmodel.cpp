/*
 * Works out where each role should stand and which player takes it, and answers geometric
 * questions about ball, goals and players. An update runs in a fixed order: the formation sets the
 * home positions, the centre forward is chosen by cost and then by vote, and the other roles are
 * shared out so that the longest way to a home is as short as possible. A second vote over the
 * roles told by teammates, weighted by their ball confidence, brings the agents' separate views
 * together. Homes are kept in field coordinates, while most ball and path queries work in the
 * agent's own frame.
 */
#include "agent/oppmodel.h"

#include <zeitgeist/core.h>
#include <zeitgeist/logserver.h>
#include <zeitgeist/scriptserver.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

#include "agent/agentdirectory.h"
#include "agent/planar.h"
#include "agent/worldmodel.h"
#include "app/constants.h"
#include "utils/geometry.h"

using salt::Vector2f;
using salt::Vector3f;

namespace {
// Slightly below pi/180, so the cosine of 90 degrees comes out near 0.000008 instead of 0; at a
// few metres this shifts a home by far less than a millimetre.
constexpr double kDegToRad = 0.0174532;
// Upper limit of the two ball counters in ComputeFormation, which bounds how long an old situation
// can outweigh a new one.
constexpr int kMaxCount = 50;
// Used for each coordinate when no opponent is found, and as the script result for a bad component
// index.
constexpr float kNotFound = -1000.0f;
// a role mask has one bit per role of the list
constexpr int kMaskCount = 1 << kMaxAssignPlayers;

// Polar offset: r metres in the direction theta degrees.
Vector2f Polar(float r, float thetaDeg) {
    const double a = thetaDeg * kDegToRad;
    return Vector2f(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
}

// Calls vote(w, told) for every teammate whose report counts: its ball confidence w and the
// roles it told. A weight of zero adds nothing, so its roles are not even copied.
template <class Vote>
void ForEachWeightedReport(WorldModel& wm, Vote vote) {
    // One map is reused for all the reports, so a vote must take what it needs before it returns.
    std::map<int, int> told;
    for (int i = 1; i <= kTeamSize; ++i) {
        const float w = wm.GetTeammateBallConfidence(i);
        // The weight is tested first so that the roles are fetched only for a report that counts.
        if (w != 0.0f && wm.GetHeardRoles(i, told)) {
            vote(w, told);
        }
    }
}

// Role masks of n roles in the order a breadth-first search from the empty mask meets them
// (successors by ascending role); the order depends on n only, so it is built once per n.
struct SearchStep {
    uint16_t mask;   // roles taken
    uint8_t placed;  // players placed so far: the number of roles in the mask
};

// For n = 2 the order is 00, 01, 10, 11. The vector serves as its own queue: head walks over it
// while new masks are added at the end. It is filled on the first call for an n and kept, so the
// returned reference stays valid. n must lie between 0 and kMaxAssignPlayers.
const std::vector<SearchStep>& SearchOrder(int n) {
    static std::vector<SearchStep> orders[kMaxAssignPlayers + 1];
    std::vector<SearchStep>& order = orders[n];
    if (order.empty()) {
        const int masks = 1 << n;
        std::vector<bool> visited(masks, false);
        order.reserve(masks);
        order.push_back(SearchStep{0, 0});
        visited[0] = true;
        for (size_t head = 0; head < order.size(); ++head) {
            const SearchStep a = order[head];
            for (int i = 0; i < n; ++i) {
                const int m = a.mask | (1 << i);
                if (!visited[m]) {
                    visited[m] = true;
                    order.push_back(
                        SearchStep{static_cast<uint16_t>(m), static_cast<uint8_t>(a.placed + 1)});
                }
            }
        }
    }
    return order;
}
}  // namespace

// Gives each of n players one of n roles so that the largest single cost is smallest, not the sum.
// With costs {1, 4} for player 0 and {3, 5} for player 1, the straight pairing has the lower sum,
// 6, but a maximum of 5; the crossed pairing has a maximum of 4 and wins. best[m] is the smallest
// possible maximum when the first players, as many as m has bits, hold exactly the roles in m.
void SolveBottleneckAssignment(const double cost[][kMaxAssignPlayers], int n, int roleOfPlayer[]) {
    static_assert(kMaxAssignPlayers <= 16, "role masks are kept in 16 bits");
    double best[kMaskCount];
    int pred[kMaskCount];
    const int masks = 1 << n;
    const int full = masks - 1;
    // No predecessor yet (-1): the first one met is always taken, so every mask is reached and
    // the walk back below is sound for any cost, however far or even infinite.
    for (int m = 0; m < masks; ++m) {
        best[m] = std::numeric_limits<double>::infinity();
        pred[m] = -1;
    }
    best[0] = 0.0;

    // Masks are relaxed in search order, so every mask with k roles is final before one with
    // k + 1 is taken, and among equal costs the predecessor met first stays.
    for (const SearchStep& step : SearchOrder(n)) {
        const int a = step.mask;
        // The player placed next is the one whose index equals the number of roles taken. For the
        // full mask this row lies past the last player, but no role is free then and it is not
        // read.
        const double* row = cost[step.placed];
        const double base = best[a];
        // Walks through the free roles in ascending order by clearing the lowest set bit each
        // time.
        for (unsigned free = full & ~a; free != 0; free &= free - 1) {
            const int i = __builtin_ctz(free);
            const int m = a | (1 << i);
            const double x = std::max(row[i], base);
            const double old = best[m];
            const bool better = x < old || pred[m] < 0;
            best[m] = better ? x : old;
            pred[m] = better ? a : pred[m];
        }
    }

    // Walks back from the full mask. A mask and its predecessor differ in one bit, the role of the
    // player placed at that step. In the example above, 11 came from 10, so player 1 has role 0,
    // and 10 came from 00, so player 0 has role 1.
    int mask = full;
    for (int b = n; b >= 1; --b) {
        roleOfPlayer[b - 1] = __builtin_ctz(static_cast<unsigned>(mask ^ pred[mask]));
        mask = pred[mask];
    }
}

OppModel::OppModel() = default;

OppModel::~OppModel() = default;

void OppModel::OnLink() {
    Leaf::OnLink();
    mWM = boost::dynamic_pointer_cast<WorldModel>(
        GetCore()->Get(DecisionAgentDirectory(*this) + "worldmodel"));
    // Without a world model the roles are not set up, because InitRoles reads the field length and
    // the team frame from it.
    if (mWM.get() == nullptr) {
        GetLog()->Error() << "(OppModel) Get WorldModel failed!" << std::endl;
        return;
    }
    InitRoles();
}

void OppModel::OnUnlink() {
    Leaf::OnUnlink();
    mWM.reset();
}

void OppModel::InitRoles() {
    // At link time the world model has not read the field size yet; the start-up script has.
    float fieldLength = mWM->mFieldLength;
    const boost::shared_ptr<zeitgeist::ScriptServer> script = GetScript();
    // The negated comparison also catches a length that is not a number.
    if (!(fieldLength > 0.0f) && script) {
        script->GetVariable("Soccer.FieldLength", fieldLength);
    }
    const Vector2f g = mWM->ToTeamFrame(Vector2f(-fieldLength / 2.0f, 0.0f));
    const Vector2f cf(2.1f, 0.0f);
    // A corner far from the other homes stands for no role, so the distance table has an entry for
    // it too.
    mHomePos[NOROLE] = Vector2f(-30.0f, -30.0f);
    mHomePos[CF] = cf;
    mHomePos[SFL] = cf + mWM->ToTeamFrame(Polar(2.5f, 130.0f));
    mHomePos[SFR] = cf + mWM->ToTeamFrame(Polar(2.5f, -130.0f));
    mHomePos[WFL] = cf + mWM->ToTeamFrame(Polar(4.0f, 90.0f));
    mHomePos[WFR] = cf + mWM->ToTeamFrame(Polar(4.0f, -90.0f));
    mHomePos[CDM] = cf + mWM->ToTeamFrame(Polar(1.7f, 180.0f));
    mHomePos[CAM] = g + (Vector2f() - g) * 0.6f;
    mHomePos[CBL] = g + (Vector2f() - g) * 0.4f;
    mHomePos[CBR] = g + (Vector2f() - g) * 0.2f;
    mHomePos[FF] = cf + mWM->ToTeamFrame(Polar(6.0f, -90.0f));
    for (int k = 1; k <= kTeamSize; ++k) {
        // Until the first Update the role simply follows the number: 1 is GK, 2 is CF, 11 is FF.
        mUnumRoles[k] = k;
    }
}

// The order matters: AssignRoles measures distances to the homes set by ComputeFormation and
// leaves out the centre forward picked by ChooseCF.
void OppModel::Update(int formationType) {
    ComputeFormation(formationType);
    ChooseCF();
    AssignRoles();
}

int OppModel::GetMyRole() {
    // Before the server has assigned a number, the agent acts as number 1.
    const int unum = (mWM->mUnum == 0) ? 1 : mWM->mUnum;
    return mUnumRoles[unum];
}

Vector2f OppModel::GetMyHomePos() {
    const auto it = mHomePos.find(GetMyRole());
    // a role without a home yet (the goalkeeper before the first update) stays where it is
    if (it == mHomePos.end()) {
        return mWM->GetMyPos();
    }
    return it->second;
}

namespace {
// The opponent whose agent-frame position is nearest to the reference, or the
// not-found marker when none lies within 1000 m.
Vector3f NearestOpponent(WorldModel& wm, const Vector2f& reference) {
    float bestDist = 1000.0f;
    Vector3f result(kNotFound, kNotFound, kNotFound);
    for (int k = 1; k <= kTeamSize; ++k) {
        // The own players fill the first kTeamSize entries, so opponent k sits at kTeamSize + k -
        // 1. On equal distances the lower number stays.
        const Vector3f& pos = wm.mPlayers[kTeamSize + k - 1].mLocalPos;
        const float dist = (PlanarXY(pos) - reference).Length();
        if (dist < bestDist) {
            bestDist = dist;
            result = pos;
        }
    }
    return result;
}
}  // namespace

Vector3f OppModel::GetOppNearBallPos() {
    return NearestOpponent(*mWM, PlanarXY(mWM->GetLocalPos(OI_BALL)));
}

Vector3f OppModel::GetOppGoaliePos() {
    // The goal is converted into the agent's frame first, because the opponents are compared by
    // their local positions.
    return NearestOpponent(*mWM, mWM->GlobalToLocal(mWM->GetOppGoalPos()));
}

// Unlike the two queries above, this one returns field coordinates. Playing right, the own goal
// lies at positive x, so the greater x is the one nearer to it.
Vector3f OppModel::GetOppForwardPos() {
    const Vector3f a = mWM->mPlayers[kTeamSize].mPos;
    const Vector3f b = mWM->mPlayers[kTeamSize + 1].mPos;
    if (mWM->mTeamIndex == TI_RIGHT) {
        return (a.x() > b.x()) ? a : b;
    }
    return (a.x() < b.x()) ? a : b;
}

// ---------------------------------------------------------------- formation

void OppModel::ComputeFormation(int type) {
    // T is used in both directions: it brings the ball into the team frame and turns team-frame
    // offsets into field coordinates. The positions written below can therefore be read as if the
    // team played from left to right.
    WorldModel& wm = *mWM;
    const float L = wm.mFieldLength;
    const Vector2f B = PlanarXY(wm.GetBallPos(0));
    auto T = [&wm](const Vector2f& v) { return wm.ToTeamFrame(v); };
    const Vector2f G = T(Vector2f(-L / 2.0f, 0.0f));
    const Vector2f V = B - G;
    const float b = T(B).x();
    const float d = (-L / 2.0f + 5.0f) - b;
    // Chosen so that a 2 m offset at this angle ends on that 5 m line, since 2 * cos(alpha) = d.
    // The clamp keeps alpha between 75 and 105 degrees, so these players stay roughly beside the
    // ball. It also keeps acos within its range.
    const float alpha =
        static_cast<float>(std::acos(std::clamp(d, -0.5176194f, 0.5176194f) / 2.0) * kRadToDeg);
    // The same for a 3 m offset, clamped to 30 to 150 degrees. With d = 2 the angle is about 48
    // degrees, and the player stands 2 m ahead of a ball at -12, at x = -10.
    const float beta =
        static_cast<float>(std::acos(std::clamp(d, -2.5980554f, 2.5980554f) / 3.0) * kRadToDeg);
    const float s = (B.y() > 0.0f) ? 1.0f : -1.0f;

    mHomePos[NOROLE] = Vector2f(-30.0f, -30.0f);

    // Both counters move one step per update in opposite directions, so a ball hovering around x =
    // -8 does not make the formation jump.
    if (b < -8.0f) {
        mBallDeepCount = std::min(mBallDeepCount + 1, kMaxCount);
        mBallUpCount = std::max(mBallUpCount - 1, 0);
    } else {
        mBallUpCount = std::min(mBallUpCount + 1, kMaxCount);
        mBallDeepCount = std::max(mBallDeepCount - 1, 0);
    }
    // From counts of 50 deep and 0 up, the counts meet at 25 each after 25 updates with the ball
    // further up, and defending ends. The way back takes 26, because a tie does not count as
    // defending.
    const bool defending = mBallDeepCount > mBallUpCount;

    // Default homes, which the switch below replaces only where a formation needs something else.
    // The goalkeeper's home is the same for all types.
    mHomePos[FF] = defending ? Vector2f(0.0f, 0.0f) : T(Vector2f(L / 2.0f - 3.3f, 0.0f));
    mHomePos[GK] = G + T(Vector2f(1.0f, 0.0f));
    // These three stand on the line from the own goal to the ball. With the goal at (-15, 0) and
    // the ball at (5, 0) they get x = -1, -5 and -9.
    mHomePos[CAM] = G + V * 0.7f;
    mHomePos[CBL] = G + V * 0.5f;
    mHomePos[CBR] = G + V * 0.3f;

    // Left false where CBL and CBR are staggered on the goal-to-ball line: sorting them by side
    // would mix up which one stands further forward.
    bool sortBacks = false;
    switch (type) {
        case FT_PLAYON:
            mHomePos[CF] = B;
            mHomePos[SFL] = B + T(Polar(2.0f, alpha));
            mHomePos[SFR] = B + T(Polar(2.0f, -alpha));
            mHomePos[WFL] = B + T(Polar(3.0f, beta));
            mHomePos[WFR] = B + T(Polar(3.0f, -beta));
            if (!defending) {
                mHomePos[CDM] = B + T(Polar(1.5f, 180.0f));
            } else {
                // While defending, CDM moves from behind the ball to its front, and the two backs
                // leave the line for fixed places 1.8 m before the goal line, 2 m to each side of
                // the middle.
                mHomePos[CDM] = B + T(Vector2f(1.5f, 0.0f));
                mHomePos[CAM] = G + V * 0.5f;
                mHomePos[CBL] = T(Vector2f(-L / 2.0f + 1.8f, 2.0f));
                mHomePos[CBR] = T(Vector2f(-L / 2.0f + 1.8f, -2.0f));
                sortBacks = true;
            }
            break;
        // Fixed places near the own goal that do not depend on the ball. FF is not moved here and
        // keeps its default home.
        case FT_OWN_GOALKICK:
            mHomePos[CF] = T(Vector2f(-L / 2.0f + 5.5f, 0.0f));
            mHomePos[SFL] = T(Vector2f(-L / 2.0f + 3.5f, 3.0f));
            mHomePos[SFR] = T(Vector2f(-L / 2.0f + 3.5f, -3.0f));
            mHomePos[WFL] = T(Vector2f(-L / 2.0f + 5.5f, 2.5f));
            mHomePos[WFR] = T(Vector2f(-L / 2.0f + 5.5f, -2.5f));
            mHomePos[CDM] = T(Vector2f(-L / 2.0f + 1.3f, 3.9f));
            mHomePos[CAM] = T(Vector2f(-L / 2.0f + 1.3f, -3.9f));
            mHomePos[CBL] = T(Vector2f(-L / 2.0f + 2.3f, 1.0f));
            mHomePos[CBR] = T(Vector2f(-L / 2.0f + 2.3f, -1.0f));
            sortBacks = true;
            break;
        // The team moves up into the opposing half, while CAM, CBL and CBR keep their places
        // between the own goal and the ball.
        case FT_OPP_GOALKICK:
            mHomePos[CF] = T(Vector2f(L / 2.0f - 3.3f, 0.0f));
            mHomePos[WFL] = T(Vector2f(L / 2.0f - 3.3f, 3.9f));
            mHomePos[WFR] = T(Vector2f(L / 2.0f - 3.3f, -3.9f));
            mHomePos[SFL] = T(Vector2f(L / 2.0f - 5.5f, 2.5f));
            mHomePos[SFR] = T(Vector2f(L / 2.0f - 5.5f, -2.5f));
            mHomePos[CDM] = T(Vector2f(L / 2.0f - 4.0f, 1.5f));
            mHomePos[FF] = T(Vector2f(L / 2.0f - 4.0f, -1.5f));
            break;
        case FT_OWN_CORNER:
            mHomePos[CF] = B;
            mHomePos[SFL] = B + T(Polar(2.0f, 180.0f));
            mHomePos[SFR] = B + T(Polar(2.0f, -90.0f * s));
            mHomePos[WFL] = B + T(Polar(3.0f, 180.0f));
            mHomePos[WFR] = B + T(Polar(3.0f, -beta));
            mHomePos[CDM] = T(Vector2f(L / 2.0f - 1.8f, 3.9f * s));
            break;
        case FT_OPP_CORNER:
            mHomePos[CF] = B + T(Polar(2.8f, -30.0f * s));
            mHomePos[SFL] = B + T(Polar(2.8f, -90.0f * s));
            mHomePos[SFR] = B + T(Vector2f(2.8f, 0.0f));
            mHomePos[WFL] = B + T(Polar(3.0f, beta));
            mHomePos[WFR] = B + T(Polar(3.0f, -beta));
            mHomePos[CDM] = B + T(Polar(2.0f, -60.0f * s));
            mHomePos[CAM] = G + V * 0.5f;
            mHomePos[CBL] = G + T(Vector2f(2.0f, 0.0f));
            mHomePos[CBR] = G + T(Vector2f(2.0f, 2.0f * s));
            mHomePos[FF] = Vector2f(0.0f, 0.0f);
            sortBacks = true;
            break;
        case FT_OWN_KICKIN:
            mHomePos[CF] = B;
            mHomePos[SFL] = B + T(Polar(2.0f, -90.0f * s));
            mHomePos[SFR] = B + T(Polar(2.0f, 180.0f));
            mHomePos[CDM] = B + T(Polar(1.5f, 145.0f));
            mHomePos[WFL] = B + T(Polar(3.0f, -45.0f * s));
            mHomePos[WFR] = B + T(Vector2f(3.0f, 0.0f));
            break;
        case FT_KICKOFF: {
            // The formation is built around this point in the own half instead of the ball. With a
            // 30 m field and the ball at the centre, alpha is 105 degrees and SFL gets about
            // (-3.32, 1.93).
            const Vector2f K = T(Vector2f(-2.8f, 0.0f));
            mHomePos[CF] = K;
            mHomePos[SFL] = K + T(Polar(2.0f, alpha));
            mHomePos[SFR] = K + T(Polar(2.0f, -alpha));
            mHomePos[WFL] = K + T(Polar(3.0f, 90.0f));
            mHomePos[WFR] = K + T(Polar(3.0f, -90.0f));
            mHomePos[CDM] = K + T(Polar(1.5f, 180.0f));
            mHomePos[FF] = K + T(Polar(6.0f, -90.0f));
            break;
        }
        case FT_OPP_KICKIN: {
            // a ball exactly on the own goal centre gives no direction: CF then stands at the ball
            const Vector2f cf = B - Unit(V) * 2.8f;
            mHomePos[CF] = cf;
            mHomePos[SFL] = B + T(Polar(2.8f, -120.0f * s));
            mHomePos[SFR] = B + T(Polar(2.8f, -180.0f * s));
            mHomePos[WFL] = B + T(Polar(3.0f, -90.0f * s));
            mHomePos[WFR] = B + T(Polar(3.0f, -60.0f * s));
            mHomePos[CDM] = cf + T(Polar(2.5f, 180.0f));
            break;
        }
        // Homes that are set only inside the switch keep their values from the previous update.
        default:
            std::cerr << "Oppmodel::Unknown Formation!!!" << std::endl;
            sortBacks = true;
            break;
    }

    // left roles lie on the own team's left (greater y in the team frame)
    auto sortPair = [this, &T](int left, int right) {
        // The difference is turned into the team frame before its y is tested, so the rule holds
        // for both playing directions. A left home at y = -2 and a right one at y = 2 give -4 and
        // are swapped.
        if (T(mHomePos[left] - mHomePos[right]).y() < 0.0f) {
            std::swap(mHomePos[left], mHomePos[right]);
        }
    };
    sortPair(SFL, SFR);
    if (sortBacks) {
        sortPair(CBL, CBR);
    }
    sortPair(WFL, WFR);
}

// ---------------------------------------------------------------- centre forward and roles

bool OppModel::IsAheadOfBall(int unum) {
    WorldModel& wm = *mWM;
    const Vector2f B = PlanarXY(wm.GetBallPos(0));
    const Vector2f g = wm.ToTeamFrame(Vector2f(wm.mFieldLength / 2.0f, 0.0f));
    const Vector2f v = g - B;
    const Vector2f a = Rotate2D(v, 45.0f);
    const Vector2f c = Rotate2D(v, -45.0f);
    const Vector2f q = PlanarXY(wm.mPlayers[unum - 1].mPos) - B;
    return IsBetweenDirections(a, c, q);
}

// Returns the index with the greatest vote. Only a vote above zero can win, so without votes the
// fallback is returned, and of equal votes the lower index stays.
int OppModel::PickByVote(const float* votes, int count, int fallback) const {
    // the running best is compared as a real value, so 0.8 beats a later 0.6
    float best = 0.0f;
    int pick = fallback;
    for (int i = 0; i < count; ++i) {
        if (votes[i] > best) {
            best = votes[i];
            pick = i;
        }
    }
    return pick;
}

void OppModel::ChooseCF() {
    WorldModel& wm = *mWM;
    const Vector2f ball = PlanarXY(wm.GetLocalPos(OI_BALL));
    const int h = mCFUnum;
    const Vector2f p = PlanarXY(wm.mPlayers[h - 1].mLocalPos);
    // The present centre forward keeps the job while it is upright, within 1 m of the ball, facing
    // it to within 90 degrees and not ahead of it. This stops the role from changing hands between
    // players with similar costs.
    const bool keep = !wm.GetHeardIsFallen(h) && (p - ball).Length() <= 1.0f &&
                      std::fabs(wm.mHearInfo[h - 1].mBallBearing) <= 90.0f && !IsAheadOfBall(h);
    if (!keep) {
        float bestCost = 100000.0f;
        for (int u = 1; u <= kTeamSize; ++u) {
            const float fallen = wm.GetHeardIsFallen(u) ? 1.0f : 0.0f;
            // The cost is counted in metres: a fall, a teammate in the way, not seeing the ball
            // and standing ahead of it add 1 each, and the bearing adds its radians. A player 2 m
            // away with no additions costs 2.0 and beats one 1.2 m away that has fallen, at 2.2.
            const float near = fallen + (PlanarXY(wm.mPlayers[u - 1].mLocalPos) - ball).Length();
            double cost = near;
            cost += (FindTeammateInPath(u, ball) != 0) ? 1.0 : 0.0;
            cost += std::fabs(wm.mHearInfo[u - 1].mBallBearing) * kDegToRad;
            cost += wm.GetHeardSeesBall(u) ? 0.0 : 1.0;
            cost += IsAheadOfBall(u) ? 1.0 : 0.0;
            const float total = static_cast<float>(cost);
            if (total < bestCost) {
                bestCost = total;
                mCFUnum = u;
            }
        }
    }
    // Keeps the agent's own choice before the vote can replace it; AssignRoles needs it for the
    // roles it tells.
    mPrevCFUnum = mCFUnum;

    float votes[kTeamSize] = {};
    ForEachWeightedReport(wm, [&votes](float w, const std::map<int, int>& told) {
        for (int j = 1; j <= kTeamSize; ++j) {
            const auto it = told.find(j);
            if (it != told.end() && it->second == CF) {
                // A report adds its whole weight to each number it names as centre forward. With
                // 0.8 for number 3 and 0.6 plus 0.5 for number 5, number 5 wins with 1.1.
                votes[j - 1] += w;
            }
        }
    });
    // Votes are indexed from 0 and numbers from 1, hence the shifts. Without a vote the own choice
    // stands.
    mCFUnum = PickByVote(votes, kTeamSize, mCFUnum - 1) + 1;
}

// Needs the homes of the current formation, so it must run after ComputeFormation. Rows are
// numbers minus 1, columns are role values.
void OppModel::ComputeRoleDist() {
    for (int u = 1; u <= kTeamSize; ++u) {
        const Vector2f pos = PlanarXY(mWM->mPlayers[u - 1].mPos);
        for (int r = 0; r < ROLE_COUNT; ++r) {
            mRoleDist[u - 1][r] = (pos - mHomePos[r]).Length();
        }
    }
}

// players and roles must each hold n different entries. The solver works on positions in these two
// lists, and the result is translated back to numbers and roles at the end.
void OppModel::AssignByBottleneck(const int* players, const int* roles, int n) {
    double cost[kMaxAssignPlayers][kMaxAssignPlayers];
    for (int b = 0; b < n; ++b) {
        for (int i = 0; i < n; ++i) {
            cost[b][i] = mRoleDist[players[b] - 1][roles[i]];
        }
    }
    int roleOfPlayer[kMaxAssignPlayers];
    SolveBottleneckAssignment(cost, n, roleOfPlayer);
    for (int b = 0; b < n; ++b) {
        mUnumRoles[players[b]] = roles[roleOfPlayer[b]];
    }
}

void OppModel::AssignRoles() {
    ComputeRoleDist();
    // When number 1 is the centre forward, somebody else has to guard the goal: GK joins the list
    // and ten players share ten roles. The order within a list matters only between equally good
    // assignments.
    if (mCFUnum == 1) {
        static const int kPlayers[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        static const int kRoles[] = {SFL, SFR, CDM, CAM, CBL, CBR, FF, GK, WFR, WFL};
        AssignByBottleneck(kPlayers, kRoles, kMaxAssignPlayers);
        mUnumRoles[1] = CF;
    } else {
        // Number 1 stays in goal and the centre forward is fixed, which leaves nine players for
        // these nine roles.
        static const int kRoles[] = {SFL, SFR, CDM, CAM, CBL, CBR, FF, WFL, WFR};
        int players[kMaxAssignPlayers];
        int n = 0;
        for (int u = 2; u <= kTeamSize; ++u) {
            if (u != mCFUnum) {
                players[n++] = u;
            }
        }
        AssignByBottleneck(players, kRoles, n);
        mUnumRoles[mCFUnum] = CF;
        mUnumRoles[1] = GK;
    }

    mToldRoles = mUnumRoles;
    // If the vote replaced the own choice, the told roles undo that by an exchange. Say the own
    // choice was 3 and the vote took 5, with 3 now SFL: the agent tells 3 as CF and 5 as SFL. A
    // report thus carries the agent's own view instead of echoing the vote.
    if (mPrevCFUnum != mCFUnum) {
        const auto it = mToldRoles.find(mPrevCFUnum);
        const int r = (it == mToldRoles.end()) ? NOROLE : it->second;
        mToldRoles[mPrevCFUnum] = CF;
        mToldRoles[mCFUnum] = r;
    }

    const int64_t cycle = mWM->mCycle;
    const int unum = (mWM->mUnum == 0) ? 1 : mWM->mUnum;
    // Gives each number one even cycle in 22: number 1 has cycles 0, 22 and 44, number 3 has 4 and
    // 26. The own proposal goes to the world model before VoteRoles reads the reports.
    if (cycle % 2 == 0 && (cycle / 2) % kTeamSize + 1 == unum) {
        mWM->UpdateOwnHearInfo(mToldRoles);
    }

    VoteRoles();
}

// Replaces the assigned roles by those with the most weight behind them, each number on its own.
// mToldRoles is left untouched.
void OppModel::VoteRoles() {
    float votes[kTeamSize][ROLE_COUNT] = {};
    ForEachWeightedReport(*mWM, [&votes](float w, const std::map<int, int>& told) {
        for (int j = 1; j <= kTeamSize; ++j) {
            const auto it = told.find(j);
            int r = (it == told.end()) ? NOROLE : it->second;
            // A told value is used as an array index, so one outside 0 to 11 is counted as NOROLE.
            if (r < 0 || r >= ROLE_COUNT) {
                r = NOROLE;
            }
            votes[j - 1][r] += w;
        }
    });
    for (int j = 1; j <= kTeamSize; ++j) {
        const int pick = PickByVote(votes[j - 1], ROLE_COUNT, NOROLE);
        // When NOROLE has the most weight, or nobody reported, the role from the assignment stays.
        if (pick != NOROLE) {
            mUnumRoles[j] = pick;
        }
    }
}

// ---------------------------------------------------------------- geometric queries

namespace {
// The pair of object ids for the own side: the first pair while playing left or before the
// side is known, the second while playing right.
void IdsBySide(TTeamIndex side, int left1, int left2, int right1, int right2, int& id1, int& id2) {
    const bool right = side == TI_RIGHT;
    id1 = right ? right1 : left1;
    id2 = right ? right2 : left2;
}
}  // namespace

void OppModel::GetOppGoalIds(int& id1, int& id2) const {
    // The numbers 1 and 2 change places with the side, so id1 and id2 come in a fixed order that
    // callers may depend on.
    IdsBySide(mWM->mTeamIndex, OI_GOAL_1_R, OI_GOAL_2_R, OI_GOAL_2_L, OI_GOAL_1_L, id1, id2);
}

void OppModel::GetOwnGoalIds(int& id1, int& id2) const {
    // IsBallMovingToGoal passes the two posts on in this order when it tests directions.
    IdsBySide(mWM->mTeamIndex, OI_GOAL_2_L, OI_GOAL_1_L, OI_GOAL_1_R, OI_GOAL_2_R, id1, id2);
}

void OppModel::GetOppCornerIds(int& id1, int& id2) const {
    IdsBySide(mWM->mTeamIndex, OI_FLAG_1_R, OI_FLAG_2_R, OI_FLAG_2_L, OI_FLAG_1_L, id1, id2);
}

// Local positions are measured from the agent, so their planar length is the distance to it.
bool OppModel::IsOpponentClose() {
    for (int k = 1; k <= kTeamSize; ++k) {
        if (PlanarXY(mWM->mPlayers[kTeamSize + k - 1].mLocalPos).Length() < 1.0f) {
            return true;
        }
    }
    return false;
}

// Returns the lowest number of a teammate within 0.3 m of the way from unum to the target, or of
// the target itself, and 0 if the way is free. The target must be given in the agent's frame.
int OppModel::FindTeammateInPath(int unum, const Vector2f& target) {
    const Vector2f pu = PlanarXY(mWM->mPlayers[unum - 1].mLocalPos);
    for (int j = 1; j <= kTeamSize; ++j) {
        if (j == unum) {
            continue;
        }
        const Vector2f pj = PlanarXY(mWM->mPlayers[j - 1].mLocalPos);
        if (IsNearSegment(pj, pu, target, 0.3f) || (pj - target).Length() < 0.3f) {
            return j;
        }
    }
    return 0;
}

// The agent is the origin. Both candidates lie 1 m from the obstacle, slightly on the agent's side
// of it, and the one nearer to the target is taken. For an obstacle at (2, 0) they are about
// (1.13, 0.5) and (1.13, -0.5); a target at (4, -1) selects the second.
Vector2f OppModel::GetDetourPoint(const Vector2f& obstacle, const Vector2f& target) const {
    const Vector2f cPlus = obstacle + Unit(Rotate2D(obstacle, 150.0f));
    const Vector2f cMinus = obstacle + Unit(Rotate2D(obstacle, -150.0f));
    return ((cPlus - target).Length() < (cMinus - target).Length()) ? cPlus : cMinus;
}

Vector2f OppModel::GetPathAroundBall(const Vector2f& target) {
    const Vector2f ball = PlanarXY(mWM->GetLocalPos(OI_BALL));
    const Vector2f cf = PlanarXY(mWM->mPlayers[mCFUnum - 1].mLocalPos);
    const Vector2f origin;
    // The direct way is given up when the ball or the centre forward is within 1 m of it. In both
    // cases the detour leads around the ball.
    if (IsNearSegment(ball, origin, target, 1.0f) || IsNearSegment(cf, origin, target, 1.0f)) {
        return GetDetourPoint(ball, target);
    }
    return target;
}

void OppModel::GetOwnGoalPostsLocal(Vector2f& p1, Vector2f& p2) const {
    int i1 = 0;
    int i2 = 0;
    GetOwnGoalIds(i1, i2);
    p1 = PlanarXY(mWM->GetLocalPos(static_cast<TObjectId>(i1)));
    p2 = PlanarXY(mWM->GetLocalPos(static_cast<TObjectId>(i2)));
}

Vector2f OppModel::GetGoalieGuardPos() {
    const Vector2f ball = PlanarXY(mWM->GetLocalPos(OI_BALL));
    Vector2f p1;
    Vector2f p2;
    GetOwnGoalPostsLocal(p1, p2);
    // Both points are placed at the same distance from the ball, 0.8 m short of the nearer post,
    // so their midpoint lies on the bisector of the shooting angle. With the ball at (0, 0) and
    // posts at (-4, 3) and (-4, -3), k is 4.2, the points are (-3.36, 2.52) and (-3.36, -2.52),
    // and the result is (-3.36, 0).
    const float k = static_cast<float>(std::min((ball - p1).Length(), (ball - p2).Length()) - 0.8);
    // a ball exactly at a post gives no direction to it: that half of the bisector stays at the
    // ball
    const Vector2f a = ball + Unit(p1 - ball) * k;
    const Vector2f c = ball + Unit(p2 - ball) * k;
    return (a + c) * 0.5f;
}

// Counts as well as answers: each positive call in a row raises mBallToGoalCount, a negative one
// resets it, and Behavior compares it with 3 to start a block. An additional call in the same
// cycle would therefore bring the block forward.
bool OppModel::IsBallMovingToGoal(bool& side) {
    const Vector2f ball = PlanarXY(mWM->GetLocalPos(OI_BALL));
    Vector2f p1;
    Vector2f p2;
    GetOwnGoalPostsLocal(p1, p2);
    // coincident posts give no goal line: the mouth is then not widened
    const Vector2f e1 = p1 + Unit(p1 - p2);
    const Vector2f e2 = p2 + Unit(p2 - p1);
    const Vector2f v = mWM->RotateToLocal(PlanarXY(mWM->mBallVel));

    // Set on every call, whatever the result: it tells on which side of the line from the ball to
    // the agent the ball is moving.
    side = Cross2D(Vector2f(), -ball, v) <= 0.0f;

    const bool towardMouth = IsBetweenDirections(e1 - ball, e2 - ball, v);
    // Seen from the widened post e2, the ball's way over the next three seconds must span the
    // direction to the other post. A ball rolling towards the mouth but too slow to reach the goal
    // line in that time is thus ignored.
    Vector2f a = ball - e2;
    Vector2f c = ball + v * 3.0f - e2;
    OrderDirections(a, c);
    const bool crossesLine = IsBetweenDirections(a, c, e1 - e2);
    if (towardMouth && crossesLine) {
        ++mBallToGoalCount;
        return true;
    }
    mBallToGoalCount = 0;
    return false;
}

// Measures nearness to the own goal: 1 on the goal line or at a post, 0 at distance r and negative
// further out. The value is divided by r, which must not be zero.
float OppModel::GetOwnGoalProximity(const Vector2f& p, float r) {
    int i1 = 0;
    int i2 = 0;
    GetOwnGoalIds(i1, i2);
    const Vector2f p1 = PlanarXY(mWM->mSeenObjects[static_cast<TObjectId>(i1)].mGlobalPos);
    const Vector2f p2 = PlanarXY(mWM->mSeenObjects[static_cast<TObjectId>(i2)].mGlobalPos);
    const float d1 = (p - p1).Length();
    const float d2 = (p - p2).Length();
    const Vector2f q = mWM->ToTeamFrame(p);
    const float L = mWM->mFieldLength;
    if (std::min(p1.y(), p2.y()) < q.y() && q.y() < std::max(p1.y(), p2.y())) {
        // Level with the mouth only the distance to the goal line counts. With a 30 m field, r = 2
        // and x = -14 the result is (-15 + 2 + 14) / 2 = 0.5.
        return (-L / 2.0f + r - q.x()) / r;
    }
    // Beside the mouth the distance is taken to the post on the same side of the field's long axis
    // as p.
    if (p1.y() * p.y() > 0.0f) {
        return (r - d1) / r;
    }
    if (p2.y() * p.y() > 0.0f) {
        return (r - d2) / r;
    }
    return -1.0f;
}

// ---------------------------------------------------------------- class object

namespace {
// Component 0..2 of a position, or -1000 for a bad call (nothing is computed then).
bool ReadComponent(const zeitgeist::ParameterList& in, int& index) {
    // The size is tested before the value is read, and the range test keeps the index within the
    // three components.
    return in.GetSize() == 1 && in.GetValue(in.begin(), index) && index >= 0 && index <= 2;
}
}  // namespace

// Each script call computes the position anew and returns one component of it, so reading a whole
// position takes three calls.
FUNCTION(OppModel, getOppForwardPos) {
    int i = 0;
    if (!ReadComponent(in, i)) {
        return kNotFound;
    }
    return obj->GetOppForwardPos()[i];
}

FUNCTION(OppModel, getOppGoaliePos) {
    int i = 0;
    if (!ReadComponent(in, i)) {
        return kNotFound;
    }
    return obj->GetOppGoaliePos()[i];
}

FUNCTION(OppModel, getOppNearBall) {
    int i = 0;
    if (!ReadComponent(in, i)) {
        return kNotFound;
    }
    return obj->GetOppNearBallPos()[i];
}

// Only these queries are offered to scripts; roles and homes are reached from C++ alone.
void CLASS(OppModel)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(OppModel, getOppForwardPos);
    DEFINE_FUNCTION(OppModel, getOppGoaliePos);
    DEFINE_FUNCTION(OppModel, getOppNearBall);
}
