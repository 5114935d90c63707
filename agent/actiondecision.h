#ifndef KORVANTI_AGENT_ACTIONDECISION_H
#define KORVANTI_AGENT_ACTIONDECISION_H

#include <boost/any.hpp>
#include <string>

// One decision of the decision code: which skill to run and what to hand it.
struct ActionDecision {
    // action name, also the node name of the skill in the agent directory
    std::string mName;
    // skill parameter: WalkToParam for "walkto", int for "kick"/"shoot",
    // float for "block"/"keeppos"; empty when the skill reads none
    boost::any mParam;

    ActionDecision() = default;
    ActionDecision(std::string name, boost::any param)
        : mName(std::move(name)), mParam(std::move(param)) {}
};

#endif
