#ifndef OXYGEN_PHYSICS_SPHERECOLLIDER_H
#define OXYGEN_PHYSICS_SPHERECOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A sphere. Script function: setRadius r (m). */
class SphereCollider : public Collider {
public:
    SphereCollider() = default;

    void SetRadius(float radius);
    float GetRadius() const { return mRadius; }

protected:
    dGeomID CreateGeom() override;

private:
    // Radius, m; set by the scene.
    float mRadius = 1.0f;
};

DECLARE_CLASS(SphereCollider)

}  // namespace oxygen

#endif
