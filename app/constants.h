#ifndef KORVANTI_APP_CONSTANTS_H
#define KORVANTI_APP_CONSTANTS_H

#include <string>

// Node paths and action names shared by the agent units. The action names are also the node
// names of the skills in the agent directory, so the two must stay equal.
inline const std::string SERVER_PATH = "/sys/server/";
inline const std::string SCENE_PATH = "/usr/scene/";
inline const std::string TEAM_PREFIX = "korvan";
inline const std::string ACT_TURN = "turn";
inline const std::string ACT_KICK = "kick";
inline const std::string ACT_SHOOT = "shoot";
inline const std::string ACT_WALKTO = "walkto";
inline const std::string ACT_SIDEWALK = "sidewalk";
inline const std::string ACT_BLOCK = "block";
inline const std::string ACT_GETUP = "getup";
inline const std::string ACT_KEEPPOS = "keeppos";
inline const std::string ACT_ACTION = "action";

#endif
