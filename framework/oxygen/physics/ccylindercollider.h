#ifndef OXYGEN_PHYSICS_CCYLINDERCOLLIDER_H
#define OXYGEN_PHYSICS_CCYLINDERCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A capsule centred on its frame, along its z axis. Script function: setParams radius length
    (m; the radius finite and > 0, the length of the cylinder part without the caps finite and
    >= 0; on a body both at most physics::kMaxBodyExtent, without one the radius at most
    physics::kMaxStaticCapsuleRadius). */
class CCylinderCollider : public Collider {
public:
    CCylinderCollider() = default;

    /** False (logged), changing nothing, unless both values are in range. */
    bool SetParams(float radius, float length);
    float GetRadius() const { return mRadius; }
    float GetLength() const { return mLength; }

protected:
    dGeomID CreateGeom() override;
    /** The cap's radius beyond half the cylinder. */
    double ShapeRadius() const override { return mRadius + 0.5 * double(mLength); }

private:
    // Radius and cylinder length, m; set by the scene (none until then).
    float mRadius = 0.0f;
    float mLength = 0.0f;
};

DECLARE_CLASS(CCylinderCollider)

}  // namespace oxygen

#endif
