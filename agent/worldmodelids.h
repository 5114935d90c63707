#ifndef KORVANTI_AGENT_WORLDMODELIDS_H
#define KORVANTI_AGENT_WORLDMODELIDS_H

// Numberings shared by the world model, the skills, the decision code and the
// training server. The name tables that map the server's words onto them are
// built by WorldModel when it is linked.

// Seen objects: eight landmarks, the ball, then five body parts per player.
enum TObjectId {
    OI_FLAG_1_L = 0,  // "F1L"
    OI_FLAG_1_R = 1,  // "F1R"
    OI_FLAG_2_L = 2,  // "F2L"
    OI_FLAG_2_R = 3,  // "F2R"
    OI_GOAL_1_L = 4,  // "G1L"
    OI_GOAL_1_R = 5,  // "G1R"
    OI_GOAL_2_L = 6,  // "G2L"
    OI_GOAL_2_R = 7,  // "G2R"
    OI_BALL = 8,      // "B"
    // "TEAMMATE" k part: OI_TEAMMATE_BASE + 5 (k - 1) + part, k = 1..11
    OI_TEAMMATE_BASE = 9,
    // "OPPONENT" k part: OI_OPPONENT_BASE + 5 (k - 1) + part, k = place in the See message
    OI_OPPONENT_BASE = 64,
    OI_COUNT = 119
};

// Offsets of a player's body parts from its base (head) id.
enum TPlayerPart {
    PP_HEAD = 0,  // "HEAD"
    PP_LLA = 1,   // "LLA", left lower arm
    PP_RLA = 2,   // "RLA", right lower arm
    PP_LF = 3,    // "LF", left foot
    PP_RF = 4,    // "RF", right foot
    PP_COUNT = 5
};

// Hinge joints by perceptor name; the head joints come crossed.
enum TJointId {
    JID_HEAD_2 = 1,  // "hj2", head pitch
    JID_HEAD_1 = 2,  // "hj1", head yaw
    JID_LARM_1 = 3,  // "laj1"
    JID_RARM_1 = 4,  // "raj1"
    JID_LARM_2 = 5,
    JID_RARM_2 = 6,
    JID_LARM_3 = 7,
    JID_RARM_3 = 8,
    JID_LARM_4 = 9,
    JID_RARM_4 = 10,
    JID_LLEG_1 = 11,  // "llj1"
    JID_RLEG_1 = 12,  // "rlj1"
    JID_LLEG_2 = 13,
    JID_RLEG_2 = 14,
    JID_LLEG_3 = 15,
    JID_RLEG_3 = 16,
    JID_LLEG_4 = 17,
    JID_RLEG_4 = 18,
    JID_LLEG_5 = 19,
    JID_RLEG_5 = 20,
    JID_LLEG_6 = 21,
    JID_RLEG_6 = 22,  // "rlj6"
    JID_COUNT = 22
};

// Robot parts; from part 4 on, part n is moved by joint n - 1.
enum TRobotPartId {
    RP_HEAD = 1,
    RP_NECK = 2,
    RP_BODY = 3,
    RP_LSHOULDER = 4,
    RP_RSHOULDER = 5,
    RP_LUPPERARM = 6,
    RP_RUPPERARM = 7,
    RP_LELBOW = 8,
    RP_RELBOW = 9,
    RP_LLOWERARM = 10,
    RP_RLOWERARM = 11,
    RP_LHIP1 = 12,
    RP_RHIP1 = 13,
    RP_LHIP2 = 14,
    RP_RHIP2 = 15,
    RP_LTHIGH = 16,
    RP_RTHIGH = 17,
    RP_LSHANK = 18,
    RP_RSHANK = 19,
    RP_LANKLE = 20,
    RP_RANKLE = 21,
    RP_LFOOT = 22,
    RP_RFOOT = 23,
    RP_COUNT = 23
};

// Play modes as the server names them, plus "unknown".
enum TPlayMode {
    PM_BEFORE_KICK_OFF = 0,
    PM_KICK_OFF_LEFT = 1,
    PM_KICK_OFF_RIGHT = 2,
    PM_PLAY_ON = 3,
    PM_KICK_IN_LEFT = 4,
    PM_KICK_IN_RIGHT = 5,
    PM_CORNER_KICK_LEFT = 6,
    PM_CORNER_KICK_RIGHT = 7,
    PM_GOAL_KICK_LEFT = 8,
    PM_GOAL_KICK_RIGHT = 9,
    PM_OFFSIDE_LEFT = 10,
    PM_OFFSIDE_RIGHT = 11,
    PM_GAME_OVER = 12,
    PM_GOAL_LEFT = 13,
    PM_GOAL_RIGHT = 14,
    PM_FREE_KICK_LEFT = 15,
    PM_FREE_KICK_RIGHT = 16,
    PM_UNKNOWN = 17
};

// Own side, from the game-state message.
enum TTeamIndex { TI_NONE = 0, TI_LEFT = 1, TI_RIGHT = 2 };

#endif
