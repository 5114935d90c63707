// Name tables of the world model's numberings, built when the node is linked.
#include <string>

#include "agent/worldmodel.h"

void WorldModel::SetupObjectIdMap() {
    static const char* const kLandmarks[] = {"F1L", "F1R", "F2L", "F2R", "G1L",
                                             "G1R", "G2L", "G2R", "B"};
    static const char* const kParts[PP_COUNT] = {"HEAD", "LLA", "RLA", "LF", "RF"};
    mObjectIds.clear();
    for (int id = 0; id <= OI_BALL; ++id) mObjectIds[kLandmarks[id]] = id;
    for (int k = 1; k <= 11; ++k) {
        for (int p = 0; p < PP_COUNT; ++p) {
            mObjectIds["TEAMMATE" + std::to_string(k) + kParts[p]] =
                OI_TEAMMATE_BASE + PP_COUNT * (k - 1) + p;
        }
    }
    for (int k = 1; k <= 11; ++k) {
        for (int p = 0; p < PP_COUNT; ++p) {
            mObjectIds["OPPONENT" + std::to_string(k) + kParts[p]] =
                OI_OPPONENT_BASE + PP_COUNT * (k - 1) + p;
        }
    }
}

void WorldModel::SetupJointIdMap() {
    static const char* const kNames[JID_COUNT] = {
        "hj2",  "hj1",  "laj1", "raj1", "laj2", "raj2", "laj3", "raj3", "laj4", "raj4", "llj1",
        "rlj1", "llj2", "rlj2", "llj3", "rlj3", "llj4", "rlj4", "llj5", "rlj5", "llj6", "rlj6"};
    mJointIds.clear();
    for (int id = 1; id <= JID_COUNT; ++id) mJointIds[kNames[id - 1]] = id;
}

void WorldModel::SetupPlayModeMap() {
    static const char* const kNames[] = {"BeforeKickOff",    "KickOff_Left",      "KickOff_Right",
                                         "PlayOn",           "KickIn_Left",       "KickIn_Right",
                                         "corner_kick_left", "corner_kick_right", "goal_kick_left",
                                         "goal_kick_right",  "offside_left",      "offside_right",
                                         "GameOver",         "Goal_Left",         "Goal_Right",
                                         "free_kick_left",   "free_kick_right",   "unknown"};
    mPlayModes.clear();
    for (int id = PM_BEFORE_KICK_OFF; id <= PM_UNKNOWN; ++id) mPlayModes[kNames[id]] = id;
}

void WorldModel::SetupJointAnchorMap() {
    mJointAnchors.clear();
}
