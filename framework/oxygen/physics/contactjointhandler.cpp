#include "oxygen/physics/contactjointhandler.h"

#include <algorithm>
#include <cmath>

#include "oxygen/physics/collider.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"

namespace oxygen {

ContactJointHandler::ContactJointHandler() : mSurfaceParameter() {
    SetSymmetricHandler(false);
    mSurfaceParameter.mode = dContactSoftERP | dContactSoftCFM;
    mSurfaceParameter.mu = physics::kContactMu;
    mSurfaceParameter.soft_erp = physics::kContactSoftERP;
    mSurfaceParameter.soft_cfm = physics::kContactSoftCFM;
    mSurfaceParameter.bounce = physics::kContactBounce;
    mSurfaceParameter.bounce_vel = physics::kContactBounceVel;
}

void ContactJointHandler::OnLink() {
    CollisionHandler::OnLink();
    mCollider = boost::dynamic_pointer_cast<Collider>(GetParent());
    mWorld = mCollider ? mCollider->GetWorld() : boost::shared_ptr<World>();
    mSpace = mCollider ? mCollider->GetSpace() : boost::shared_ptr<Space>();
}

void ContactJointHandler::OnUnlink() {
    CollisionHandler::OnUnlink();
    mCollider.reset();
    mWorld.reset();
    mSpace.reset();
}

void ContactJointHandler::CalcSurfaceParam(dSurfaceParameters& surface,
                                           const dSurfaceParameters& own,
                                           const dSurfaceParameters& other) {
    surface = own;
    surface.mode = own.mode | other.mode;
    surface.mu = std::sqrt(own.mu * other.mu);
    surface.soft_erp = 0.5 * (own.soft_erp + other.soft_erp);
    surface.soft_cfm = own.soft_cfm + other.soft_cfm;
    surface.bounce = std::max(own.bounce, other.bounce);
    surface.bounce_vel = std::min(own.bounce_vel, other.bounce_vel);
}

void ContactJointHandler::HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    if (!mCollider || !mWorld || !mSpace || !collidee) return;
    dBodyID own = dGeomGetBody(mCollider->GetODEGeom());
    dBodyID other = dGeomGetBody(collidee->GetODEGeom());
    if (!own && !other) return;
    boost::shared_ptr<ContactJointHandler> partner =
        collidee->GetChildOfClass<ContactJointHandler>();
    if (!partner) return;
    CalcSurfaceParam(contact.surface, mSurfaceParameter, partner->GetSurfaceParameter());
    dJointID joint =
        dJointCreateContact(mWorld->GetODEWorld(), mSpace->GetODEJointGroup(), &contact);
    dJointAttach(joint, own, other);
}

void CLASS(ContactJointHandler)::DefineClass() {
    AddBaseClass("oxygen/CollisionHandler");
}

}  // namespace oxygen
