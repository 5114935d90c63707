#ifndef OXYGEN_PHYSICS_RAYCOLLIDER_H
#define OXYGEN_PHYSICS_RAYCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A ray from its frame's origin along its z axis: a sensor, never a solid (no contact joint is
    made for it). Script function: setParams length (m, finite and > 0). */
class RayCollider : public Collider {
public:
    RayCollider() = default;

    /** False (logged), changing nothing, unless length is finite and > 0. */
    bool SetLength(float length);
    float GetLength() const { return mLength; }

protected:
    dGeomID CreateGeom() override;

private:
    // Length, m; set by the scene.
    float mLength = 1.0f;
};

DECLARE_CLASS(RayCollider)

}  // namespace oxygen

#endif
