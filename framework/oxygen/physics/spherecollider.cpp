#include "oxygen/physics/spherecollider.h"

#include <cmath>

namespace oxygen {

dGeomID SphereCollider::CreateGeom() {
    return dCreateSphere(nullptr, mRadius);
}

bool SphereCollider::SetRadius(float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
    mRadius = radius;
    if (mODEGeom) dGeomSphereSetRadius(mODEGeom, radius);
    return true;
}

FUNCTION(SphereCollider, setRadius) {
    float radius = 0.0f;
    return in.GetSize() == 1 && in.GetValue(in.begin(), radius) && obj->SetRadius(radius);
}

void CLASS(SphereCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(SphereCollider, setRadius);
}

}  // namespace oxygen
