/*
 * Adds a contact's partner to the record unless a scan finds it there already.
 */
#include "oxygen/physics/recorderhandler.h"

namespace oxygen {

void RecorderHandler::HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    (void)contact;
    if (!collidee) return;
    // Compares ownership, not pointers, so no weak entry needs locking, even an expired one.
    for (const auto& recorded : mCollisionSet)
        if (!recorded.owner_before(collidee) && !collidee.owner_before(recorded)) return;
    mCollisionSet.push_back(collidee);
}

void CLASS(RecorderHandler)::DefineClass() {
    AddBaseClass("oxygen/CollisionHandler");
}

}  // namespace oxygen
