#include "plugin/touchperceptorhandler.h"

#include "oxygen/physics/collider.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"
#include "oxygen/transform.h"
#include "plugin/forceresistanceperceptor.h"
#include "zeitgeist/logserver.h"

void TouchPerceptorHandler::OnLink() {
    oxygen::ContactJointHandler::OnLink();
    boost::shared_ptr<oxygen::Transform> part = FindParentSupportingClass<oxygen::Transform>();
    if (!part) return;
    mForcePerceptor = part->FindChildSupportingClass<ForceResistancePerceptor>();
    if (!mForcePerceptor) {
        GetLog()->Error() << "TouchPerceptorHandler: no suitable child node found!\n";
    }
}

void TouchPerceptorHandler::OnUnlink() {
    oxygen::ContactJointHandler::OnUnlink();
    mForcePerceptor.reset();
}

void TouchPerceptorHandler::HandleCollision(boost::shared_ptr<oxygen::Collider> collidee,
                                            dContact& contact) {
    if (!mCollider || !mWorld || !mSpace || !collidee) return;

    const dBodyID own = dGeomGetBody(mCollider->GetODEGeom());
    const dBodyID partner = dGeomGetBody(collidee->GetODEGeom());
    if (own == nullptr && partner == nullptr) return;

    // Without a contact-joint handler on the partner it takes no part in contacts.
    boost::shared_ptr<oxygen::ContactJointHandler> partnerHandler =
        collidee->GetChildSupportingClass<oxygen::ContactJointHandler>();
    if (!partnerHandler) return;

    CalcSurfaceParam(contact.surface, GetSurfaceParameter(), partnerHandler->GetSurfaceParameter());

    const dJointID joint =
        dJointCreateContact(mWorld->GetODEWorld(), mSpace->GetODEJointGroup(), &contact);
    dJointAttach(joint, own, partner);
    if (mForcePerceptor) dJointSetFeedback(joint, mForcePerceptor->AddContact(contact));
}

void CLASS(TouchPerceptorHandler)::DefineClass() {
    AddBaseClass("oxygen/ContactJointHandler");
}
