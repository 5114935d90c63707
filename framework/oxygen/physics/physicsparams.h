#ifndef OXYGEN_PHYSICS_PHYSICSPARAMS_H
#define OXYGEN_PHYSICS_PHYSICSPARAMS_H

#include <ode/ode.h>

/**
 * The tunable values of the physics, each chosen once here with its reason. They must keep the
 * 4.6 kg humanoid with 22 motorised hinges standing and walking on its 20 ms control cycle, at
 * as little cost per cycle as that allows.
 *
 * Where things live: the active scene "/usr/scene/" holds its World as the child "world" and its
 * top-level Space as the child "space" (created by spark.rb). Every other Space is nested in the
 * space of its nearest Space ancestor within the same scene, or in the scene's space (a scene
 * nested in another keeps its geoms apart from the outer one's); a nested space groups the parts
 * of one object (one robot: "spacenao"), whose geoms never collide with each other.
 *
 * Network mode: the robot is imported there too but nothing drives it. The scene server steps
 * the physics only while the scene holds static geometry (a collider without a body, such as
 * the field's ground plane), so a scene without a field costs no physics time and its bodies
 * never fall, drift or turn non-finite.
 */
namespace oxygen {
namespace physics {

// Gravity along world z, m/s^2: the field is the x-y plane, z up.
constexpr double kGravityZ = -9.81;

// Step function: the exact LCP solver (dWorldStep), not QuickStep. The robot's chains put
// 0.01 m joint spheres (inertia ~3e-6 kg m^2) between parts of over 1 kg; QuickStep's iterations
// cannot carry a motor's torque through such a light link: a 1 kg lever fixed to one, on a hinge
// whose motor holds still, hangs straight down within 2 s at 20 to 500 iterations, also with ten
// sub-steps, and with the inertia of a 5 cm box it still sags at 500. The standing robot folds or
// is thrown up within half a second. dWorldStep holds it rigidly; its cost is ~0.6 ms per step
// of the awake standing robot (most of it the LCP's factorisations and solves for the 22 motor
// rows and the contact normals), nothing once the robot rests and is auto-disabled.
// Physics steps per simulation cycle: four of 5 ms. A 20 ms step finds a foot landing at 0.5 to
// 0.8 m/s only once it is up to 12 mm deep (median 4 mm under the walking robot's lower foot
// corner) and lifts it out over several steps, while the gait lifts the other foot 2 to 5 cm; the
// agent's hopping gait then tipped over its toes at the walk's stop in 49 of 239 walks. At 5 ms
// the feet sink at most 4.5 mm (median 1.2) and 18 of 240 walks on the same seeds fell (three
// steps: 14 of 120). Each step costs the same, so a cycle costs four. The pre-physics hook runs
// before every step: contact lists and "FRP" hold the last 5 ms step, and the ball's force steps
// are 5 ms steps.
constexpr int kSubStepsPerCycle = 4;

// Global error reduction: ODE's recommended 0.2 pulls joint drift back within a few steps
// without making the joints stiff springs.
constexpr double kWorldERP = 0.2;
// Global constraint force mixing: ODE's double-precision default, joints stay rigid.
// Determinism: the exact solver, simple spaces (pair order by insertion, no hashing) and no
// random reordering make a scene built the same way step bit-identically.
constexpr double kWorldCFM = 1e-10;
// Contact surface layer, m: resting objects sink this deep so contacts do not flicker.
constexpr double kContactSurfaceLayer = 0.001;
// Fastest correction of contact penetration, m/s: keeps a foot that sank in from being shot up.
constexpr double kContactMaxCorrectingVel = 1.0;

// Contact points per colliding geom pair: four corners keep a box foot flat on the ground.
constexpr int kMaxContactsPerPair = 4;
// How far a contact point may lie outside the part's box and still be on it, m: far above the
// rounding of a point anywhere within kMaxCoordinate (1e5 m times 1e-16), far below any part.
constexpr double kContactOnPartTolerance = 1e-6;

// Default contact surface of a ContactJointHandler: friction that never slips, a soft contact
// (its own ERP/CFM) to spread the weight over the contact points, and no bounce unless a scene
// asks for it. The league's soles do not slip: in the recorded server session 243 of 619 foot
// force readings carry a tangential force of up to 50 N (median 9.5 N) at a normal force under
// 2 N, which no Coulomb friction gives. With Coulomb friction of mu 1 the agent's hopping gait
// lost its grip whenever a foot was lightly loaded: the stance foot spun 4-10 degrees about z at
// each weight transfer, the heading wandered by up to 30 degrees, and the robot fell in 11 of 12
// 20 s walks (about one in seven since, all as the walk stops). A scene may still give a surface
// a finite coefficient.
constexpr double kContactMu = dInfinity;
constexpr double kContactSoftERP = 0.2;
constexpr double kContactSoftCFM = 1e-4;
// Softest contact a surface may ask for (its CFM; two surfaces add theirs): with 0.5 on the ground
// and the soles the robot sank 14 cm, from 1 it fell through the ground, and a CFM of 1e6 aborted
// ODE. At 0.1 on both it stands 2 cm lower than on the default surface.
constexpr float kMaxContactSoftCFM = 0.1f;
constexpr double kContactBounce = 0.0;
// Slowest impact, m/s, that bounces at all: below it an object comes to rest.
constexpr double kContactBounceVel = 0.1;
// How two surfaces combine into one contact (ContactJointHandler::CalcSurfaceParam): friction
// is the geometric mean of two finite coefficients, the finite one against a surface that never
// slips, zero against a frictionless one; bounce the larger, softness the mean of the two ERPs
// and the sum of the two CFMs (springs in series), a CFM or slip never under kWorldCFM (a box
// resting in slip mode with a slip of 0 aborted ODE within a step).

// Share of the excess motor force ODE applies in the step that takes a joint off its stop
// (dParamFudgeFactor). ODE's default 1 throws such a joint across its range in one step: a hip
// at its 1-degree stop jumped 76 degrees in the 20 ms after its command reversed, which tipped
// the walking robot over. ODE's documented remedy is a smaller factor: at 0.05 a joint stays on
// its stop for a step, at 0.1 it leaves about as commanded (2.8 degrees in the first step where
// 1.9 are asked).
constexpr double kJointFudgeFactor = 0.1;

// Lightest mass a body takes, kg: a tenth of a gram, far under any real part (the lightest
// shipped ones are the 26 g ball and the 35 g elbows). Far lighter parts break the solver: a
// robot part of 1e-7 kg makes the LCP fail, one of 1e-10 kg aborts ODE within half a second.
constexpr float kMinMass = 1e-4f;

// Bounds of the values the wrappers hand ODE (see valuecheck.h): ODE keeps its internal
// assertions, and a value beyond one of these ends the whole process within seconds. Each is far
// beyond anything on the 30 x 20 m field, and the limit it guards was found by stepping the robot
// standing on the field with the ball, 5 s after the value was set.

// Farthest a body or a static collider (a plane included) sits from the origin, a Transform from
// the node above it, and a joint's anchor from the frame it is given in and from each body it
// holds, m. A body alone takes any finite position, but a joint spanning 1e7 m (a thigh's anchor
// 1e7 m off, or a leg placed at 5e28 m by a template's sign) makes ODE's solver fail and abort.
// Within it, how far out an anchor may lie on a body is kMinLeverMass's: the robot's thigh
// anchored 3e4 m out made the solver fail. It also bounds a static box's side: ODE meets a part
// inside a box at the rounding of the box's faces, and from sides of 1e12 m that is more than a
// contact's tolerance on the part (kContactOnPartTolerance), and ODE aborted.
constexpr float kMaxCoordinate = 1e5f;
// Largest size of a collider fixed to a body, and its offset from the body after every offset on
// the way down, m; also the largest side, radius or length of a body's mass shape. A shape far
// larger than its part's mass turns the contacts into long levers on a tiny inertia: the 50 g
// neck with a capsule of radius 100 m, a foot with a 1000 m box, the ball with a sphere of radius
// 1e18 m abort ODE. Within it, the lever a body's inertia bears is kMinLeverMass's. The largest
// moving shape on the field is the robot's 0.18 m torso. It also bounds a slider's stop from its
// start: a joint far outside its stop is pushed back at the stop's ERP times the distance per
// step, and a stop 1e5 m out threw the robot at 5e5 m/s.
constexpr float kMaxBodyExtent = 10.0f;
// Largest radius of a static sphere and of a static capsule (a collider without a body), m. What
// bounds them is a body deep inside: ODE puts the contact of a sphere or capsule with a sphere or
// capsule, and of a capsule with a box, halfway between the two surfaces, so a part deep inside
// meets it far out on its lever. A box deep inside a sphere is met on the box: inside a sphere
// only the robot's spheres and its capsule are levered, inside a capsule its boxes too. A static
// box meets everything on the other shape (Space moves back onto the part the contacts ODE puts
// on the static box's face when the two boxes' faces tie): the robot, and boxes and capsules of
// 15 mm to 0.3 m turned alike, inside one of up to 10 km ran clean (kMaxCoordinate bounds its
// sides). Nothing
// on top of a sphere or capsule is deep: the robot and the ball on ones of radius up to 1e4 m ran
// clean. Runs of 10 s with the robot standing or walking deep inside (within 0.3 m of the centre
// or axis, turned at random): inside a static sphere of 10 m no solver failure in 288 runs; of
// 15 m one in 360, and 2 in 504 at 20 m, which it stood through; of 50 m 7 in 144, some throwing
// it over; of 1e30 m ODE aborted. Inside a static capsule of 1 or 1.5 m none in 840 runs; of 2 m
// one in 204, throwing it at 42 m/s; of 5 m 4 in 144; of 10 m it fell; from 50 m ODE aborted. A
// sphere of 15 m takes a hill beside the field with the failures that throw the robot over more
// than three times farther out; a capsule of 1 m lies half as far out as the first failure.
constexpr float kMaxStaticSphereRadius = 15.0f;
constexpr float kMaxStaticCapsuleRadius = 1.0f;
// Smallest side or radius of a body's mass shape, m: the smallest real part is a 0.01 m sphere.
// What a small shape does to the solver is bounded by the inertia it makes (kMinInertia).
constexpr float kMinMassLength = 1e-4f;
// Shortest joint axis: any other is a direction. ODE aborts on normalising a zero axis; an axis
// is normalised in double when it is stored, which works far below this.
constexpr float kMinAxisLength = 1e-30f;
// Smallest sine of the angle between the two axes of a universal or hinge-2 joint, its defaults
// included. ODE aborts on parallel axes (a hinge-2's at its attach and when an anchor or axis is
// set, a universal's at the step); float rounding in turning axes within ~1e-7 of each other
// into world coordinates can make them exactly parallel.
constexpr double kMinAxisSine = 1e-5;
// Smallest principal moment of inertia of a body, kg m^2: the robot walking and kicking for 20 s
// with any one part's mass shape (box, sphere or capsule, 0.1 g to 1 kg) at a smallest moment of
// 3e-10 made the LCP fail and ODE abort, at 1e-9 ran clean; this leaves ten times that. The
// robot's smallest real moment is 1.4e-6 (the 35 g elbow sphere of radius 0.01 m).
constexpr double kMinInertia = 1e-8;
// Least ratio, kg, of a body's smallest moment of inertia to the square of the farthest reach of
// a collider fixed to it (its offset from the body's centre plus its own radius) or of a joint's
// anchor on it: a contact or a joint that far out on so light an inertia is a long lever. A body
// of any mass from 0.1 g to 1 kg falling on a box 0.2 to 10 m from its centre aborted ODE at a
// ratio of 1e-8 and ran at 8.5e-8; this leaves twelve times that. The robot's parts are at 0.01
// and more.
constexpr double kMinLeverMass = 1e-6;
// Largest deviation of a rotation block from a rotation (column lengths from 1, column products
// from 0). ODE turns a body's rotation into a quaternion and aborts on a zero one, and a static
// geom rotated by a matrix scaled 1e20 breaks the collision pass; a rotation typed with four
// digits (0.7071) is off by 2e-5.
constexpr float kRotationTolerance = 1e-3f;

// Auto-disable of resting bodies: on, with ODE's own thresholds, so a ball lying still costs
// nothing; any contact with a moving body wakes it. An agent's parts never sleep (Body).
constexpr bool kAutoDisable = true;
constexpr double kAutoDisableLinearThreshold = 0.01;   // m/s
constexpr double kAutoDisableAngularThreshold = 0.01;  // rad/s
// ODE's ten steps, counted in cycles: a body sleeps after 0.2 s at rest, whatever the sub-steps.
constexpr int kAutoDisableSteps = 10 * kSubStepsPerCycle;

}  // namespace physics
}  // namespace oxygen

#endif
