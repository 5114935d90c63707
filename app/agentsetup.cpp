/*
 * Fills the class registry with the agent's classes and then builds the nodes of one agent from
 * them. Registration has to come first, because nodes are created by class path, such as
 * "korvan/Kick". Registering a class does not create a node: Action and Walk, for example, are
 * registered but get no node here.
 */
#include "app/agentsetup.h"

#include "agent/behavior.h"
#include "agent/oppmodel.h"
#include "agent/tactic.h"
#include "agent/worldmodel.h"
#include "app/constants.h"
#include "app/network.h"
#include "control/traincontrol.h"
#include "skill/action.h"
#include "skill/block.h"
#include "skill/getup.h"
#include "skill/keeppos.h"
#include "skill/kick.h"
#include "skill/walk.h"
#include "skill/walkto.h"
#include "train/trainserver.h"
#include "train/trainsystem.h"
#include "utils/kinematics.h"
#include "utils/trajectory.h"
#include "zeitgeist/core.h"

namespace {

template <class C>
void Register(zeitgeist::Core& core, const std::string& directory) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), directory);
}

}  // namespace

void RegisterAgentClasses(zeitgeist::Core& core) {
    const std::string dir = TEAM_PREFIX + "/";
    Register<CLASS(TrainControl)>(core, dir);
    Register<CLASS(WorldModel)>(core, dir);
    Register<CLASS(Behavior)>(core, dir);
    Register<CLASS(Tactic)>(core, dir);
    Register<CLASS(OppModel)>(core, dir);
    Register<CLASS(TrainServer)>(core, dir);
    Register<CLASS(TrainSystem)>(core, "/");
    Register<CLASS(Network)>(core, dir);
    Register<CLASS(Trajectory)>(core, dir);
    Register<CLASS(Kinematics)>(core, dir);
    Register<CLASS(Action)>(core, dir);
    Register<CLASS(Walk)>(core, dir);
    Register<CLASS(WalkTo)>(core, dir);
    Register<CLASS(Kick)>(core, dir);
    Register<CLASS(Shoot)>(core, dir);
    Register<CLASS(GetUp)>(core, dir);
    Register<CLASS(Block)>(core, dir);
    Register<CLASS(KeepPos)>(core, dir);
}

void CreateAgentNodes(zeitgeist::Core& core, const std::string& agent, const std::string& host,
                      int port, bool withNetwork) {
    // This node sits directly under SERVER_PATH, so its path is the same whatever agent name is
    // passed.
    core.CreateNode(TEAM_PREFIX + "/TrainServer", SERVER_PATH + "trainserver");

    // The agent name follows the prefix without a separator: "1" gives "/sys/server/korvan1/".
    const std::string agentDir = SERVER_PATH + TEAM_PREFIX + agent + "/";
    const auto create = [&](const std::string& node, const std::string& cls) {
        return core.CreateNode(TEAM_PREFIX + "/" + cls, agentDir + node);
    };
    create("worldmodel", "WorldModel");
    create("oppmodel", "OppModel");
    create("tactic", "Tactic");
    create("behavior", "Behavior");
    if (withNetwork) {
        // The cast gives null if the node was not created or is not a Network, and the settings
        // are then skipped. Otherwise they must be stored before Network::Connect runs, which
        // reads them.
        if (auto network = boost::dynamic_pointer_cast<Network>(create("network", "Network"))) {
            network->SetHost(host);
            network->SetPort(port);
        }
    }
    create("trajectory", "Trajectory");
    create("kinematics", "Kinematics");
    // The names of the skill nodes must match the ACT_ constants, here ACT_WALKTO, so a rename has
    // to change both.
    create("walkto", "WalkTo");
    create("kick", "Kick");
    create("shoot", "Shoot");
    create("getup", "GetUp");
    create("block", "Block");
    create("keeppos", "KeepPos");
}
