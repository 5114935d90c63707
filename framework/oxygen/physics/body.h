#ifndef OXYGEN_PHYSICS_BODY_H
#define OXYGEN_PHYSICS_BODY_H

#include <string>

#include "oxygen/physics/odeobject.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

/**
 * A rigid body of ODE, the child of the Transform it moves: made on link at that Transform's
 * world pose in the scene's World, and after each physics step the Transform takes its pose. A
 * body whose pose is refused when it is linked (see SetPosition) is not made: the part stays out
 * of the physics, and its colliders are static (with the bounds of a moving body's).
 * Positions are world coordinates in m, velocities world m/s and rad/s, forces N and N m.
 *
 * Script functions (mass in kg, lengths in m):
 *   setMass m                           total mass, the inertia scaled along
 *   setBoxTotal m x y z                 a box of that total mass and those side lengths
 *   setSphereTotal m r                  a sphere
 *   setCappedCylinderTotal m r length   a capsule along the body's z axis
 */
class Body : public ODEObject {
public:
    Body() = default;
    ~Body() override = default;

    dBodyID GetODEBody() const { return mODEBody; }
    /** The Body node of an ODE body, or null. */
    static boost::shared_ptr<Body> GetBody(dBodyID body);
    /** The first direct child of node whose class is exactly Body, not a derived one (a ball's
        own body class is not a robot part's body), or null. */
    static boost::shared_ptr<Body> GetPlainChild(const zeitgeist::Node& node);

    salt::Vector3f GetPosition() const;
    /** The pose and motion setters refuse (false, one error line, nothing changed) what ODE
        cannot take (valuecheck.h): a value that is not finite, a position farther than
        physics::kMaxCoordinate from the origin, a rotation block that is no rotation. */
    bool SetPosition(const salt::Vector3f& pos);
    /** The rotation block (body frame to world frame); the translation is zero. */
    salt::Matrix GetRotation() const;
    /** Takes the rotation block of rot. */
    bool SetRotation(const salt::Matrix& rot);
    salt::Vector3f GetVelocity() const;
    bool SetVelocity(const salt::Vector3f& vel);
    salt::Vector3f GetAngularVelocity() const;
    bool SetAngularVelocity(const salt::Vector3f& vel);

    /** The pose as one matrix: rotation and position. */
    const salt::Matrix& GetWorldTransform() const override;
    bool HasOwnWorldTransform() const override { return true; }
    /** Places the body (rotation and position), refusing a pose as SetRotation and SetPosition
        do. */
    void SetWorldTransform(const salt::Matrix& transform) override;

    void Enable();
    void Disable();
    bool IsEnabled() const;
    void SetAutoDisable(bool on);

    /** Adds a force (N) or torque (N m) in world coordinates for the next step only. */
    bool AddForce(const salt::Vector3f& force);
    bool AddTorque(const salt::Vector3f& torque);

    float GetMass() const;
    /** The smallest principal moment of inertia ODE holds for the body, kg m^2 (0 without a
        body). The masses the setters hand ODE are centred on the body and along its axes, so
        the diagonal of their inertia holds the principal moments. */
    double GetSmallestMoment() const;
    /** The smallest moment of inertia a body needs, kg m^2, for a contact shape or a joint's
        anchor reaching reach m from its centre (0: none): physics::kMinInertia, and
        physics::kMinLeverMass per square metre of reach. */
    static double LeastMoment(double reach);
    /** Why a body whose smallest moment is moment does not bear a contact or a joint holding it
        reach m from its centre: the end of an error line's rule ("which needs ..."), or empty
        when it does. */
    static std::string LeverProblem(double moment, double reach);
    /** The mass setters refuse (false, one error line, nothing changed) a mass under
        physics::kMinMass, a non-finite value, sizes under physics::kMinMassLength (a capsule's
        length may be 0) or over physics::kMaxBodyExtent, and a mass whose inertia, as ODE gets
        it, is under LeastMoment of the farthest reach of the body's colliders and of the joint
        anchors it holds. A mass taken lets
        colliders refused for its inertia take contacts. SetMass sets the total mass, scaling
        the inertia along. */
    bool SetMass(float mass);
    bool SetBoxTotal(float mass, const salt::Vector3f& size);
    bool SetSphereTotal(float mass, float radius);
    bool SetCappedCylinderTotal(float mass, float radius, float length);

    void OnLink() override;
    void DestroyODEObject() override;

protected:
    /** Follows a move of the Transform above. */
    void UpdateHierarchyInternal() override;

private:
    /** Hands mass to ODE unless its inertia is too small for the body's colliders (check's
        line). */
    bool ApplyMass(const physics::ValueCheck& check, const dMass& mass);
    void ApplyRotation(const salt::Matrix& rot);

    // Owned by the World; made in OnLink, freed in DestroyODEObject (or with the World).
    dBodyID mODEBody = nullptr;
    // The pose last read by GetWorldTransform.
    mutable salt::Matrix mPose;
};

DECLARE_CLASS(Body)

}  // namespace oxygen

#endif
