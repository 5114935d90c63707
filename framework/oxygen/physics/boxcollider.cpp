#include "oxygen/physics/boxcollider.h"

#include <cmath>

namespace oxygen {

dGeomID BoxCollider::CreateGeom() {
    return dCreateBox(nullptr, mLengths.x(), mLengths.y(), mLengths.z());
}

bool BoxCollider::SetBoxLengths(const salt::Vector3f& lengths) {
    for (int i = 0; i < 3; ++i)
        if (!(lengths[i] > 0.0f) || !std::isfinite(lengths[i])) return false;
    mLengths = lengths;
    if (mODEGeom) dGeomBoxSetLengths(mODEGeom, lengths.x(), lengths.y(), lengths.z());
    return true;
}

FUNCTION(BoxCollider, setBoxLengths) {
    salt::Vector3f lengths;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, lengths) && obj->SetBoxLengths(lengths);
}

void CLASS(BoxCollider)::DefineClass() {
    AddBaseClass("oxygen/Collider");
    DEFINE_FUNCTION(BoxCollider, setBoxLengths);
}

}  // namespace oxygen
