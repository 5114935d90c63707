#ifndef OXYGEN_PHYSICS_RAYCOLLIDER_H
#define OXYGEN_PHYSICS_RAYCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A ray from its frame's origin along its z axis. Script function: setParams length (m). */
class RayCollider : public Collider {
public:
    RayCollider() = default;

    void SetLength(float length);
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
