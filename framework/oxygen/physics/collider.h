#ifndef OXYGEN_PHYSICS_COLLIDER_H
#define OXYGEN_PHYSICS_COLLIDER_H

#include "oxygen/physics/odeobject.h"

namespace oxygen {

/**
 * An ODE collision geom: the shape of one part. On link the geom is made (CreateGeom), put in
 * the space of the nearest Space above (else the scene's space) and fixed to the Body that is a
 * direct child of the part, the collider's parent (scene files list the Body before the
 * collider). Without such a body the geom is static, placed at the part's world transform, and
 * it follows later moves of the Transforms above.
 *
 * Offset: setPosition and setRotation place the geom in its parent's frame, so a shape need not
 * sit at its part's centre. Between the part and the collider there may be TransformColliders,
 * whose offsets come first: the geom sits at the part's frame times every offset on the way
 * down. A geom fixed to a body keeps that offset from the body. A plane takes no offset: its
 * parameters are world coordinates.
 *
 * Contacts: per contact of a colliding pair the collision pass calls OnCollision of the pair's
 * first collider (every handler) and then OnSymmetricCollision of the second (only the handlers
 * that declare themselves symmetric). The handlers are the collider's direct CollisionHandler
 * children, run in child order; the contact is ODE's record of it, seen from the first collider.
 *
 * Values ODE cannot take are refused with one error line (valuecheck.h), keeping the previous
 * one: any value that is not finite; for a collider moving with a body (its part has a Body) an
 * offset or size over physics::kMaxBodyExtent, for a static one an offset over
 * physics::kMaxCoordinate.
 *
 * Script functions:
 *   setPosition x y z   offset of the geom in its parent's frame, m
 *   setRotation x y z   rotation of the geom in its parent's frame, degrees about x, then y, then
 *                       z (fixed axes, as Transform's setLocalRotation)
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

    /** Offset in the parent's frame; refused (false, logged) beyond the bound above, and for a
        collider that takes no offset. */
    bool SetPosition(const salt::Vector3f& pos);
    /** Rotation in the parent's frame, degrees about x, y, z; refused like SetPosition. */
    bool SetRotation(const salt::Vector3f& degrees);
    /** The geom's placement in its parent's frame (rotation and offset). */
    const salt::Matrix& GetOffset() const { return mOffset; }

    void OnLink() override;
    void DestroyODEObject() override;

protected:
    /** False for a shape placed by its own parameters alone (a plane). */
    virtual bool TakesOffset() const { return true; }
    /** Makes the geom of this collider's shape (outside any space), or null. */
    virtual dGeomID CreateGeom() { return nullptr; }
    /** The body the geom moves with: the Body child of the part, or null. */
    virtual dBodyID FindBody();
    /** True when the geom moves with a body, or will: its part has a Body. */
    bool MovesWithBody() const;
    /** The largest size the shape takes, m: kMaxBodyExtent when it moves with a body. */
    float MaxSize() const;
    /** Puts the geom where the offsets say: relative to its body or (static) to the part's
        world transform. */
    void PlaceGeom();
    /** PlaceGeom of this collider and of every collider below it (offsets pass down). */
    void PlaceGeoms();
    /** The part: the nearest ancestor that is not a TransformCollider, or null. */
    boost::shared_ptr<zeitgeist::Node> GetPart() const;
    /** The geom's placement in the part's frame: the offsets from the part down to here. */
    salt::Matrix GetPartOffset() const;
    /** A static geom follows a move of the Transform above. */
    void UpdateHierarchyInternal() override;
    void ComputeOwnBoundingBox(salt::AABB3& box) const override;

    // Owned; made in OnLink, freed in DestroyODEObject.
    dGeomID mODEGeom = nullptr;

private:
    // Placement of the geom in the parent's frame (m, rotation block); set by the scene.
    salt::Matrix mOffset = salt::Matrix::GetIdentity();
};

DECLARE_ABSTRACTCLASS(Collider)

}  // namespace oxygen

#endif
