#include "oxygen/physics/body.h"

#include <cmath>
#include <typeinfo>

#include "oxygen/agentaspect.h"
#include "oxygen/physics/physicsparams.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {

// A mass ODE can work with: finite and no lighter than any real part. Every refused value of a
// mass setter is one error line naming the setter, the body and the value.
bool AcceptMass(const Body& body, const char* setter, float mass) {
    if (mass >= physics::kMinMass && std::isfinite(mass)) return true;
    body.GetLog()->Error() << "(Body) ERROR: " << setter << " of '" << body.GetFullPath()
                           << "' refused the mass " << mass
                           << " kg: a body takes a finite mass of at least " << physics::kMinMass
                           << " kg\n";
    return false;
}

// A side, radius or length of a mass's shape: finite and positive (or zero, where it may be).
bool AcceptLength(const Body& body, const char* setter, const char* name, float length,
                  bool zeroTaken = false) {
    if (std::isfinite(length) && (length > 0.0f || (zeroTaken && length == 0.0f))) return true;
    body.GetLog()->Error() << "(Body) ERROR: " << setter << " of '" << body.GetFullPath()
                           << "' refused the " << name << " " << length
                           << " m: it must be finite and "
                           << (zeroTaken ? "not negative" : "positive") << "\n";
    return false;
}

// ODE normalises a rotation into a quaternion and aborts on NaN or infinity.
bool IsFiniteRotation(const salt::Matrix& rot) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(rot.El(r, c))) return false;
    return true;
}

}  // namespace

boost::shared_ptr<Body> Body::GetBody(dBodyID body) {
    Body* node = body ? static_cast<Body*>(dBodyGetData(body)) : nullptr;
    return node ? boost::static_pointer_cast<Body>(node->GetSelf()) : boost::shared_ptr<Body>();
}

boost::shared_ptr<Body> Body::GetPlainChild(const zeitgeist::Node& node) {
    for (const auto& child : node) {
        if (child && typeid(*child) == typeid(Body)) return boost::static_pointer_cast<Body>(child);
    }
    return boost::shared_ptr<Body>();
}

void Body::OnLink() {
    ODEObject::OnLink();
    if (mODEBody) return;
    dWorldID world = GetWorldID();
    if (!world) {
        GetLog()->Error() << "(Body) ERROR: no world to create body '" << GetName() << "' in\n";
        return;
    }
    mODEBody = dBodyCreate(world);
    dBodySetData(mODEBody, this);
    SetWorldTransform(GetParentWorldTransform());
    // An agent's parts are held by powered motors and never rest; asleep, their contacts would
    // carry no force and a robot standing still would feel no weight on its feet.
    if (FindParentSupportingClass<AgentAspect>()) SetAutoDisable(false);
}

void Body::DestroyODEObject() {
    if (!mODEBody) return;
    dBodyDestroy(mODEBody);
    mODEBody = nullptr;
}

void Body::UpdateHierarchyInternal() {
    SetWorldTransform(GetParentWorldTransform());
}

salt::Vector3f Body::GetPosition() const {
    return mODEBody ? ToVector(dBodyGetPosition(mODEBody)) : salt::Vector3f();
}

void Body::SetPosition(const salt::Vector3f& pos) {
    if (mODEBody && salt::IsFinite(pos)) dBodySetPosition(mODEBody, pos.x(), pos.y(), pos.z());
}

salt::Matrix Body::GetRotation() const {
    salt::Matrix rot = salt::Matrix::GetIdentity();
    if (mODEBody) ConvertRotationMatrix(dBodyGetRotation(mODEBody), rot);
    return rot;
}

void Body::SetRotation(const salt::Matrix& rot) {
    if (!mODEBody || !IsFiniteRotation(rot)) return;
    dMatrix3 m;
    ConvertRotationMatrix(rot, m);
    dBodySetRotation(mODEBody, m);
}

salt::Vector3f Body::GetVelocity() const {
    return mODEBody ? ToVector(dBodyGetLinearVel(mODEBody)) : salt::Vector3f();
}

void Body::SetVelocity(const salt::Vector3f& vel) {
    if (mODEBody && salt::IsFinite(vel)) dBodySetLinearVel(mODEBody, vel.x(), vel.y(), vel.z());
}

salt::Vector3f Body::GetAngularVelocity() const {
    return mODEBody ? ToVector(dBodyGetAngularVel(mODEBody)) : salt::Vector3f();
}

void Body::SetAngularVelocity(const salt::Vector3f& vel) {
    if (mODEBody && salt::IsFinite(vel)) dBodySetAngularVel(mODEBody, vel.x(), vel.y(), vel.z());
}

const salt::Matrix& Body::GetWorldTransform() const {
    mPose = GetRotation();
    mPose.SetPos(GetPosition());
    return mPose;
}

void Body::SetWorldTransform(const salt::Matrix& transform) {
    SetRotation(transform);
    SetPosition(transform.Pos());
}

void Body::Enable() {
    if (mODEBody) dBodyEnable(mODEBody);
}

void Body::Disable() {
    if (mODEBody) dBodyDisable(mODEBody);
}

bool Body::IsEnabled() const {
    return mODEBody && dBodyIsEnabled(mODEBody) != 0;
}

void Body::SetAutoDisable(bool on) {
    if (mODEBody) dBodySetAutoDisableFlag(mODEBody, on ? 1 : 0);
}

void Body::AddForce(const salt::Vector3f& force) {
    if (mODEBody && salt::IsFinite(force)) dBodyAddForce(mODEBody, force.x(), force.y(), force.z());
}

void Body::AddTorque(const salt::Vector3f& torque) {
    if (mODEBody && salt::IsFinite(torque))
        dBodyAddTorque(mODEBody, torque.x(), torque.y(), torque.z());
}

float Body::GetMass() const {
    if (!mODEBody) return 0.0f;
    dMass mass;
    dBodyGetMass(mODEBody, &mass);
    return static_cast<float>(mass.mass);
}

bool Body::ApplyMass(const dMass& mass) {
    if (!mODEBody) return false;
    dBodySetMass(mODEBody, &mass);
    return true;
}

bool Body::SetMass(float mass) {
    if (!AcceptMass(*this, "setMass", mass) || !mODEBody) return false;
    dMass m;
    dBodyGetMass(mODEBody, &m);
    dMassAdjust(&m, mass);
    return ApplyMass(m);
}

bool Body::SetBoxTotal(float mass, const salt::Vector3f& size) {
    if (!AcceptMass(*this, "setBoxTotal", mass) ||
        !AcceptLength(*this, "setBoxTotal", "side", size.x()) ||
        !AcceptLength(*this, "setBoxTotal", "side", size.y()) ||
        !AcceptLength(*this, "setBoxTotal", "side", size.z()))
        return false;
    dMass m;
    dMassSetBoxTotal(&m, mass, size.x(), size.y(), size.z());
    return ApplyMass(m);
}

bool Body::SetSphereTotal(float mass, float radius) {
    if (!AcceptMass(*this, "setSphereTotal", mass) ||
        !AcceptLength(*this, "setSphereTotal", "radius", radius))
        return false;
    dMass m;
    dMassSetSphereTotal(&m, mass, radius);
    return ApplyMass(m);
}

bool Body::SetCappedCylinderTotal(float mass, float radius, float length) {
    if (!AcceptMass(*this, "setCappedCylinderTotal", mass) ||
        !AcceptLength(*this, "setCappedCylinderTotal", "radius", radius) ||
        !AcceptLength(*this, "setCappedCylinderTotal", "length", length, true))
        return false;
    dMass m;
    // Direction 3: the capsule's axis is the body's z axis, as the capsule collider's.
    dMassSetCapsuleTotal(&m, mass, 3, radius, length);
    return ApplyMass(m);
}

FUNCTION(Body, setMass) {
    float mass = 0.0f;
    return in.GetSize() == 1 && in.GetValue(in.begin(), mass) && obj->SetMass(mass);
}

FUNCTION(Body, setBoxTotal) {
    float mass = 0.0f;
    salt::Vector3f size;
    zeitgeist::ParameterList::TIterator it = in.begin();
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

void CLASS(Body)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
    DEFINE_FUNCTION(Body, setMass);
    DEFINE_FUNCTION(Body, setBoxTotal);
    DEFINE_FUNCTION(Body, setSphereTotal);
    DEFINE_FUNCTION(Body, setCappedCylinderTotal);
}

}  // namespace oxygen
