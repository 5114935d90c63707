/*
 * Registers the abstract per-step game rule, based on oxygen/BaseNode.
 */
#include "oxygen/controlaspect.h"

namespace oxygen {

void CLASS(ControlAspect)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
