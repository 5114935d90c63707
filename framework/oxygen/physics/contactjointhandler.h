#ifndef OXYGEN_PHYSICS_CONTACTJOINTHANDLER_H
#define OXYGEN_PHYSICS_CONTACTJOINTHANDLER_H

#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

class Space;
class World;

/**
 * Makes the contact joints of its collider's contacts, with its surface parameters combined
 * with the partner's (physicsparams.h states the rule). Not symmetric: it acts on the contacts
 * in which its collider is the first of the pair.
 */
class ContactJointHandler : public CollisionHandler {
public:
    ContactJointHandler();
    ~ContactJointHandler() override = default;

    void HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) override;

    dSurfaceParameters& GetSurfaceParameter() { return mSurfaceParameter; }
    const dSurfaceParameters& GetSurfaceParameter() const { return mSurfaceParameter; }

    /** Combines two surfaces into the surface of their contact. */
    static void CalcSurfaceParam(dSurfaceParameters& surface, const dSurfaceParameters& own,
                                 const dSurfaceParameters& other);

    /** Caches the collider (the parent), the scene's world and the collider's space. */
    void OnLink() override;
    void OnUnlink() override;

protected:
    // Cached on link, dropped on unlink.
    boost::shared_ptr<Collider> mCollider;
    boost::shared_ptr<World> mWorld;
    boost::shared_ptr<Space> mSpace;
    // This handler's surface; set by the scene.
    dSurfaceParameters mSurfaceParameter;
};

DECLARE_CLASS(ContactJointHandler)

}  // namespace oxygen

#endif
