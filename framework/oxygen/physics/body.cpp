/*
 * Ties one ODE body to a scene node. OnLink creates the body at the parent's world pose, and from
 * then on pose, motion and mass are read from ODE on request rather than kept here, so mODEBody is
 * the state that counts and may be null. Setters of pose, motion and force pass their value
 * through a ValueCheck before ODE sees it. The mass setters check their numbers, build a dMass and
 * hand it to ApplyMass, which weighs it against the attached colliders and joints before storing
 * it. The script functions at the end unpack parameters and forward to the mass setters.
 */
#include "oxygen/physics/body.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

#include "oxygen/agentaspect.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/joint.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {

// A mass ODE can work with: finite and no lighter than any real part.
bool AcceptMass(const physics::ValueCheck& check, float mass) {
    // The upper bound is the largest float, so for a finite mass only kMinMass limits anything.
    return check.InRange("mass", mass, physics::kMinMass, std::numeric_limits<float>::max(), "kg");
}

// A side, radius or length of a mass's shape (a capsule's length may be zero).
bool AcceptLength(const physics::ValueCheck& check, const char* name, float length,
                  bool zeroTaken = false) {
    return check.InRange(name, length, zeroTaken ? 0.0f : physics::kMinMassLength,
                         physics::kMaxBodyExtent, "m");
}

// ODE pads each inertia row to four entries, so 0, 5 and 10 are the diagonal. They are the
// principal moments only while the other entries are zero. A 12 kg box with sides 1, 2 and 3 m has
// 13, 10 and 5 kg m^2, and the result is 5.
double SmallestMoment(const dMass& mass) {
    return std::min({mass.I[0], mass.I[5], mass.I[10]});
}

}  // namespace

// Relies on OnLink having stored a Body pointer as the body's user data: the cast from void*
// checks nothing, so no other type may be stored there.
boost::shared_ptr<Body> Body::GetBody(dBodyID body) {
    Body* node = body ? static_cast<Body*>(dBodyGetData(body)) : nullptr;
    return node ? boost::static_pointer_cast<Body>(node->GetSelf()) : boost::shared_ptr<Body>();
}

boost::shared_ptr<Body> Body::GetPlainChild(const zeitgeist::Node& node) {
    for (const auto& child : node) {
        if (!child) continue;
        const zeitgeist::Leaf& leaf = *child;
        // typeid on a reference gives the object's dynamic type, so a class derived from Body does
        // not match here, while a dynamic_cast would accept it.
        if (typeid(leaf) == typeid(Body)) return boost::static_pointer_cast<Body>(child);
    }
    return boost::shared_ptr<Body>();
}

void Body::OnLink() {
    ODEObject::OnLink();
    // Linking again keeps the existing body with its motion and mass.
    if (mODEBody) return;
    dWorldID world = GetWorldID();
    if (!world) {
        GetLog()->Error() << "(Body) ERROR: no world to create body '" << GetName() << "' in\n";
        return;
    }
    // A body made where ODE could not take it would stay at the origin among the others.
    const salt::Matrix pose = GetParentWorldTransform();
    // The check comes before dBodyCreate, so after a refusal mODEBody is still null and the other
    // methods treat the body as absent.
    if (!physics::ValueCheck(*this, "OnLink", "the body stays out of the physics").Pose(pose))
        return;
    mODEBody = dBodyCreate(world);
    // GetBody depends on this pointer. Without it a collider's lever test would find no node and
    // count the body's smallest moment as 0.
    dBodySetData(mODEBody, this);
    SetWorldTransform(pose);
    // An agent's parts are held by powered motors and never rest; asleep, their contacts would
    // carry no force and a robot standing still would feel no weight on its feet.
    if (FindParentSupportingClass<AgentAspect>()) SetAutoDisable(false);
}

// Clearing the handle makes a second call harmless and sends the getters to their fallback values
// instead of a freed body.
void Body::DestroyODEObject() {
    if (!mODEBody) return;
    dBodyDestroy(mODEBody);
    mODEBody = nullptr;
}

// Only rotation and position are written, so a body moved this way keeps its velocities.
void Body::UpdateHierarchyInternal() {
    SetWorldTransform(GetParentWorldTransform());
}

salt::Vector3f Body::GetPosition() const {
    return mODEBody ? ToVector(dBodyGetPosition(mODEBody)) : salt::Vector3f();
}

bool Body::SetPosition(const salt::Vector3f& pos) {
    // The value is tested before the handle, so a position ODE cannot take is reported even where
    // there is no body to move.
    if (!physics::ValueCheck(*this, "SetPosition")
             .Near("position", pos, physics::kMaxCoordinate, "m") ||
        !mODEBody)
        return false;
    dBodySetPosition(mODEBody, pos.x(), pos.y(), pos.z());
    return true;
}

salt::Matrix Body::GetRotation() const {
    salt::Matrix rot = salt::Matrix::GetIdentity();
    if (mODEBody) ConvertRotationMatrix(dBodyGetRotation(mODEBody), rot);
    return rot;
}

bool Body::SetRotation(const salt::Matrix& rot) {
    if (!physics::ValueCheck(*this, "SetRotation").Rotation("rotation", rot) || !mODEBody)
        return false;
    ApplyRotation(rot);
    return true;
}

// Checks nothing itself: callers must have tested the rotation and made sure that mODEBody is set,
// as SetRotation and SetWorldTransform do.
void Body::ApplyRotation(const salt::Matrix& rot) {
    dMatrix3 m;
    ConvertRotationMatrix(rot, m);
    dBodySetRotation(mODEBody, m);
}

salt::Vector3f Body::GetVelocity() const {
    return mODEBody ? ToVector(dBodyGetLinearVel(mODEBody)) : salt::Vector3f();
}

bool Body::SetVelocity(const salt::Vector3f& vel) {
    if (!physics::ValueCheck(*this, "SetVelocity").Finite("velocity", vel, "m/s") || !mODEBody)
        return false;
    dBodySetLinearVel(mODEBody, vel.x(), vel.y(), vel.z());
    return true;
}

salt::Vector3f Body::GetAngularVelocity() const {
    return mODEBody ? ToVector(dBodyGetAngularVel(mODEBody)) : salt::Vector3f();
}

bool Body::SetAngularVelocity(const salt::Vector3f& vel) {
    if (!physics::ValueCheck(*this, "SetAngularVelocity")
             .Finite("angular velocity", vel, "rad/s") ||
        !mODEBody)
        return false;
    dBodySetAngularVel(mODEBody, vel.x(), vel.y(), vel.z());
    return true;
}

// The reference shows mPose, which the next call overwrites, so copy the matrix to keep an earlier
// pose. The position is set second because the assignment replaces the whole matrix.
const salt::Matrix& Body::GetWorldTransform() const {
    mPose = GetRotation();
    mPose.SetPos(GetPosition());
    return mPose;
}

// Rotation and position are checked together before either is written, so a refused transform
// cannot leave the body with a new rotation at its old place.
void Body::SetWorldTransform(const salt::Matrix& transform) {
    if (!physics::ValueCheck(*this, "SetWorldTransform").Pose(transform) || !mODEBody) return;
    ApplyRotation(transform);
    const salt::Vector3f pos = transform.Pos();
    dBodySetPosition(mODEBody, pos.x(), pos.y(), pos.z());
}

void Body::Enable() {
    if (mODEBody) dBodyEnable(mODEBody);
}

// ODE leaves a disabled body out of its steps until it is enabled again, by a call or by contact
// with an enabled body.
void Body::Disable() {
    if (mODEBody) dBodyDisable(mODEBody);
}

bool Body::IsEnabled() const {
    return mODEBody && dBodyIsEnabled(mODEBody) != 0;
}

void Body::SetAutoDisable(bool on) {
    if (mODEBody) dBodySetAutoDisableFlag(mODEBody, on ? 1 : 0);
}

// ODE sums the forces given between two steps: 3 N and then 4 N along x act as 7 N. The force acts
// at the centre of mass and so turns nothing; AddTorque does that.
bool Body::AddForce(const salt::Vector3f& force) {
    if (!physics::ValueCheck(*this, "AddForce").Finite("force", force, "N") || !mODEBody)
        return false;
    dBodyAddForce(mODEBody, force.x(), force.y(), force.z());
    return true;
}

bool Body::AddTorque(const salt::Vector3f& torque) {
    if (!physics::ValueCheck(*this, "AddTorque").Finite("torque", torque, "N m") || !mODEBody)
        return false;
    dBodyAddTorque(mODEBody, torque.x(), torque.y(), torque.z());
    return true;
}

float Body::GetMass() const {
    if (!mODEBody) return 0.0f;
    dMass mass;
    dBodyGetMass(mODEBody, &mass);
    return static_cast<float>(mass.mass);
}

double Body::GetSmallestMoment() const {
    if (!mODEBody) return 0.0;
    dMass mass;
    dBodyGetMass(mODEBody, &mass);
    return SmallestMoment(mass);
}

// The larger term decides. Near the centre that is kMinInertia; once the lever term has taken
// over, twice the reach needs four times the moment.
double Body::LeastMoment(double reach) {
    return std::max(physics::kMinInertia, physics::kMinLeverMass * reach * reach);
}

// The text is only a clause, which callers put after their own words about the collider or joint.
// A moment that is not a number fails the comparison and so counts as a problem.
std::string Body::LeverProblem(double moment, double reach) {
    if (moment >= LeastMoment(reach)) return std::string();
    return "which needs a smallest moment of inertia of at least " +
           physics::ValueCheck::Text(LeastMoment(reach)) + " kg m^2, not " +
           physics::ValueCheck::Text(moment);
}

// Runs every test before dBodySetMass, so a refusal leaves the old mass and the colliders as they
// were.
bool Body::ApplyMass(const physics::ValueCheck& check, const dMass& mass) {
    if (!mODEBody) return false;
    const double moment = SmallestMoment(mass);
    const char* const what = "inertia";
    // Written as a negated >= so that a moment that is not a number is refused too; a plain <
    // would let it through.
    if (!(moment >= physics::kMinInertia)) {
        return check.Refuse(what, physics::ValueCheck::Text(moment) + " kg m^2",
                            "its smallest moment must be at least " +
                                physics::ValueCheck::Text(physics::kMinInertia) + " kg m^2");
    }
    // The colliders that take contacts now, and the joints that hold the body, must still be
    // borne.
    for (dGeomID geom = dBodyGetFirstGeom(mODEBody); geom; geom = dBodyGetNextGeom(geom)) {
        boost::shared_ptr<Collider> collider = Collider::GetCollider(geom);
        // A disabled geom takes no contacts, so it must not block the new mass. It gets its chance
        // after the mass is stored.
        if (!collider || !dGeomIsEnabled(geom)) continue;
        const double reach = collider->GetContactReach();
        const std::string problem = LeverProblem(moment, reach);
        if (!problem.empty()) {
            return check.Refuse(what, physics::ValueCheck::Text(moment) + " kg m^2",
                                "the collider '" + collider->GetFullPath() + "' reaches " +
                                    physics::ValueCheck::Text(reach) +
                                    " m from the body's centre, " + problem);
        }
    }
    for (int i = 0; i < dBodyGetNumJoints(mODEBody); ++i) {
        boost::shared_ptr<Joint> joint = Joint::GetJoint(dBodyGetJoint(mODEBody, i));
        // A negative reach means there is no lever to test, which is also how a joint without a
        // Joint node is passed over.
        const double reach = joint ? joint->GetAnchorReach(mODEBody) : -1.0;
        const std::string problem = reach >= 0.0 ? LeverProblem(moment, reach) : std::string();
        if (!problem.empty()) {
            return check.Refuse(what, physics::ValueCheck::Text(moment) + " kg m^2",
                                "the joint '" + joint->GetFullPath() + "' holds it " +
                                    physics::ValueCheck::Text(reach) + " m from its centre, " +
                                    problem);
        }
    }
    dBodySetMass(mODEBody, &mass);
    // This must follow dBodySetMass, because PlaceGeom reads the smallest moment back from ODE. A
    // geom refused under the old inertia is placed and enabled if the new one bears it, and
    // otherwise stays disabled.
    for (dGeomID geom = dBodyGetFirstGeom(mODEBody); geom; geom = dBodyGetNextGeom(geom)) {
        boost::shared_ptr<Collider> collider = Collider::GetCollider(geom);
        if (collider && !dGeomIsEnabled(geom)) collider->PlaceGeom();
    }
    return true;
}

bool Body::SetMass(float mass) {
    const physics::ValueCheck check(*this, "setMass");
    if (!AcceptMass(check, mass) || !mODEBody) return false;
    dMass m;
    // Starting from the mass ODE holds keeps the shape of the inertia, which dMassAdjust scales by
    // new over old mass: going from 2 to 6 kg triples each moment. Set the shape first and then
    // the mass, since the box, sphere and capsule setters replace both.
    dBodyGetMass(mODEBody, &m);
    dMassAdjust(&m, mass);
    return ApplyMass(check, m);
}

bool Body::SetBoxTotal(float mass, const salt::Vector3f& size) {
    const physics::ValueCheck check(*this, "setBoxTotal");
    // The tests stop at the first value refused, so one call reports one problem.
    if (!AcceptMass(check, mass) || !AcceptLength(check, "side", size.x()) ||
        !AcceptLength(check, "side", size.y()) || !AcceptLength(check, "side", size.z()))
        return false;
    dMass m;
    dMassSetBoxTotal(&m, mass, size.x(), size.y(), size.z());
    return ApplyMass(check, m);
}

bool Body::SetSphereTotal(float mass, float radius) {
    const physics::ValueCheck check(*this, "setSphereTotal");
    if (!AcceptMass(check, mass) || !AcceptLength(check, "radius", radius)) return false;
    dMass m;
    // The moment is two fifths of mass times radius squared, equal about each axis: 5 kg at 0.1 m
    // gives 0.02 kg m^2, which ApplyMass then compares with the reaches.
    dMassSetSphereTotal(&m, mass, radius);
    return ApplyMass(check, m);
}

// With length 0 the capsule is just its two caps, a sphere of the given radius, which is why
// length alone may be zero.
bool Body::SetCappedCylinderTotal(float mass, float radius, float length) {
    const physics::ValueCheck check(*this, "setCappedCylinderTotal");
    if (!AcceptMass(check, mass) || !AcceptLength(check, "radius", radius) ||
        !AcceptLength(check, "length", length, true))
        return false;
    dMass m;
    // Direction 3: the capsule's axis is the body's z axis, as the capsule collider's.
    dMassSetCapsuleTotal(&m, mass, 3, radius, length);
    return ApplyMass(check, m);
}

FUNCTION(Body, setMass) {
    float mass = 0.0f;
    // The count is tested first, so begin() is read only when there is a value behind it.
    return in.GetSize() == 1 && in.GetValue(in.begin(), mass) && obj->SetMass(mass);
}

FUNCTION(Body, setBoxTotal) {
    float mass = 0.0f;
    salt::Vector3f size;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // Four parameters: the mass, then three numbers that fill the vector. The iterator moves on
    // with each read, so the order of the calls is the order in the script.
    return in.GetSize() == 4 && in.AdvanceValue(it, mass) && in.AdvanceValue(it, size) &&
           obj->SetBoxTotal(mass, size);
}

FUNCTION(Body, setSphereTotal) {
    float mass = 0.0f;
    float radius = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 2 && in.AdvanceValue(it, mass) && in.AdvanceValue(it, radius) &&
           obj->SetSphereTotal(mass, radius);
}

FUNCTION(Body, setCappedCylinderTotal) {
    float mass = 0.0f;
    float radius = 0.0f;
    float length = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, mass) && in.AdvanceValue(it, radius) &&
           in.AdvanceValue(it, length) && obj->SetCappedCylinderTotal(mass, radius, length);
}

// A script can call only the functions registered here, so a new FUNCTION block needs its own
// line.
void CLASS(Body)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
    DEFINE_FUNCTION(Body, setMass);
    DEFINE_FUNCTION(Body, setBoxTotal);
    DEFINE_FUNCTION(Body, setSphereTotal);
    DEFINE_FUNCTION(Body, setCappedCylinderTotal);
}

}  // namespace oxygen
