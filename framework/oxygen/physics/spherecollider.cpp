#include "oxygen/physics/spherecollider.h"

#include "oxygen/physics/valuecheck.h"

namespace oxygen {

dGeomID SphereCollider::CreateGeom() {
    return dCreateSphere(nullptr, mRadius);
}

bool SphereCollider::SetRadius(float radius) {
    if (!physics::ValueCheck(*this, "setRadius").Positive("radius", radius, MaxSize(), "m"))
        return false;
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
