/*
 * Keeps the ray's length in the node, so it can be set before the geom exists, when CreateGeom
 * picks it up, or after, when the geom is updated in place.
 */
#include "oxygen/physics/raycollider.h"

#include <limits>

#include "oxygen/physics/valuecheck.h"

namespace oxygen {

dGeomID RayCollider::CreateGeom() {
    return dCreateRay(nullptr, mLength);
}

bool RayCollider::SetLength(float length) {
    // A ray makes no contact: no length is a lever.
    if (!physics::ValueCheck(*this, "setParams")
             .Positive("length", length, std::numeric_limits<float>::max(), "m"))
        return false;
    mLength = length;
    if (mODEGeom) dGeomRaySetLength(mODEGeom, length);
    return true;
}

FUNCTION(RayCollider, setParams) {
    float length = 0.0f;
    // The chain stops at the first failure, so a wrong count or type never reaches SetLength.
    return in.GetSize() == 1 && in.GetValue(in.begin(), length) && obj->SetLength(length);
}

void CLASS(RayCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(RayCollider, setParams);
}

}  // namespace oxygen
