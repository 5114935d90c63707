#ifndef OXYGEN_PHYSICS_COLLIDER_H
#define OXYGEN_PHYSICS_COLLIDER_H

#include "oxygen/physics/odeobject.h"

namespace oxygen {

/**
 * An ODE collision geom. On link the geom is made (CreateGeom), put in the space of the nearest
 * Space above (else the scene's space) and fixed to the Body of the Transform that holds the
 * collider; without such a body it is static and placed at the collider's world transform.
 * Its handlers are its direct CollisionHandler children.
 */
class Collider : public ODEObject {
public:
    Collider() = default;
    ~Collider() override;

    dGeomID GetODEGeom() const { return mODEGeom; }
    /** The Collider node of an ODE geom, or null. */
    static boost::shared_ptr<Collider> GetCollider(dGeomID geom);

    /** A contact in which this collider is the first of the pair: runs every handler. */
    virtual void OnCollision(boost::shared_ptr<Collider> collidee, dContact& contact);
    /** A contact in which this collider is the second: runs only the symmetric handlers. */
    void OnSymmetricCollision(boost::shared_ptr<Collider> collidee, dContact& contact);

    void OnLink() override;
    void DestroyODEObject() override;

protected:
    /** Makes the geom of this collider's shape (outside any space), or null. */
    virtual dGeomID CreateGeom() { return nullptr; }
    /** The body the geom moves with: the Body child of the collider's parent, or null. */
    virtual dBodyID FindBody();
    /** A static geom follows a move of the Transform above. */
    void UpdateHierarchyInternal() override;
    void ComputeOwnBoundingBox(salt::AABB3& box) const override;

    // Owned; made in OnLink, freed in DestroyODEObject.
    dGeomID mODEGeom = nullptr;
};

DECLARE_ABSTRACTCLASS(Collider)

}  // namespace oxygen

#endif
