/*
 * Supplies the capsule shape for Collider and lets scripts set its radius and length together, so
 * that the pair is accepted or refused as one.
 */
#include "oxygen/physics/ccylindercollider.h"

#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

dGeomID CCylinderCollider::CreateGeom() {
    return dCreateCapsule(nullptr, mRadius, mLength);
}

bool CCylinderCollider::SetParams(float radius, float length) {
    const physics::ValueCheck check(*this, "setParams");
    // The radius must be above zero, but a zero length is allowed and leaves a sphere.
    if (!check.Positive("radius", radius, MaxSize(physics::kMaxStaticCapsuleRadius), "m") ||
        !check.InRange("length", length, 0.0f, MaxSize(), "m"))
        return false;
    const float radiusBefore = mRadius;
    const float lengthBefore = mLength;
    // Both members change before TakeShapeSize runs, because the resize callback and ShapeRadius
    // read them: radius 0.1 and length 0.4 give 0.3 m. A refusal restores both.
    mRadius = radius;
    mLength = length;
    if (TakeShapeSize(
            check, "radius and length",
            [radius, length] {
                return physics::ValueCheck::Text(radius) + " m and " +
                       physics::ValueCheck::Text(length) + " m";
            },
            [this] { dGeomCapsuleSetParams(mODEGeom, mRadius, mLength); }))
        return true;
    mRadius = radiusBefore;
    mLength = lengthBefore;
    return false;
}

FUNCTION(CCylinderCollider, setParams) {
    float radius = 0.0f;
    float length = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 2 && in.AdvanceValue(it, radius) && in.AdvanceValue(it, length) &&
           obj->SetParams(radius, length);
}

void CLASS(CCylinderCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(CCylinderCollider, setParams);
}

}  // namespace oxygen
