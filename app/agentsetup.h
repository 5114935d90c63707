#ifndef KORVANTI_APP_AGENTSETUP_H
#define KORVANTI_APP_AGENTSETUP_H

#include <string>

namespace zeitgeist {
class Core;
}

/** Registers the eighteen agent classes: TrainSystem at the registry's root, the others under
    TEAM_PREFIX + "/". */
void RegisterAgentClasses(zeitgeist::Core& core);

/**
 * Creates the training server and the agent nodes of one agent in the directory
 * SERVER_PATH + TEAM_PREFIX + agent, in the order their link steps need, and gives the network
 * node its host and port. A class that cannot be created leaves its node missing. Without the
 * network node (withNetwork false) the agent plays against the in-process robot (debug mode).
 */
void CreateAgentNodes(zeitgeist::Core& core, const std::string& agent, const std::string& host,
                      int port, bool withNetwork = true);

#endif
