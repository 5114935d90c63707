/*
 * Supplies the box shape for Collider and lets scripts size it: lengths are range-checked, stored,
 * then put to TakeShapeSize, which decides whether they stand.
 */
#include "oxygen/physics/boxcollider.h"

#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

// Made in no space; Collider::OnLink adds it to one.
dGeomID BoxCollider::CreateGeom() {
    return dCreateBox(nullptr, mLengths.x(), mLengths.y(), mLengths.z());
}

bool BoxCollider::SetBoxLengths(const salt::Vector3f& lengths) {
    const physics::ValueCheck check(*this, "setBoxLengths");
    for (int i = 0; i < 3; ++i)
        if (!check.Positive("side", lengths[i], MaxSize(physics::kMaxCoordinate), "m"))
            return false;
    const salt::Vector3f before = mLengths;
    // Stored before TakeShapeSize runs, because the callback and ShapeRadius read mLengths; a
    // refusal puts the old lengths back.
    mLengths = lengths;
    if (TakeShapeSize(
            check, "sides", [&lengths] { return physics::ValueCheck::Text(lengths) + " m"; },
            [this] { dGeomBoxSetLengths(mODEGeom, mLengths.x(), mLengths.y(), mLengths.z()); }))
        return true;
    mLengths = before;
    return false;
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
