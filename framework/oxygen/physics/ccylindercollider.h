#ifndef OXYGEN_PHYSICS_CCYLINDERCOLLIDER_H
#define OXYGEN_PHYSICS_CCYLINDERCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A capsule along its frame's z axis. Script function: setParams radius length (m; the
    length of the cylinder part, without the caps). */
class CCylinderCollider : public Collider {
public:
    CCylinderCollider() = default;

    void SetParams(float radius, float length);
    float GetRadius() const { return mRadius; }
    float GetLength() const { return mLength; }

protected:
    dGeomID CreateGeom() override;

private:
    // Radius and cylinder length, m; set by the scene.
    float mRadius = 1.0f;
    float mLength = 1.0f;
};

DECLARE_CLASS(CCylinderCollider)

}  // namespace oxygen

#endif
