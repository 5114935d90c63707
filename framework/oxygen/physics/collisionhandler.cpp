/*
 * Registers the class with oxygen/BaseNode as its base and no script functions.
 */
#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

void CLASS(CollisionHandler)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
