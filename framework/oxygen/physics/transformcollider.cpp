/*
 * Registers a collider type that adds no script functions.
 */
#include "oxygen/physics/transformcollider.h"

namespace oxygen {

void CLASS(TransformCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
}

}  // namespace oxygen
