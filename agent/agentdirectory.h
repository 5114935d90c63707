#ifndef KORVANTI_AGENT_AGENTDIRECTORY_H
#define KORVANTI_AGENT_AGENTDIRECTORY_H

#include <zeitgeist/leaf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/constants.h"

// Directory of the agent a node belongs to: SERVER_PATH + TEAM_PREFIX + agent number + "/",
// the number being the parent's name without as many leading characters as the prefix has
// (whatever those characters are).
inline std::string DecisionAgentDirectory(const zeitgeist::Leaf& node) {
    const boost::shared_ptr<zeitgeist::Node> parent = node.GetParent();
    const std::string name = parent ? parent->GetName() : std::string();
    const std::string number =
        (name.size() > TEAM_PREFIX.size()) ? name.substr(TEAM_PREFIX.size()) : std::string();
    return SERVER_PATH + TEAM_PREFIX + number + "/";
}

// A partner the node cannot work without stops the program, in every build type.
inline void RequireDecisionPartner(bool bound, const char* source, const char* member) {
    if (!bound) {
        std::fprintf(stderr, "%s: OnLink: Assertion `%s' failed.\n", source, member);
        std::abort();
    }
}

#endif
