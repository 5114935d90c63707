#ifndef KORVANTI_PLUGIN_GAMESTATEASPECT_H
#define KORVANTI_PLUGIN_GAMESTATEASPECT_H

#include <set>
#include <string>

#include "agent/worldmodelids.h"
#include "plugin/soccercontrolaspect.h"
#include "salt/vector.h"

class AgentState;

/**
 * The game state of the local simulation: play mode and the time in it, game time, half, the
 * two teams' names, sides, uniform numbers and scores, the next start position per side and the
 * kick-off. The referee drives it; the ball state, the monitor item and the agent states read it.
 */
class GameStateAspect : public SoccerControlAspect {
public:
    GameStateAspect() = default;

    /** Reads the field and agent sizes and sets the start positions. */
    void OnLink() override;
    /** Advances the game time, or the timer of BeforeKickOff or GameOver. */
    void Update(float deltaTime) override;

    TPlayMode GetPlayMode() const { return mPlayMode; }
    /** Changes the mode (logged) and restarts the time in it; the current mode changes nothing.
     */
    void SetPlayMode(TPlayMode mode);
    float GetTime() const { return static_cast<float>(mTime); }
    float GetLastModeChange() const { return static_cast<float>(mLastModeChange); }
    /** Seconds in the current play mode. */
    float GetModeTime() const;

    /** Stores 1 or 2; other values are ignored. */
    void SetGameHalf(int half);
    int GetGameHalf() const { return mGameHalf; }

    void ScoreTeam(TTeamIndex team);
    int GetScore(TTeamIndex team) const;

    void SetTeamName(TTeamIndex team, const std::string& name);
    std::string GetTeamName(TTeamIndex team) const;
    /** The side of that team, giving it the first free side; TI_NONE when both are taken. */
    TTeamIndex InsertTeamName(const std::string& name);

    /** Gives the agent a side and a uniform number (0: the lowest free one). */
    bool RequestUniform(const boost::shared_ptr<AgentState>& agent, const std::string& teamName,
                        unsigned int number);
    /** Takes a uniform number back. */
    bool ReturnUniform(TTeamIndex team, unsigned int number);

    /** The next start position of the side; each request walks down the field's width. */
    salt::Vector3f RequestInitPosition(TTeamIndex team);
    /** Start orientation in degrees. */
    float RequestInitOrientation(TTeamIndex team) const;

    /** Kick-off for the side; TI_NONE draws the side. */
    void KickOff(TTeamIndex team);

    // Set by the referee nine seconds into GameOver.
    bool mFinished = false;

private:
    int FindFreeUniform(TTeamIndex team) const;
    bool InsertUniform(TTeamIndex team, int number);
    bool EraseUniform(TTeamIndex team, int number);
    /** Reads "FieldWidth" (64 when missing). */
    float ReadFieldWidth();

    TPlayMode mPlayMode = PM_BEFORE_KICK_OFF;
    // The times are sums of the steps as written (0.02, not the float 0.0199999996) in double,
    // as the simulation server keeps its own: float sums of 0.02 s steps drift by a tenth of a
    // second in 500 s, end halves cycles late and leave the monitor's 0.02 s grid.
    // Game time of the last play-mode change, s.
    double mLastModeChange = 0.0;
    // Game time, s; runs outside BeforeKickOff and GameOver.
    double mTime = 0.0;
    // Time in BeforeKickOff, in GameOver, s (each since entered).
    double mBeforeKickOffTime = 0.0;
    double mGameOverTime = 0.0;
    int mGameHalf = 1;
    // Side of the kick-off that started the first half; written by KickOff, TI_NONE before it.
    TTeamIndex mFirstHalfKickOff = TI_NONE;
    std::string mLeftTeamName;
    std::string mRightTeamName;
    std::set<int> mLeftUniforms;
    std::set<int> mRightUniforms;
    int mLeftScore = 0;
    int mRightScore = 0;
    // Next start positions, field frame, m; set on link.
    salt::Vector3f mNextLeftStart;
    salt::Vector3f mNextRightStart;
    // Agent radius for the start positions, m ("AgentRadius").
    float mAgentRadius = 3.5f;
};

DECLARE_CLASS(GameStateAspect)

#endif
