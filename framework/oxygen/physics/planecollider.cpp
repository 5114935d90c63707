#include "oxygen/physics/planecollider.h"

#include <cmath>

namespace oxygen {

dGeomID PlaneCollider::CreateGeom() {
    return dCreatePlane(nullptr, mParams[0], mParams[1], mParams[2], mParams[3]);
}

bool PlaneCollider::SetParams(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(d)) return false;
    mParams[0] = a / length;
    mParams[1] = b / length;
    mParams[2] = c / length;
    mParams[3] = d / length;
    if (mODEGeom) dGeomPlaneSetParams(mODEGeom, mParams[0], mParams[1], mParams[2], mParams[3]);
    return true;
}

FUNCTION(PlaneCollider, setParams) {
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 4) return false;
    for (float& value : p)
        if (!in.AdvanceValue(it, value)) return false;
    return obj->SetParams(p[0], p[1], p[2], p[3]);
}

void CLASS(PlaneCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(PlaneCollider, setParams);
}

}  // namespace oxygen
