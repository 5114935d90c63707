/*
 * Gives a collider a sphere geom and keeps its radius in mRadius, so a geom made later starts from
 * the last radius accepted.
 */
#include "oxygen/physics/spherecollider.h"

#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

dGeomID SphereCollider::CreateGeom() {
    return dCreateSphere(nullptr, mRadius);
}

bool SphereCollider::SetRadius(float radius) {
    const physics::ValueCheck check(*this, "setRadius");
    if (!check.Positive("radius", radius, MaxSize(physics::kMaxStaticSphereRadius), "m"))
        return false;
    // Stored before TakeShapeSize runs, because ShapeRadius and the resize lambda both read
    // mRadius; a refusal puts the former radius back.
    const float before = mRadius;
    mRadius = radius;
    if (TakeShapeSize(
            check, "radius", [radius] { return physics::ValueCheck::Text(radius) + " m"; },
            [this] { dGeomSphereSetRadius(mODEGeom, mRadius); }))
        return true;
    mRadius = before;
    return false;
}

FUNCTION(SphereCollider, setRadius) {
    float radius = 0.0f;
    // A missing, extra or unreadable argument gives false before SetRadius runs.
    return in.GetSize() == 1 && in.GetValue(in.begin(), radius) && obj->SetRadius(radius);
}

void CLASS(SphereCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(SphereCollider, setRadius);
}

}  // namespace oxygen
