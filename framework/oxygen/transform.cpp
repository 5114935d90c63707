#include "oxygen/transform.h"

#include <cmath>
#include <string>

#include "oxygen/physics/body.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

namespace {
// The inverse of a transform made of a rotation and a translation.
salt::Matrix RigidInverse(const salt::Matrix& m) {
    salt::Matrix inv = m;
    inv.InvertRotationMatrix();
    return inv;
}

// Why a body or static collider below node could not take its place were node's world transform
// world (the rule of a refusal), or empty: a move is taken whole or not at all, so that no part
// of a robot stays behind.
std::string PlacementProblemBelow(const zeitgeist::Node& node, const salt::Matrix& world) {
    using physics::ValueCheck;
    for (const auto& child : node) {
        std::string problem;
        const zeitgeist::Node* below = zeitgeist::Node::AsNode(*child);
        salt::Matrix belowWorld = world;
        if (const Transform* transform = dynamic_cast<const Transform*>(child.get())) {
            belowWorld = world * transform->GetLocalTransform();
        } else if (const Body* body = dynamic_cast<const Body*>(child.get())) {
            const double distance = ValueCheck::Length(world.Pos());
            if (body->GetODEBody() && !ValueCheck::IsRotation(world)) {
                problem = "with it the body '" + body->GetFullPath() +
                          "' would be turned by a block that is no rotation";
            } else if (body->GetODEBody() && !(distance <= physics::kMaxCoordinate)) {
                problem = "with it the body '" + body->GetFullPath() + "' would sit " +
                          ValueCheck::TextBeside(distance, physics::kMaxCoordinate) +
                          " m from the origin, farther than " +
                          ValueCheck::Text(physics::kMaxCoordinate) + " m";
            }
        } else if (const Collider* collider = dynamic_cast<const Collider*>(child.get())) {
            problem = collider->StaticPlacementProblem(world);
            if (!problem.empty())
                problem = "with it the collider '" + collider->GetFullPath() + "' " + problem;
        }
        if (problem.empty() && below != nullptr)
            problem = PlacementProblemBelow(*below, belowWorld);
        if (!problem.empty()) return problem;
    }
    return std::string();
}
}  // namespace

Transform::Transform(const std::string& name)
    : BaseNode(name),
      mLocalTransform(salt::Matrix::GetIdentity()),
      mWorldTransform(salt::Matrix::GetIdentity()) {}

void Transform::SetLocalTransform(const salt::Matrix& transform) {
    mLocalTransform = transform;
    UpdateHierarchy();
}

void Transform::SetWorldTransform(const salt::Matrix& transform) {
    SetLocalTransform(RigidInverse(GetParentWorldTransform()) * transform);
}

void Transform::SetLocalPos(const salt::Vector3f& pos) {
    salt::Matrix m = mLocalTransform;
    m.SetPos(pos);
    SetLocalTransform(m);
}

void Transform::SetLocalRotation(const salt::Vector3f& degrees) {
    salt::Matrix m = salt::Matrix::RotationDeg(degrees);
    m.SetPos(mLocalTransform.Pos());
    SetLocalTransform(m);
}

void Transform::OnLink() {
    BaseNode::OnLink();
    mWorldTransform = GetParentWorldTransform() * mLocalTransform;
}

void Transform::UpdateHierarchyInternal() {
    mWorldTransform = GetParentWorldTransform() * mLocalTransform;
}

boost::shared_ptr<Body> Transform::GetBodyChild() const {
    return mBody.Get([this] { return GetChildOfClass<Body>(); });
}

void Transform::PostPhysicsUpdateInternal() {
    boost::shared_ptr<Body> body = GetBodyChild();
    if (!body || !body->GetODEBody()) {
        mWorldTransform = GetParentWorldTransform() * mLocalTransform;
        return;
    }
    mWorldTransform = body->GetWorldTransform();
    mLocalTransform = RigidInverse(GetParentWorldTransform()) * mWorldTransform;
}

bool Transform::MoveTo(const salt::Matrix& local, const physics::ValueCheck& check,
                       const char* what, const salt::Vector3f& value, const char* unit) {
    const std::string problem = PlacementProblemBelow(*this, GetParentWorldTransform() * local);
    if (!problem.empty())
        return check.Refuse(what, physics::ValueCheck::Text(value) + " " + unit, problem);
    SetLocalTransform(local);
    return true;
}

// A scene's pose reaches the physics of every body and collider below: one ODE cannot take is
// refused with one error line.
FUNCTION(Transform, setLocalPos) {
    salt::Vector3f pos;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, pos)) return false;
    const physics::ValueCheck check(*obj, "setLocalPos");
    if (!check.Near("position", pos, physics::kMaxCoordinate, "m")) return false;
    salt::Matrix m = obj->GetLocalTransform();
    m.SetPos(pos);
    return obj->MoveTo(m, check, "position", pos, "m");
}

FUNCTION(Transform, setLocalRotation) {
    salt::Vector3f degrees;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, degrees)) return false;
    const physics::ValueCheck check(*obj, "setLocalRotation");
    if (!check.Finite("rotation", degrees, "deg")) return false;
    salt::Matrix m = salt::Matrix::RotationDeg(degrees);
    m.SetPos(obj->GetLocalTransform().Pos());
    return obj->MoveTo(m, check, "rotation", degrees, "deg");
}

FUNCTION(Transform, setLocalTransform) {
    if (in.GetSize() != 16) return false;
    salt::Matrix m;
    zeitgeist::ParameterList::TIterator it = in.begin();
    for (int i = 0; i < 16; ++i)
        if (!in.AdvanceValue(it, m.m[i])) return false;
    const physics::ValueCheck check(*obj, "setLocalTransform");
    // The last row takes part in every product with the matrix.
    if (!std::isfinite(m.m[3]) || !std::isfinite(m.m[7]) || !std::isfinite(m.m[11]) ||
        !std::isfinite(m.m[15])) {
        return check.Refuse("last row",
                            "(" + physics::ValueCheck::Text(m.m[3]) + " " +
                                physics::ValueCheck::Text(m.m[7]) + " " +
                                physics::ValueCheck::Text(m.m[11]) + " " +
                                physics::ValueCheck::Text(m.m[15]) + ")",
                            "it must be finite");
    }
    if (!check.Pose(m)) return false;
    return obj->MoveTo(m, check, "position", m.Pos(), "m");
}

void CLASS(Transform)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
    DEFINE_FUNCTION(Transform, setLocalPos);
    DEFINE_FUNCTION(Transform, setLocalRotation);
    DEFINE_FUNCTION(Transform, setLocalTransform);
}

}  // namespace oxygen
