#include "oxygen/physics/raycollider.h"

#include <cmath>

namespace oxygen {

dGeomID RayCollider::CreateGeom() {
    return dCreateRay(nullptr, mLength);
}

bool RayCollider::SetLength(float length) {
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    mLength = length;
    if (mODEGeom) dGeomRaySetLength(mODEGeom, length);
    return true;
}

FUNCTION(RayCollider, setParams) {
    float length = 0.0f;
    return in.GetSize() == 1 && in.GetValue(in.begin(), length) && obj->SetLength(length);
}

void CLASS(RayCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(RayCollider, setParams);
}

}  // namespace oxygen
