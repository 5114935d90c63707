#include "oxygen/physics/ccylindercollider.h"

#include <cmath>

namespace oxygen {

dGeomID CCylinderCollider::CreateGeom() {
    return dCreateCapsule(nullptr, mRadius, mLength);
}

void CCylinderCollider::SetParams(float radius, float length) {
    if (!(radius > 0.0f) || !(length >= 0.0f) || !std::isfinite(radius) || !std::isfinite(length))
        return;
    mRadius = radius;
    mLength = length;
    if (mODEGeom) dGeomCapsuleSetParams(mODEGeom, radius, length);
}

FUNCTION(CCylinderCollider, setParams) {
    float radius = 0.0f;
    float length = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 2 || !in.AdvanceValue(it, radius) || !in.AdvanceValue(it, length) ||
        !(radius > 0.0f) || !(length >= 0.0f))
        return false;
    obj->SetParams(radius, length);
    return true;
}

void CLASS(CCylinderCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(CCylinderCollider, setParams);
}

}  // namespace oxygen
