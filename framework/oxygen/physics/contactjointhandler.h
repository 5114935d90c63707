#ifndef OXYGEN_PHYSICS_CONTACTJOINTHANDLER_H
#define OXYGEN_PHYSICS_CONTACTJOINTHANDLER_H

#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

class Space;
class World;

/**
 * Makes the contact joints of its collider's contacts. Not symmetric: it acts on the contacts in
 * which its collider is the first of the pair; for the others the partner's handler acts.
 *
 * A contact joint is made only when the partner collider has a ContactJointHandler among its
 * direct children (a collider without one is a sensor that things pass through), at least one
 * of the two geoms moves with a body, and neither geom is a ray (a ray senses, it never pushes).
 * The joint goes into the contact group of this collider's space, which the scene empties after
 * every world step, and is attached with this collider's body first and the partner's second
 * (a missing body attaches it to the static world). Both bodies are of the joint's world: a
 * scene's geoms share spaces only with geoms of the same scene (ODEObject::GetSpace).
 *
 * Force feedback: a derived handler that wants the force of a contact gives the joint that
 * CreateContactJoint returns a dJointFeedback record (dJointSetFeedback); ODE writes the forces
 * into it during the world step of the same physics step. The record must keep its address
 * until that step is over; storage that is emptied before each collision pass (in
 * PrePhysicsUpdateInternal) and never moves its records meets that.
 *
 * Surface of a contact (CalcSurfaceParam, from this handler's surface and the partner's):
 * - friction: a surface's default is one that never slips (infinite mu); against such a surface
 *   the other's mu holds, two finite ones meet at their geometric mean (two equal surfaces keep
 *   their mu) and a frictionless surface makes the contact frictionless. A finite mu bounds the
 *   friction by mu times the normal force in both directions (ODE's friction pyramid); an
 *   infinite one leaves the friction unbounded;
 * - bounce: on when either surface bounces; when both do, the larger restitution and the larger
 *   minimum speed (the contact settles below either surface's threshold);
 * - softness: soft ERP and soft CFM on when either surface asks; when both do, the mean of the
 *   ERPs and the sum of the CFMs (two compliant layers in series: two equal surfaces make a
 *   contact twice as compliant with the same damping ratio);
 * - slip: on when either surface asks; when both do, the sum (slips in series add up).
 * A feature only one surface enables takes that surface's value: the other counts as rigid,
 * free of slip and not bouncing. A soft CFM or slip is at least the world's CFM
 * (physics::kWorldCFM), which ODE gives the rows of a surface without the mode: at 0 the rows of
 * a face's several contacts make the step's system singular.
 *
 * Script functions (this handler's surface; each checks its argument and returns false,
 * changing nothing, on a bad call; a value out of range writes one error line, valuecheck.h):
 *   setContactFrictionMu mu      Coulomb friction coefficient, >= 0, or inf: never slips
 *   setContactBounceMode on      bounce on or off (true/false)
 *   setContactBounceValue e      restitution, 0 (none) .. 1 (elastic)
 *   setMinBounceVel v            slowest approach that bounces at all, m/s, >= 0
 *   setContactSoftERPMode on     own error reduction for the contact on or off
 *   setContactSoftERP erp        share of the penetration corrected per step, 0 .. 1
 *   setContactSoftCFMMode on     own constraint force mixing (softness) on or off
 *   setContactSoftCFM cfm        constraint force mixing, 0 (rigid) .. physics::kMaxContactSoftCFM
 *   setContactSlipMode on        force-dependent slip on or off
 *   setContactSlip slip          slip in both friction directions, (m/s)/N, >= 0
 */
class ContactJointHandler : public CollisionHandler {
public:
    ContactJointHandler();
    ~ContactJointHandler() override = default;

    /** Makes the contact joint (CreateContactJoint). */
    void HandleCollision(boost::shared_ptr<Collider> collidee, dContact& contact) override;

    dSurfaceParameters& GetSurfaceParameter() { return mSurfaceParameter; }
    const dSurfaceParameters& GetSurfaceParameter() const { return mSurfaceParameter; }

    /** Combines two surfaces into the surface of their contact (the rule above). */
    static void CalcSurfaceParam(dSurfaceParameters& surface, const dSurfaceParameters& own,
                                 const dSurfaceParameters& other);

    /** Surface setters; the value setters refuse a value out of range (false). */
    bool SetContactFrictionMu(float mu);
    void SetContactBounceMode(bool on);
    bool SetContactBounceValue(float restitution);
    bool SetMinBounceVel(float speed);
    void SetContactSoftERPMode(bool on);
    bool SetContactSoftERP(float erp);
    void SetContactSoftCFMMode(bool on);
    bool SetContactSoftCFM(float cfm);
    void SetContactSlipMode(bool on);
    bool SetContactSlip(float slip);

    /** Caches the collider (the parent), the scene's world and the collider's space. */
    void OnLink() override;
    void OnUnlink() override;
    /** Refreshes the cache of OnLink (the tree may have changed since). */
    void UpdateCached() override;

protected:
    /** Makes and attaches the contact joint of one contact, the surface combined with the
        partner's, when the rules above allow one; the joint, or 0 when none was made. Caches
        the partners first when OnLink did not. */
    dJointID CreateContactJoint(const boost::shared_ptr<Collider>& collidee, dContact& contact);

    // Cached on link, dropped on unlink.
    boost::shared_ptr<Collider> mCollider;
    boost::shared_ptr<World> mWorld;
    boost::shared_ptr<Space> mSpace;
    // This handler's surface; set by the scene.
    dSurfaceParameters mSurfaceParameter;

private:
    void CachePartners();
    void SetMode(int flags, bool on);
};

DECLARE_CLASS(ContactJointHandler)

}  // namespace oxygen

#endif
