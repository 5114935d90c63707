#include "oxygen/transform.h"

#include <cmath>
#include <string>
#include <vector>

#include "oxygen/physics/body.h"
#include "oxygen/physics/collider.h"
#include "oxygen/physics/joint.h"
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

// A move of a Transform checked as a whole before it is made, so that no part of a robot stays
// behind: every body and static collider below must be able to take its new place, and no joint
// may hold a body below to a body outside, or to the world, which the move would stretch.
class SubtreeMove {
public:
    /** Why the move of moved to the world transform world cannot be made (the rule of a
        refusal), or empty. */
    std::string Problem(const zeitgeist::Node& moved, const salt::Matrix& world) {
        std::string problem = PlacesProblem(moved, world);
        return problem.empty() ? JointsProblem() : problem;
    }

private:
    std::string PlacesProblem(const zeitgeist::Node& node, const salt::Matrix& world) {
        using physics::ValueCheck;
        for (const auto& child : node) {
            std::string problem;
            salt::Matrix belowWorld = world;
            if (const Transform* transform = dynamic_cast<const Transform*>(child.get())) {
                belowWorld = world * transform->GetLocalTransform();
            } else if (const Body* body = dynamic_cast<const Body*>(child.get())) {
                if (body->GetODEBody()) problem = BodyProblem(*body, world);
            } else if (const Collider* collider = dynamic_cast<const Collider*>(child.get())) {
                problem = collider->StaticPlacementProblem(world);
                if (!problem.empty())
                    problem = "with it the collider '" + collider->GetFullPath() + "' " + problem;
            }
            const zeitgeist::Node* below = zeitgeist::Node::AsNode(*child);
            if (problem.empty() && below != nullptr) problem = PlacesProblem(*below, belowWorld);
            if (!problem.empty()) return problem;
        }
        return std::string();
    }

    std::string BodyProblem(const Body& body, const salt::Matrix& pose) {
        using physics::ValueCheck;
        mBodies.push_back(body.GetODEBody());
        if (!ValueCheck::IsRotation(pose)) {
            return "with it the body '" + body.GetFullPath() +
                   "' would be turned by a block that is no rotation";
        }
        const double distance = ValueCheck::Length(pose.Pos());
        if (distance <= physics::kMaxCoordinate) return std::string();
        return "with it the body '" + body.GetFullPath() + "' would sit " +
               ValueCheck::TextBeside(distance, physics::kMaxCoordinate) +
               " m from the origin, farther than " + ValueCheck::Text(physics::kMaxCoordinate) +
               " m";
    }

    std::string JointsProblem() const {
        const std::string problem = Joint::StretchedBy(mBodies);
        return problem.empty() ? problem : "with it " + problem;
    }

    // The bodies below the moved Transform, gathered by PlacesProblem.
    std::vector<dBodyID> mBodies;
};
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
    // Setting the place a Transform has moves nothing.
    if (local == mLocalTransform) return true;
    const std::string problem = SubtreeMove().Problem(*this, GetParentWorldTransform() * local);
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
    return obj->MoveTo(m, check, "pose at", m.Pos(), "m");
}

void CLASS(Transform)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
    DEFINE_FUNCTION(Transform, setLocalPos);
    DEFINE_FUNCTION(Transform, setLocalRotation);
    DEFINE_FUNCTION(Transform, setLocalTransform);
}

}  // namespace oxygen
