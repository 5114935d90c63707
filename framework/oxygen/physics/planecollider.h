#ifndef OXYGEN_PHYSICS_PLANECOLLIDER_H
#define OXYGEN_PHYSICS_PLANECOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A static plane a x + b y + c z = d in world coordinates, solid on the side its normal
    (a, b, c) points away from; Transforms above do not move it and it takes no offset. Script
    function: setParams a b c d (finite, the normal not zero, the plane within
    physics::kMaxCoordinate of the origin). */
class PlaneCollider : public Collider {
public:
    PlaneCollider() = default;

    /** Sets the plane; the normal (a, b, c) is normalised; a zero normal or a value that is not
        finite is refused (false, logged). */
    bool SetParams(float a, float b, float c, float d);

protected:
    bool TakesOffset() const override { return false; }
    dGeomID CreateGeom() override;

private:
    // The plane (unit normal, offset m); set by the scene, default the ground z = 0.
    float mParams[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};

DECLARE_CLASS(PlaneCollider)

}  // namespace oxygen

#endif
