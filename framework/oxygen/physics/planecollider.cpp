/*
 * Keeps a plane as a unit normal and a matching offset, whether or not its geom exists yet. A
 * script call is parsed in full, then checked and normalised by SetParams, which stores the result
 * for CreateGeom and updates a geom already made. A refused call leaves the old plane in place.
 */
#include "oxygen/physics/planecollider.h"

#include <cmath>

#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

dGeomID PlaneCollider::CreateGeom() {
    return dCreatePlane(nullptr, mParams[0], mParams[1], mParams[2], mParams[3]);
}

bool PlaneCollider::SetParams(float a, float b, float c, float d) {
    const physics::ValueCheck check(*this, "setParams");
    const salt::Vector3f normal(a, b, c);
    if (!check.Direction("normal", normal) || !check.Finite("offset", d, "m")) return false;
    // Squared in double: a component of 1e30 would overflow to infinity in float.
    const double length = std::sqrt(double(a) * a + double(b) * b + double(c) * c);
    // The plane passes d / length from the origin: a static place, bounded as the others are.
    if (!(std::fabs(d / length) <= physics::kMaxCoordinate)) {
        // The negated comparison brings a NaN quotient here too.
        return check.Refuse("offset", physics::ValueCheck::Text(d),
                            "over the normal's length it must be finite and at most " +
                                physics::ValueCheck::Text(physics::kMaxCoordinate) + " m");
    }
    // Dividing all four keeps the same plane: 0 0 2 4 has length 2 and becomes 0 0 1 2, the plane
    // z = 2.
    mParams[0] = static_cast<float>(a / length);
    mParams[1] = static_cast<float>(b / length);
    mParams[2] = static_cast<float>(c / length);
    mParams[3] = static_cast<float>(d / length);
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
