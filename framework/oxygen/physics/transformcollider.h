#ifndef OXYGEN_PHYSICS_TRANSFORMCOLLIDER_H
#define OXYGEN_PHYSICS_TRANSFORMCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/**
 * Places the colliders below it at its own offset (setPosition, setRotation) from the part,
 * before their own offsets: a group of shapes moved and turned together. It has no geom and no
 * contacts of its own; the colliders below keep their handlers, and their body and world
 * placement are the part's, the nearest node above that is not a TransformCollider.
 */
class TransformCollider : public Collider {
public:
    TransformCollider() = default;
};

DECLARE_CLASS(TransformCollider)

}  // namespace oxygen

#endif
