/*
 * Passes the contacts of a collider on to the collision perceptor of the same body part. Linking
 * finds that perceptor below the Transform above the handler, and each collision then records the
 * partner's Transform in it.
 */
#include "plugin/perceptorhandler.h"

#include "oxygen/physics/collider.h"
#include "oxygen/transform.h"
#include "plugin/collisionperceptor.h"
#include "zeitgeist/logserver.h"

void PerceptorHandler::OnLink() {
    // The base link step is skipped on purpose: this handler needs nothing it caches.
    boost::shared_ptr<oxygen::Transform> part = FindParentSupportingClass<oxygen::Transform>();
    if (!part) return;
    mTargetPerceptor = part->FindChildSupportingClass<CollisionPerceptor>();
    // The handler stays linked without a target, and HandleCollision then drops its contacts.
    if (!mTargetPerceptor) GetLog()->Error() << "PerceptorHandler: no suitable child node found!\n";
}

void PerceptorHandler::OnUnlink() {
    mTargetPerceptor.reset();
}

void PerceptorHandler::HandleCollision(boost::shared_ptr<oxygen::Collider> collidee,
                                       dContact& /*contact*/) {
    if (!mTargetPerceptor || !collidee) return;
    // The partner is recorded as its Transform, not as the collider; one without a Transform above
    // it is skipped.
    boost::shared_ptr<oxygen::Transform> partner =
        collidee->FindParentSupportingClass<oxygen::Transform>();
    if (partner) mTargetPerceptor->AddTouchedNode(partner);
}

void CLASS(PerceptorHandler)::DefineClass() {
    AddBaseClass("oxygen/CollisionHandler");
}
