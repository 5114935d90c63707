#ifndef OXYGEN_PHYSICS_COLLIDER_H
#define OXYGEN_PHYSICS_COLLIDER_H

#include <limits>
#include <string>

#include "oxygen/physics/odeobject.h"
#include "oxygen/physics/valuecheck.h"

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
 * offset or size over physics::kMaxBodyExtent, for a static one an offset or a box's side over
 * physics::kMaxCoordinate and a sphere's or capsule's radius over physics::kMaxStaticSphereRadius
 * or physics::kMaxStaticCapsuleRadius (a body deep inside would meet it far out). The placement
 * is checked again as ODE gets it, after every offset on the way down: a geom on a body must sit
 * within physics::kMaxBodyExtent of it, turned by a rotation, and reach no farther from the body's
 * centre than its inertia bears (Body::LeastMoment); a static geom must sit within
 * physics::kMaxCoordinate of the origin. A setter whose value would leave a geom that takes
 * contacts outside that is refused; a static geom that a move above it would take outside keeps its
 * place, with one line. A geom linked where its placement is refused takes no contacts, with one
 * line, until a change mends it. Until the scene sets its size, a shape has none: a point.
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
    /** How far the shape reaches from the centre of the body it is fixed to, m: its offset from
        the body plus its own radius; 0 for a collider that makes no contacts. */
    double GetContactReach() const;
    /** Hands the geom's placement to ODE, relative to its body or (static) in the world, and lets
        it take contacts; false, handing nothing, for a placement ODE cannot take. */
    bool PlaceGeom();
    /** Why ODE could not take a static geom's place were its part's world transform partWorld;
        empty for one it could, for a geom that moves with a body, and for one refused when it
        was linked. */
    std::string StaticPlacementProblem(const salt::Matrix& partWorld) const;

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
    /** The largest size the shape takes, m: physics::kMaxBodyExtent when it moves with a body,
        else staticBound. */
    float MaxSize(float staticBound = std::numeric_limits<float>::max()) const;
    /** The farthest the shape's surface reaches from its own centre, m; -1 for a collider that
        makes no contacts (a ray, a group of colliders). */
    virtual double ShapeRadius() const { return -1.0; }
    /** Why ODE cannot take the geom's placement, its offsets as they stand (the rule of an error
        line after "it "), or empty when it can; lever: also whether the body's inertia bears the
        shape's reach. */
    std::string PlacementProblem(bool lever = true) const;
    /** Why ODE could not take this collider's geom (own: also one refused when linked) or a geom
        below it that takes contacts as their offsets now stand, naming the collider: the rule of
        a setter's refusal; empty when it could. */
    std::string PlacementProblemBelow(bool own = true) const;
    /** Why the body the geom is fixed to does not bear the shape's reach, for a size setter's
        refusal; empty when it does. */
    std::string ReachProblem() const;
    /** PlaceGeom of this collider and of every collider below it (offsets pass down). */
    void PlaceGeoms();
    /** Ends a shape's size setter whose new size is already stored: when the body the geom is
        fixed to bears the shape's reach, hands the size to ODE (apply) and places the geom anew;
        else refused with check's line for what and value() (the caller puts the previous size
        back). */
    template <class Value, class Apply>
    bool TakeShapeSize(const physics::ValueCheck& check, const char* what, Value value,
                       Apply apply) {
        const std::string problem = ReachProblem();
        if (!problem.empty()) return check.Refuse(what, value(), problem);
        if (mODEGeom) {
            apply();
            PlaceGeom();
        }
        return true;
    }
    /** The part: the nearest ancestor that is not a TransformCollider, or null. */
    boost::shared_ptr<zeitgeist::Node> GetPart() const;
    /** The geom's placement in the part's frame: the offsets from the part down to here. */
    salt::Matrix GetPartOffset() const;
    /** A static geom follows a move of the Transform above, or keeps its place (one line) where
        ODE could not take the new one. */
    void UpdateHierarchyInternal() override;

    void ComputeOwnBoundingBox(salt::AABB3& box) const override;

    // Owned; made in OnLink, freed in DestroyODEObject.
    dGeomID mODEGeom = nullptr;

private:
    /** The geom's pose where ODE holds it: relative to its body, or in the world. */
    salt::Matrix GeomPose() const;
    /** Why a geom could not sit at pose (relative to its body, or in the world), or empty. */
    std::string PoseProblem(const salt::Matrix& pose, bool onBody) const;
    /** Writes the line of a placement refused outside a setter, and what it leaves. */
    void RefusePlacement(const char* when, const char* consequence) const;

    // Placement of the geom in the parent's frame (m, rotation block); set by the scene.
    salt::Matrix mOffset = salt::Matrix::GetIdentity();
};

DECLARE_ABSTRACTCLASS(Collider)

}  // namespace oxygen

#endif
