/*
 * Finds a control node's server by casting its parent, which yields null under any other kind of
 * node.
 */
#include "oxygen/simcontrolnode.h"

#include "oxygen/simulationserver.h"

namespace oxygen {

boost::shared_ptr<SimulationServer> SimControlNode::GetSimulationServer() const {
    return boost::dynamic_pointer_cast<SimulationServer>(GetParent());
}

void CLASS(SimControlNode)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
