#include "plugin/touchperceptorhandler.h"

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
    // The base makes the joint under the usual rules (a partner with a contact-joint handler,
    // a body on either side); this handler also measures its force.
    const dJointID joint = CreateContactJoint(collidee, contact);
    if (joint != nullptr && mForcePerceptor) {
        dJointSetFeedback(joint, mForcePerceptor->AddContact(contact));
    }
}

void CLASS(TouchPerceptorHandler)::DefineClass() {
    AddBaseClass("oxygen/ContactJointHandler");
}
