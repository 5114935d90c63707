#include "oxygen/physics/contactjointhandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "oxygen/physics/collider.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/physics/world.h"

namespace oxygen {

namespace {
const int kSlip = dContactSlip1 | dContactSlip2;
const float kUnbounded = std::numeric_limits<float>::max();

bool IsRay(dGeomID geom) {
    return geom && dGeomGetClass(geom) == dRayClass;
}
}  // namespace

ContactJointHandler::ContactJointHandler() : mSurfaceParameter() {
    SetSymmetricHandler(false);
    mSurfaceParameter.mode = dContactApprox1 | dContactSoftERP | dContactSoftCFM;
    mSurfaceParameter.mu = physics::kContactMu;
    mSurfaceParameter.soft_erp = physics::kContactSoftERP;
    mSurfaceParameter.soft_cfm = physics::kContactSoftCFM;
    mSurfaceParameter.bounce = physics::kContactBounce;
    mSurfaceParameter.bounce_vel = physics::kContactBounceVel;
}

void ContactJointHandler::OnLink() {
    CollisionHandler::OnLink();
    CachePartners();
}

void ContactJointHandler::OnUnlink() {
    CollisionHandler::OnUnlink();
    mCollider.reset();
    mWorld.reset();
    mSpace.reset();
}

void ContactJointHandler::UpdateCached() {
    CollisionHandler::UpdateCached();
    CachePartners();
}

void ContactJointHandler::CachePartners() {
    mCollider = boost::dynamic_pointer_cast<Collider>(GetParent());
    mWorld = mCollider ? mCollider->GetWorld() : boost::shared_ptr<World>();
    mSpace = mCollider ? mCollider->GetSpace() : boost::shared_ptr<Space>();
}

void ContactJointHandler::CalcSurfaceParam(dSurfaceParameters& surface,
                                           const dSurfaceParameters& own,
                                           const dSurfaceParameters& other) {
    surface = dSurfaceParameters();
    // A zero mu wins even against an infinite one; a surface that never slips (infinite mu)
    // leaves the limit to the other; two finite ones meet at their geometric mean.
    if (!(own.mu > 0) || !(other.mu > 0)) {
        surface.mu = 0;
    } else if (std::isinf(own.mu)) {
        surface.mu = other.mu;
    } else if (std::isinf(other.mu)) {
        surface.mu = own.mu;
    } else {
        surface.mu = std::sqrt(own.mu * other.mu);
    }
    // A finite mu scales the normal force (without that mode ODE reads it as a force in N); an
    // infinite one needs no scaling: ODE's contact then never slips.
    surface.mode = std::isinf(surface.mu) ? 0 : dContactApprox1;

    const int both = own.mode & other.mode;
    const int either = own.mode | other.mode;
    // Picks the value of the one surface that enables a feature, or combines the two.
    auto pick = [&](int flags, dReal a, dReal b, auto combine) {
        if (!(either & flags)) return dReal(0);
        surface.mode |= flags;
        if ((both & flags) == flags) return combine(a, b);
        return (own.mode & flags) ? a : b;
    };
    auto larger = [](dReal a, dReal b) { return std::max(a, b); };
    auto mean = [](dReal a, dReal b) { return 0.5 * (a + b); };

    surface.bounce = pick(dContactBounce, own.bounce, other.bounce, larger);
    surface.bounce_vel = pick(dContactBounce, own.bounce_vel, other.bounce_vel, larger);
    surface.soft_erp = pick(dContactSoftERP, own.soft_erp, other.soft_erp, mean);
    // No contact row is stiffer than a joint row: ODE takes a mixing of 0 as given, and the
    // redundant rows of a face's contacts then leave the step's system singular (a box resting
    // in slip mode with a slip of 0 turned not finite within a step). At the world's own mixing
    // a surface is as stiff as one without the mode.
    auto mixing = [&](int flags, dReal a, dReal b) {
        return std::max(pick(flags, a, b, [](dReal x, dReal y) { return x + y; }),
                        physics::kWorldCFM);
    };
    surface.soft_cfm = mixing(dContactSoftCFM, own.soft_cfm, other.soft_cfm);
    surface.slip1 = mixing(kSlip, own.slip1, other.slip1);
    surface.slip2 = mixing(kSlip, own.slip2, other.slip2);
}

dJointID ContactJointHandler::CreateContactJoint(const boost::shared_ptr<Collider>& collidee,
                                                 dContact& contact) {
    // A derived handler whose link step skipped this one's still finds its partners.
    if (!mCollider) CachePartners();
    if (!mCollider || !mWorld || !mSpace || !collidee) return nullptr;
    dWorldID world = mWorld->GetODEWorld();
    dJointGroupID group = mSpace->GetODEJointGroup();
    dGeomID ownGeom = mCollider->GetODEGeom();
    dGeomID otherGeom = collidee->GetODEGeom();
    // A joint outside a group would never be freed: no group, no joint.
    if (!world || !group || !ownGeom || !otherGeom) return nullptr;
    if (IsRay(ownGeom) || IsRay(otherGeom)) return nullptr;
    dBodyID own = dGeomGetBody(ownGeom);
    dBodyID other = dGeomGetBody(otherGeom);
    if (!own && !other) return nullptr;
    boost::shared_ptr<ContactJointHandler> partner =
        collidee->GetChildOfClass<ContactJointHandler>();
    if (!partner) return nullptr;
    CalcSurfaceParam(contact.surface, mSurfaceParameter, partner->GetSurfaceParameter());
    dJointID joint = dJointCreateContact(world, group, &contact);
    dJointAttach(joint, own, other);
    return joint;
}

void ContactJointHandler::HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    CreateContactJoint(collidee, contact);
}

void ContactJointHandler::SetMode(int flags, bool on) {
    if (on) {
        mSurfaceParameter.mode |= flags;
    } else {
        mSurfaceParameter.mode &= ~flags;
    }
}

bool ContactJointHandler::SetContactFrictionMu(float mu) {
    // Infinity is ODE's friction that never slips (physics::kContactMu); NaN is not at least 0.
    if (!(mu >= 0.0f)) {
        return physics::ValueCheck(*this, "setContactFrictionMu")
            .Refuse("friction", physics::ValueCheck::Text(mu),
                    "it must be at least 0, or inf for a surface that never slips");
    }
    mSurfaceParameter.mu = mu;
    return true;
}

void ContactJointHandler::SetContactBounceMode(bool on) {
    SetMode(dContactBounce, on);
}

bool ContactJointHandler::SetContactBounceValue(float restitution) {
    if (!physics::ValueCheck(*this, "setContactBounceValue")
             .InRange("restitution", restitution, 0.0f, 1.0f, ""))
        return false;
    mSurfaceParameter.bounce = restitution;
    return true;
}

bool ContactJointHandler::SetMinBounceVel(float speed) {
    if (!physics::ValueCheck(*this, "setMinBounceVel")
             .InRange("speed", speed, 0.0f, kUnbounded, "m/s"))
        return false;
    mSurfaceParameter.bounce_vel = speed;
    return true;
}

void ContactJointHandler::SetContactSoftERPMode(bool on) {
    SetMode(dContactSoftERP, on);
}

bool ContactJointHandler::SetContactSoftERP(float erp) {
    if (!physics::ValueCheck(*this, "setContactSoftERP").InRange("ERP", erp, 0.0f, 1.0f, ""))
        return false;
    mSurfaceParameter.soft_erp = erp;
    return true;
}

void ContactJointHandler::SetContactSoftCFMMode(bool on) {
    SetMode(dContactSoftCFM, on);
}

bool ContactJointHandler::SetContactSoftCFM(float cfm) {
    if (!physics::ValueCheck(*this, "setContactSoftCFM")
             .InRange("CFM", cfm, 0.0f, physics::kMaxContactSoftCFM, ""))
        return false;
    mSurfaceParameter.soft_cfm = cfm;
    return true;
}

void ContactJointHandler::SetContactSlipMode(bool on) {
    SetMode(kSlip, on);
}

bool ContactJointHandler::SetContactSlip(float slip) {
    if (!physics::ValueCheck(*this, "setContactSlip")
             .InRange("slip", slip, 0.0f, kUnbounded, "(m/s)/N"))
        return false;
    mSurfaceParameter.slip1 = slip;
    mSurfaceParameter.slip2 = slip;
    return true;
}

namespace {
// The script forms of the setters: one argument of the setter's type, else false.
template <class Setter>
bool CallFloat(ContactJointHandler* obj, const zeitgeist::ParameterList& in, Setter setter) {
    float value = 0.0f;
    return in.GetSize() == 1 && in.GetValue(in.begin(), value) && (obj->*setter)(value);
}

bool CallBool(ContactJointHandler* obj, const zeitgeist::ParameterList& in,
              void (ContactJointHandler::*setter)(bool)) {
    bool on = false;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), on)) return false;
    (obj->*setter)(on);
    return true;
}
}  // namespace

FUNCTION(ContactJointHandler, setContactFrictionMu) {
    // "inf" is a friction, and "nan" is refused with the setter's reason.
    float mu = 0.0f;
    return in.GetSize() == 1 && in.GetValueOrNonFinite(in.begin(), mu) &&
           obj->SetContactFrictionMu(mu);
}
FUNCTION(ContactJointHandler, setContactBounceMode) {
    return CallBool(obj, in, &ContactJointHandler::SetContactBounceMode);
}
FUNCTION(ContactJointHandler, setContactBounceValue) {
    return CallFloat(obj, in, &ContactJointHandler::SetContactBounceValue);
}
FUNCTION(ContactJointHandler, setMinBounceVel) {
    return CallFloat(obj, in, &ContactJointHandler::SetMinBounceVel);
}
FUNCTION(ContactJointHandler, setContactSoftERPMode) {
    return CallBool(obj, in, &ContactJointHandler::SetContactSoftERPMode);
}
FUNCTION(ContactJointHandler, setContactSoftERP) {
    return CallFloat(obj, in, &ContactJointHandler::SetContactSoftERP);
}
FUNCTION(ContactJointHandler, setContactSoftCFMMode) {
    return CallBool(obj, in, &ContactJointHandler::SetContactSoftCFMMode);
}
FUNCTION(ContactJointHandler, setContactSoftCFM) {
    return CallFloat(obj, in, &ContactJointHandler::SetContactSoftCFM);
}
FUNCTION(ContactJointHandler, setContactSlipMode) {
    return CallBool(obj, in, &ContactJointHandler::SetContactSlipMode);
}
FUNCTION(ContactJointHandler, setContactSlip) {
    return CallFloat(obj, in, &ContactJointHandler::SetContactSlip);
}

void CLASS(ContactJointHandler)::DefineClass() {
    AddBaseClass("oxygen/CollisionHandler");
    DEFINE_FUNCTION(ContactJointHandler, setContactFrictionMu);
    DEFINE_FUNCTION(ContactJointHandler, setContactBounceMode);
    DEFINE_FUNCTION(ContactJointHandler, setContactBounceValue);
    DEFINE_FUNCTION(ContactJointHandler, setMinBounceVel);
    DEFINE_FUNCTION(ContactJointHandler, setContactSoftERPMode);
    DEFINE_FUNCTION(ContactJointHandler, setContactSoftERP);
    DEFINE_FUNCTION(ContactJointHandler, setContactSoftCFMMode);
    DEFINE_FUNCTION(ContactJointHandler, setContactSoftCFM);
    DEFINE_FUNCTION(ContactJointHandler, setContactSlipMode);
    DEFINE_FUNCTION(ContactJointHandler, setContactSlip);
}

}  // namespace oxygen
