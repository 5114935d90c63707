/*
 * Registers the abstract maker and performer of actions, based on oxygen/BaseNode.
 */
#include "oxygen/effector.h"

namespace oxygen {

void CLASS(Effector)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
