#ifndef OXYGEN_PHYSICS_SPACE_H
#define OXYGEN_PHYSICS_SPACE_H

#include "oxygen/physics/odeobject.h"
#include "oxygen/physics/physicsparams.h"

namespace oxygen {

class Collider;

/**
 * An ODE collision space with its group of contact joints. The scene's top-level space (the
 * scene's child "space") runs the collision pass of the whole scene; every other Space is
 * nested in the space above it in the same scene and groups the geoms of one object, for
 * instance one robot ("spacenao"): they collide with everything outside the space but never with
 * each other.
 *
 * Collision pass: every pair of geoms whose boxes overlap, except two static geoms and two
 * bodies joined by a joint, gets at most kMaxContactsPerPair contacts; for each contact the
 * handlers of the pair's first collider run, then the symmetric handlers of the second
 * (Collider::OnCollision, Collider::OnSymmetricCollision). The handlers make the contact joints,
 * which live until ReleaseContacts after the world step. A contact of a static box with a box or
 * capsule on a body always lies on the part (ODE, on a tie of the two boxes' faces, may put it on
 * the static box's face, as far out on the part's lever as the part lies deep).
 */
class Space : public ODEObject {
public:
    Space() = default;
    ~Space() override;

    dSpaceID GetODESpace() const { return mODESpace; }
    dJointGroupID GetODEJointGroup() const { return mContactGroup; }

    /** The collision pass over this space and every space nested in it. */
    void Collide();
    /** Frees the contact joints of this space and of every space nested in it. */
    void ReleaseContacts();
    /** True when this space, or one nested in it, holds a geom without a body. */
    bool HasStaticGeometry() const;

    /** The Space node of an ODE space, or null for a space no Space node made. */
    static Space* GetSpaceNode(dSpaceID space);

    void OnLink() override;
    void DestroyODEObject() override;

private:
    static void NearCallback(void* data, dGeomID o1, dGeomID o2);
    void CollideGeoms(dGeomID o1, dGeomID o2);

    // Owned; made in OnLink, freed in DestroyODEObject.
    dSpaceID mODESpace = nullptr;
    dJointGroupID mContactGroup = nullptr;
    // Contacts of the pair being handled (the pass needs no allocation).
    dContact mContacts[physics::kMaxContactsPerPair];
};

DECLARE_CLASS(Space)

}  // namespace oxygen

#endif
