#ifndef OXYGEN_PHYSICS_VALUECHECK_H
#define OXYGEN_PHYSICS_VALUECHECK_H

#include <string>

#include "salt/matrix.h"
#include "zeitgeist/leaf.h"

namespace oxygen {
namespace physics {

/**
 * The checks of a value a wrapper hands ODE (the bounds are in physicsparams.h). A refused value
 * changes nothing: the setter keeps the previous one and the check writes one error line naming
 * the setter, the node and the value:
 *   (<class>) ERROR: <method> of '<full path>' refused the <what> <value>[ <unit>]: <rule>
 * Every check answers true when the value is taken. Where a refusal cannot keep a previous value
 * (a body or geom being made), the line says what it leaves instead.
 *
 * ODE keeps its assertions: a value it refuses ends the process ("ODE INTERNAL ERROR"). A value
 * is checked as ODE gets it, at the call: after a turn into world coordinates, a product of
 * offsets, or a derivation such as the inertia of a mass shape; and a setter's own value is
 * checked where it is set, so that the line names it. What ODE refuses, call by call, and the
 * check that keeps it from ODE:
 * - dJointAttach: one body on both sides ("can't have body1==body2"), a body of another world
 *   ("joint and bodies must be in same world"), a hinge-2 joint with one body ("joint can not be
 *   attached to just one body"). A contact joint's bodies are of one world: a scene's geoms share
 *   spaces only with its own (ODEObject::GetSpace).
 * - What ODE computes at dJointAttach (setRelativeValues; with the world first it holds the body
 *   as its first and marks the joint reversed) for a joint attached afresh, the defaults of what
 *   a scene leaves unset:
 *   - ball, hinge, universal, hinge-2: the anchor at the first body's centre; reversed, at the
 *     world's origin (the joint then pulls the body there);
 *   - hinge, slider: the axis along the x of the body it holds first;
 *   - universal: the first axis along the first body's x, the second along the second body's y
 *     (the world's y without one); reversed, the first axis is the world's y and the second the
 *     body's x. The rest rotations come from the two (dRFrom2Axes): for parallel ones ODE says
 *     "zero length vector" and keeps garbage, and the step aborts ("!bSafeNormalize3Fault");
 *   - hinge-2: the first axis along the first body's x, the second along the second body's y;
 *     parallel ones abort the attach ("Hinge2 axes must be chosen to be linearly independent");
 *   - slider: the offset of the bodies (to the world: the body's place); fixed: nothing until
 *     dJointSetFixed keeps the offset and the relative turn.
 *   Attached again, a joint keeps its anchor and axes relative to the old bodies and reads them
 *   against the new ones: the wrapper attaches a fresh joint instead (same parameters), and
 *   where a two-axis joint's defaults are parallel it attaches while the first body shares the
 *   second's turn (the world's for none), turning it back before the axes are handed.
 * - dJointSet*Anchor: the point, relative to each body (to the world: the point itself). Any
 *   value is taken, but one that is not finite, or farther from a body the joint holds it for
 *   than the body's inertia bears, spoils the step (below). A hinge's and a universal joint's
 *   rest rotation is taken anew; a hinge-2's frame is derived again from the axes it holds,
 *   which must not be parallel then.
 * - dJointSet*Axis, dJointSetHinge2Axes: the direction normalised, relative to the first body
 *   (the second axis to the second body); one that normalises to nothing, being zero or not
 *   finite, aborts ("!bSafeNormalize3Fault"). A universal joint takes one axis at a time, against
 *   the other it holds: the wrapper orders them so that it never holds two parallel ones; a
 *   hinge-2 joint takes both.
 *   All of these are judged together, as ODE will step the joint (Joint::Judge): after each
 *   setter, and before each step for a joint a setter left in a state ODE cannot step; the axes
 *   are checked in world coordinates after the turn, as unit vectors.
 * - dJointSet*Param: a force limit under 0 or a fudge factor outside 0..1 is ignored, and so are
 *   crossed stops (the joint turns freely: judged with the joint); a value that is not finite, a
 *   negative constraint force mixing, a stop of a turning axis beyond a half turn (ODE's angles
 *   run from -180 to 180 degrees: the stop is never met or always passed) and a sliding axis'
 *   stop far along it (the joint is pushed back at the stop's ERP times the distance per step)
 *   spoil the step. The setters refuse them, and an axis the joint does not have; the code's own
 *   parameter numbers are its to get right.
 * - dJointCreateContact: a contact softer than physics::kMaxContactSoftCFM lets the robot through
 *   the ground, a far softer one spoils the step, and one whose soft CFM or slip is 0 makes the
 *   rows of a face's contacts singular ("!bSafeNormalize4Fault" within a step): ContactJointHandler
 *   hands at least physics::kWorldCFM.
 * - dBodySetMass: a mass not over 0 ("mass must be > 0"), an inertia that is not positive
 *   definite ("inertia must be positive definite"), a centre of mass off the body's origin ("The
 *   centre of mass must be at the origin."), each ending in "dMassCheck(mass)". The shapes here
 *   are centred; a mass, a size and the inertia they make are bounded (Body).
 * - dBodySetRotation: a block whose quaternion is zero or not finite ("!bSafeNormalize4Fault"):
 *   Rotation, which also refuses a mirror image (ODE's quaternion of it is another turn).
 *   dBodySetPosition, dBodySet*Vel, dBodyAdd*: any value is taken; one that is not finite spoils
 *   the step: Finite, Near. (Finite extremes, a speed or force near the float's largest, make the
 *   solver fail too; nothing bounds them.)
 * - dCreate*, dGeom*Set*: a radius, side or length under 0 ("Bad argument(s)"): Positive,
 *   InRange. dGeomSetPosition, dGeomSetRotation and dGeomSetBody on a plane ("geom must be
 *   placeable"), dGeomSetOffset* on a geom without a body ("geom must be on a body"): a plane is
 *   never placed, an offset only set on a geom with a body (Collider). dSpaceAdd of a geom in a
 *   space ("geom is already in a space"): a geom is added once, when made. Changing a space
 *   while it collides ("Invalid operation for locked space"): the handlers make only contact
 *   joints.
 * - dCollide: no contacts asked for ("no contacts requested"): physics::kMaxContactsPerPair.
 * - dWorldStep: a step that is not over 0 ("stepsize must be > 0"): World::Step. Within the step:
 *   a body's orientation that turned not finite ("!bSafeNormalize4Fault"), a contact's bounce
 *   speed under 0 ("contact.surface.bounce_vel >= 0"), and a system too ill-conditioned to solve
 *   ("LCP internal error", then a body's state not finite): every value above finite, positions
 *   and anchors within physics::kMaxCoordinate, a collider on a body within
 *   physics::kMaxBodyExtent of it and no larger, a static sphere or capsule no larger than
 *   physics::kMaxStaticSphereRadius or physics::kMaxStaticCapsuleRadius (a body deep inside one
 *   meets it halfway to its surface, far out on its lever), a static box's side within
 *   physics::kMaxCoordinate (a part inside is met at the rounding of its faces) and a part's
 *   contacts with a static box on the part (Space::CollideGeoms), a body's inertia at least
 *   physics::kMinInertia and at least physics::kMinLeverMass per square metre its colliders and
 *   joint anchors reach (Body::LeastMoment).
 */
class ValueCheck {
public:
    /** Checks for node's method (its script name where it has one); a consequence, when given,
        follows every refusal's rule ("; <consequence>"): what a refusal leaves that is not the
        previous value. */
    ValueCheck(const zeitgeist::Leaf& node, const char* method, const char* consequence = nullptr)
        : mNode(node), mMethod(method), mConsequence(consequence) {}

    /** Writes the error line of a refused value (already written as text); false. */
    bool Refuse(const std::string& what, const std::string& value, const std::string& rule) const;

    /** A finite value from low to high. */
    bool InRange(const char* what, float value, float low, float high, const char* unit) const;
    /** A finite value over 0 and at most high. */
    bool Positive(const char* what, float value, float high, const char* unit) const;
    bool Finite(const char* what, float value, const char* unit) const;
    bool Finite(const char* what, const salt::Vector3f& value, const char* unit) const;
    /** A finite point or offset no farther than maxDistance from the origin of its frame. */
    bool Near(const char* what, const salt::Vector3f& value, float maxDistance,
              const char* unit) const;
    /** A finite direction of at least kMinAxisLength. */
    bool Direction(const char* what, const salt::Vector3f& value) const;
    /** A finite rotation block, a rotation within kRotationTolerance (see IsRotation). */
    bool Rotation(const char* what, const salt::Matrix& value) const;
    /** A pose taken whole or not at all: its rotation and its position within kMaxCoordinate,
        each refused with its own line. */
    bool Pose(const salt::Matrix& value) const;

    /** Whether a block is a finite rotation, within kRotationTolerance: unit columns at right
        angles, right-handed (no mirror image). */
    static bool IsRotation(const salt::Matrix& value);
    /** A vector's length, in double: the squares of large float components overflow a float. */
    static double Length(const salt::Vector3f& value);

    /** A value as the error lines write it: a vector as "(x y z)". */
    static std::string Text(float value);
    static std::string Text(double value);
    /** A value beside a bound it passes, with the digits that tell the two apart. */
    static std::string TextBeside(double value, double bound);
    static std::string Text(const salt::Vector3f& value);

private:
    /** Refuse, with the unit (if any) after the value. */
    bool RefuseIn(const char* what, const std::string& value, const char* unit,
                  const std::string& rule) const;

    const zeitgeist::Leaf& mNode;
    const char* const mMethod;
    const char* const mConsequence;
};

}  // namespace physics
}  // namespace oxygen

#endif
