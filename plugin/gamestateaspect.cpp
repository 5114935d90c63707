/*
 * Keeps the clock, play mode, sides, scores and start positions of a game. OnLink reads the sizes
 * behind the start positions, so it has to run before RequestInitPosition. Update adds each step
 * to one of three timers chosen by the play mode, and SetPlayMode restarts the time that
 * GetModeTime reports. RequestUniform joins the team functions: it finds or assigns the side by
 * name, reserves a number there and then writes both to the agent. KickOff settles the starting
 * side and ends in SetPlayMode.
 */
#include "plugin/gamestateaspect.h"

#include "plugin/agentstate.h"
#include "plugin/soccerbase.h"
#include "salt/decimal.h"
#include "salt/random.h"
#include "zeitgeist/logserver.h"

namespace {
// Agent radius when the scripts name none and before link, m.
const float kDefaultAgentRadius = 3.5f;
// The most numbers one side holds.
const size_t kMaxUniforms = 11;
}  // namespace

void GameStateAspect::OnLink() {
    // The game state needs no scene path, so it skips the base's look-up of it.
    oxygen::ControlAspect::OnLink();
    const float width = ReadFieldWidth();
    float length = kDefaultFieldLength;
    SoccerBase::GetSoccerVar(*this, "FieldLength", length);
    mAgentRadius = kDefaultAgentRadius;
    SoccerBase::GetSoccerVar(*this, "AgentRadius", mAgentRadius);
    const float r = mAgentRadius;
    // Starts lie two radii inside the field's edges and one radius above the ground. A 100 by 64
    // field with r = 3.5 gives (-43, 25, 3.5) on the left and (43, 25, 3.5) on the right.
    mNextLeftStart = salt::Vector3f(-length / 2 + 2 * r, width / 2 - 2 * r, r);
    mNextRightStart = salt::Vector3f(length / 2 - 2 * r, width / 2 - 2 * r, r);
}

float GameStateAspect::ReadFieldWidth() {
    float width = kDefaultFieldWidth;
    SoccerBase::GetSoccerVar(*this, "FieldWidth", width);
    return width;
}

void GameStateAspect::Update(float deltaTime) {
    const double step = salt::AsDecimal(deltaTime);
    switch (mPlayMode) {
        case PM_BEFORE_KICK_OFF:
            mBeforeKickOffTime += step;
            break;
        case PM_GAME_OVER:
            mGameOverTime += step;
            break;
        default:
            mTime += step;
            break;
    }
}

void GameStateAspect::SetPlayMode(TPlayMode mode) {
    // Without this return, setting the current mode again would restart its time.
    if (mode == mPlayMode) return;
    GetLog()->Normal() << "(GameStateAspect) playmode changed to " << SoccerBase::PlayModeName(mode)
                       << " at t=" << GetTime() << "\n";
    mPlayMode = mode;
    mBeforeKickOffTime = 0.0;
    mGameOverTime = 0.0;
    mLastModeChange = mTime;
}

float GameStateAspect::GetModeTime() const {
    switch (mPlayMode) {
        case PM_BEFORE_KICK_OFF:
            return static_cast<float>(mBeforeKickOffTime);
        case PM_GAME_OVER:
            return static_cast<float>(mGameOverTime);
        default:
            // Game time runs in these modes, so a difference is enough: a change at 12.5 s and a
            // clock at 14 s give 1.5 s. It stands still in the two modes above, which is why they
            // have timers of their own.
            return static_cast<float>(mTime - mLastModeChange);
    }
}

void GameStateAspect::SetGameHalf(int half) {
    if (half == 1 || half == 2) mGameHalf = half;
}

void GameStateAspect::ScoreTeam(TTeamIndex team) {
    if (team == TI_LEFT) ++mLeftScore;
    if (team == TI_RIGHT) ++mRightScore;
}

int GameStateAspect::GetScore(TTeamIndex team) const {
    if (team == TI_LEFT) return mLeftScore;
    if (team == TI_RIGHT) return mRightScore;
    return 0;
}

void GameStateAspect::SetTeamName(TTeamIndex team, const std::string& name) {
    if (team == TI_LEFT) mLeftTeamName = name;
    if (team == TI_RIGHT) mRightTeamName = name;
}

std::string GameStateAspect::GetTeamName(TTeamIndex team) const {
    if (team == TI_LEFT) return mLeftTeamName;
    if (team == TI_RIGHT) return mRightTeamName;
    return std::string();
}

TTeamIndex GameStateAspect::InsertTeamName(const std::string& name) {
    const TTeamIndex sides[] = {TI_LEFT, TI_RIGHT};
    for (TTeamIndex side : sides) {
        std::string& sideName = side == TI_LEFT ? mLeftTeamName : mRightTeamName;
        // An empty name marks a free side. Left is tried first, so "A" gets left, "B" gets right,
        // a second "A" finds left again and "C" ends with TI_NONE.
        if (sideName.empty()) {
            sideName = name;
            return side;
        }
        if (sideName == name) return side;
    }
    return TI_NONE;
}

int GameStateAspect::FindFreeUniform(TTeamIndex team) const {
    const std::set<int>& taken = team == TI_LEFT ? mLeftUniforms : mRightUniforms;
    for (int number = 1; number <= static_cast<int>(kMaxUniforms); ++number) {
        // With 1, 2 and 4 taken the result is 3. Zero comes back only when all eleven numbers are
        // taken.
        if (taken.count(number) == 0) return number;
    }
    return 0;
}

bool GameStateAspect::InsertUniform(TTeamIndex team, int number) {
    std::set<int>& taken = team == TI_LEFT ? mLeftUniforms : mRightUniforms;
    if (taken.size() >= kMaxUniforms || taken.count(number) != 0) return false;
    taken.insert(number);
    return true;
}

bool GameStateAspect::EraseUniform(TTeamIndex team, int number) {
    // Anything but the two sides is refused here, since the choice below would treat it as the
    // right side.
    if (team != TI_LEFT && team != TI_RIGHT) return false;
    std::set<int>& taken = team == TI_LEFT ? mLeftUniforms : mRightUniforms;
    return taken.erase(number) != 0;
}

bool GameStateAspect::RequestUniform(const boost::shared_ptr<AgentState>& agent,
                                     const std::string& teamName, unsigned int number) {
    if (!agent) return false;
    const TTeamIndex side = InsertTeamName(teamName);
    if (side == TI_NONE) {
        GetLog()->Error() << "ERROR: (GameStateAspect::RequestUniform) invalid teamname "
                          << teamName << "\n";
        return false;
    }
    int uniform = static_cast<int>(number);
    if (number == 0) uniform = FindFreeUniform(side);
    // If no number was free, uniform is 0 here, but the side's set is then full and the insertion
    // fails. The agent is written only after success, so a refused request leaves it unchanged.
    if (!InsertUniform(side, uniform)) {
        GetLog()->Error() << "ERROR: (GameStateAspect::RequestUniform) cannot insert uniform "
                          << "number " << uniform << " to team " << teamName << "\n";
        return false;
    }
    agent->SetUniformNumber(uniform);
    agent->SetTeamIndex(side);
    agent->SetPerceptName(teamName, PT_DEFAULT, PT_TEAM);
    agent->SetPerceptName("player", PT_LONG_NAME);
    GetLog()->Normal() << "(GameStateAspect) handed out uniform number " << uniform << " for team "
                       << teamName << "\n";
    return true;
}

bool GameStateAspect::ReturnUniform(TTeamIndex team, unsigned int number) {
    if (EraseUniform(team, static_cast<int>(number))) return true;
    GetLog()->Error() << "ERROR: (GameStateAspect::ReturnUniform) cannot erase uniform number "
                      << number << " from team " << static_cast<int>(team) << "\n";
    return false;
}

salt::Vector3f GameStateAspect::RequestInitPosition(TTeamIndex team) {
    if (team == TI_NONE) {
        GetLog()->Debug() << "(GameStateAspect) RequestInitPosition called with "
                          << "ti=TI_NONE\n";
        // A request without a side gets this fixed point and moves neither side's next position.
        return salt::Vector3f(0, 0, 10.0f);
    }
    salt::Vector3f& next = team == TI_LEFT ? mNextLeftStart : mNextRightStart;
    // The copy is needed because next is a reference that is moved on below for the following
    // request.
    const salt::Vector3f result = next;
    const float r = mAgentRadius;
    next.y() -= 3 * r;
    const float width = ReadFieldWidth();
    // Past the field's edge the walk starts a new column. With width 64 and r = 3.5, y runs 25,
    // 14.5, 4, -6.5, -17, -27.5; the next value, -38, is below -32, so y returns to 25 and x grows
    // by 7.
    if (-width / 2 > next.y()) {
        next.y() = width / 2 - 2 * r;
        next.x() += 2 * r;
    }
    return result;
}

float GameStateAspect::RequestInitOrientation(TTeamIndex team) const {
    if (team == TI_LEFT) return -90.0f;
    if (team == TI_RIGHT) return 90.0f;
    return 0.0f;
}

void GameStateAspect::KickOff(TTeamIndex team) {
    if (team == TI_NONE) {
        if (mGameHalf == 2 && mFirstHalfKickOff != TI_NONE) {
            // The second half starts with the side that did not start the first.
            team = SoccerBase::OpponentTeam(mFirstHalfKickOff);
        } else {
            // This draw also serves a second half for which no first kick-off was remembered. A
            // value of exactly 0.5 picks left.
            const double u = salt::RandomEngine::ToUnit(salt::RandomEngine::instance()());
            team = u <= 0.5 ? TI_LEFT : TI_RIGHT;
        }
    }
    // Only the first kick-off of the first half is kept; later ones in that half, such as after a
    // goal, must not change who starts the second.
    if (mGameHalf == 1 && mFirstHalfKickOff == TI_NONE) mFirstHalfKickOff = team;
    SetPlayMode(team == TI_LEFT ? PM_KICK_OFF_LEFT : PM_KICK_OFF_RIGHT);
}

FUNCTION(GameStateAspect, kickOff) {
    // TI_NONE leaves the choice of side to KickOff, so scripts get the same half-time rule and
    // random draw.
    obj->KickOff(TI_NONE);
    return true;
}

void CLASS(GameStateAspect)::DefineClass() {
    AddBaseClass("SoccerControlAspect");
    DEFINE_FUNCTION(GameStateAspect, kickOff);
}
