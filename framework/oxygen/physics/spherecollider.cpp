#include "oxygen/physics/spherecollider.h"

#include <cmath>

namespace oxygen {

dGeomID SphereCollider::CreateGeom() {
    return dCreateSphere(nullptr, mRadius);
}

void SphereCollider::SetRadius(float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    mRadius = radius;
    if (mODEGeom) dGeomSphereSetRadius(mODEGeom, radius);
}

FUNCTION(SphereCollider, setRadius) {
    float radius = 0.0f;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), radius) || !(radius > 0.0f)) return false;
    obj->SetRadius(radius);
    return true;
}

void CLASS(SphereCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(SphereCollider, setRadius);
}

}  // namespace oxygen
