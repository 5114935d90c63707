#ifndef OXYGEN_PHYSICS_SPHERECOLLIDER_H
#define OXYGEN_PHYSICS_SPHERECOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A sphere centred on its frame. Script function: setRadius r (m, finite, > 0 and at most
    physics::kMaxBodyExtent on a body, physics::kMaxStaticSphereRadius without). */
class SphereCollider : public Collider {
public:
    SphereCollider() = default;

    /** False (logged), changing nothing, unless radius is in range. */
    bool SetRadius(float radius);
    float GetRadius() const { return mRadius; }

protected:
    dGeomID CreateGeom() override;
    double ShapeRadius() const override { return mRadius; }

private:
    // Radius, m; set by the scene (none until then).
    float mRadius = 0.0f;
};

DECLARE_CLASS(SphereCollider)

}  // namespace oxygen

#endif
