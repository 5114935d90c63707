#ifndef KORVANTI_AGENT_DECISIONTYPES_H
#define KORVANTI_AGENT_DECISIONTYPES_H

// Roles of the own team; the numbers travel in team messages.
enum TRole {
    NOROLE = 0,
    GK = 1,
    CF = 2,
    SFL = 3,
    SFR = 4,
    WFL = 5,
    WFR = 6,
    CDM = 7,
    CAM = 8,
    CBL = 9,
    CBR = 10,
    FF = 11,
    ROLE_COUNT = 12
};

// Formation types chosen by the play-mode handlers and built by the opponent model.
enum TFormation {
    FT_PLAYON = 0,
    FT_OWN_GOALKICK = 1,
    FT_OPP_GOALKICK = 2,
    FT_OWN_CORNER = 3,
    FT_OPP_CORNER = 4,
    FT_OWN_KICKIN = 5,
    FT_KICKOFF = 6,
    FT_OPP_KICKIN = 7
};

// Decision modes read from "Agent.Challenge".
enum TChallenge { CH_ATTACK = 0, CH_GAME = 1, CH_WALK = 2, CH_KICK = 3 };

// Uniform numbers of one team.
constexpr int kTeamSize = 11;

#endif
