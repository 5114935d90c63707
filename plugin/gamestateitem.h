#ifndef KORVANTI_PLUGIN_GAMESTATEITEM_H
#define KORVANTI_PLUGIN_GAMESTATEITEM_H

#include "oxygen/monitoritem.h"

class GameStateAspect;

/**
 * Tells league monitors the field and rule parameters and the play-mode names when they connect,
 * then the game time every update and the team names, half, scores and play mode when they
 * change.
 */
class GameStateItem : public oxygen::MonitorItem {
public:
    GameStateItem() = default;

    void OnLink() override;
    void OnUnlink() override;
    /** Parameters and play-mode names; makes the next update send the whole state again. */
    void GetInitialPredicates(oxygen::PredicateList& predicates) override;
    /** The game time, and what changed since it was last sent. */
    void GetPredicates(oxygen::PredicateList& predicates) override;
    /** Forgets what was sent. */
    void ResetSentState();

private:
    boost::shared_ptr<GameStateAspect> mGameState;
    bool mLeftTeamSent = false;
    bool mRightTeamSent = false;
    int mLastHalf = 0;
    int mLastLeftScore = -1;
    int mLastRightScore = -1;
    // PM_UNKNOWN, no real play mode: the first update sends one.
    int mLastPlayMode = 17;
};

DECLARE_CLASS(GameStateItem)

#endif
