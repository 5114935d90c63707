#ifndef OXYGEN_PHYSICS_COLLISIONHANDLER_H
#define OXYGEN_PHYSICS_COLLISIONHANDLER_H

#include <ode/ode.h>

#include "oxygen/basenode.h"

namespace oxygen {

class Collider;

/**
 * Reacts to the contacts of its collider, whose direct child it is. Per contact the collision
 * pass runs every handler of the pair's first collider, then the symmetric handlers of the
 * second. Handlers must work without running this base's OnLink.
 */
class CollisionHandler : public BaseNode {
public:
    CollisionHandler() = default;
    ~CollisionHandler() override = default;

    /** One contact with the partner collider; contact is ODE's record of it. */
    virtual void HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) = 0;

    /** Symmetric handlers also see the contacts in which their collider is the second. */
    bool IsSymmetricHandler() const { return mSymmetric; }
    void SetSymmetricHandler(bool symmetric) { mSymmetric = symmetric; }

private:
    // Set by derived classes' constructors.
    bool mSymmetric = true;
};

DECLARE_ABSTRACTCLASS(CollisionHandler)

}  // namespace oxygen

#endif
