#ifndef OXYGEN_PHYSICS_TRANSFORMCOLLIDER_H
#define OXYGEN_PHYSICS_TRANSFORMCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A geom transform: places the collider below it at its own offset from the body. */
class TransformCollider : public Collider {
public:
    TransformCollider() = default;
};

DECLARE_CLASS(TransformCollider)

}  // namespace oxygen

#endif
