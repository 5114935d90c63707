#ifndef KORVANTI_AGENT_OPPMODEL_H
#define KORVANTI_AGENT_OPPMODEL_H

#include <salt/vector.h>
#include <zeitgeist/class.h>
#include <zeitgeist/leaf.h>

#include <boost/shared_ptr.hpp>
#include <map>

#include "agent/decisiontypes.h"

class WorldModel;

// Largest player list the bottleneck assignment takes (the team without its centre forward).
constexpr int kMaxAssignPlayers = 10;

// Exact bottleneck assignment: places n players on n roles so that the largest cost
// cost[b][i] (player b on role i) is as small as possible, breadth-first over role
// subsets; among equal optima the first predecessor found stays. roleOfPlayer[b]
// receives the role index of player b. n must be 0..kMaxAssignPlayers.
void SolveBottleneckAssignment(const double cost[][kMaxAssignPlayers], int n, int roleOfPlayer[]);

// The agent's model of its own team (roles, home positions) and of the opponents.
class OppModel : public zeitgeist::Leaf {
public:
    OppModel();
    ~OppModel() override;

    void OnLink() override;
    void OnUnlink() override;

    // Recomputes the formation, the centre forward and the roles; every second cycle.
    void Update(int formationType);

    // Own role (TRole); uniform number 0 counts as 1.
    int GetMyRole();
    // Home position of the own role, field frame, metres.
    salt::Vector2f GetMyHomePos();

    // Agent frame, metres; (-1000, -1000, -1000) when no opponent is within 1000 m.
    salt::Vector3f GetOppNearBallPos();
    salt::Vector3f GetOppGoaliePos();
    // Field frame, metres.
    salt::Vector3f GetOppForwardPos();

    // Geometric queries for the tactics.
    void GetOppGoalIds(int& id1, int& id2) const;
    void GetOwnGoalIds(int& id1, int& id2) const;
    void GetOppCornerIds(int& id1, int& id2) const;
    bool IsOpponentClose();
    int FindTeammateInPath(int unum, const salt::Vector2f& target);
    salt::Vector2f GetDetourPoint(const salt::Vector2f& obstacle,
                                  const salt::Vector2f& target) const;
    salt::Vector2f GetPathAroundBall(const salt::Vector2f& target);
    salt::Vector2f GetGoalieGuardPos();
    bool IsBallMovingToGoal(bool& side);
    float GetOwnGoalProximity(const salt::Vector2f& point, float radius);

    // Formation and role assignment steps of Update (public for their tests).
    void InitRoles();
    void ComputeFormation(int formationType);
    bool IsAheadOfBall(int unum);
    void ChooseCF();
    void ComputeRoleDist();
    void AssignRoles();
    // Places players[0..n-1] on roles[0..n-1] (TRole) by the bottleneck search.
    void AssignByBottleneck(const int* players, const int* roles, int n);
    void VoteRoles();

    // the agent's world model; bound by OnLink, released by OnUnlink
    boost::shared_ptr<WorldModel> mWM;
    // uniform number (1..11) -> TRole each teammate plays; written by Update
    std::map<int, int> mUnumRoles;
    // uniform number -> TRole as told to the teammates; written by AssignRoles
    std::map<int, int> mToldRoles;
    // TRole -> home position, field frame, metres; written by ComputeFormation
    std::map<int, salt::Vector2f> mHomePos;
    // metres from teammate u (row u - 1) to the home of role r (column r); written by
    // ComputeRoleDist
    float mRoleDist[kTeamSize][ROLE_COUNT] = {};
    // uniform number playing CF, and the choice before the teammates' vote; written by ChooseCF
    int mCFUnum = 2;
    int mPrevCFUnum = 2;
    // depth hysteresis counters, 0..50; written by ComputeFormation
    int mBallUpCount = 0;
    int mBallDeepCount = 0;
    // consecutive positive ball-to-goal answers; written by IsBallMovingToGoal
    int mBallToGoalCount = 0;

private:
    int PickByVote(const float* votes, int count, int fallback) const;
    // The own goal posts in the agent frame (x, y).
    void GetOwnGoalPostsLocal(salt::Vector2f& p1, salt::Vector2f& p2) const;
};

DECLARE_CLASS(OppModel);

#endif
