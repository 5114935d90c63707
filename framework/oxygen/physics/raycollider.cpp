#include "oxygen/physics/raycollider.h"

#include <cmath>

namespace oxygen {

dGeomID RayCollider::CreateGeom() {
    return dCreateRay(nullptr, mLength);
}

void RayCollider::SetLength(float length) {
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    mLength = length;
    if (mODEGeom) dGeomRaySetLength(mODEGeom, length);
}

FUNCTION(RayCollider, setParams) {
    float length = 0.0f;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), length) || !(length > 0.0f)) return false;
    obj->SetLength(length);
    return true;
}

void CLASS(RayCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(RayCollider, setParams);
}

}  // namespace oxygen
