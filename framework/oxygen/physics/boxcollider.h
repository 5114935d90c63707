#ifndef OXYGEN_PHYSICS_BOXCOLLIDER_H
#define OXYGEN_PHYSICS_BOXCOLLIDER_H

#include "oxygen/physics/collider.h"

namespace oxygen {

/** A box centred on its frame. Script function: setBoxLengths x y z (side lengths, m, each
    finite, > 0 and at most physics::kMaxBodyExtent on a body, physics::kMaxCoordinate without
    one). */
class BoxCollider : public Collider {
public:
    BoxCollider() = default;

    /** False (logged), changing nothing, unless every length is in range. */
    bool SetBoxLengths(const salt::Vector3f& lengths);
    const salt::Vector3f& GetBoxLengths() const { return mLengths; }

protected:
    dGeomID CreateGeom() override;
    /** Half the box's diagonal. */
    double ShapeRadius() const override { return 0.5 * physics::ValueCheck::Length(mLengths); }

private:
    // Side lengths, m; set by the scene (none until then).
    salt::Vector3f mLengths = salt::Vector3f(0.0f, 0.0f, 0.0f);
};

DECLARE_CLASS(BoxCollider)

}  // namespace oxygen

#endif
