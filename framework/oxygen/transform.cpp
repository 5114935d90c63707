#include "oxygen/transform.h"

#include <cmath>

#include "oxygen/physics/body.h"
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

// A scene's pose reaches the physics of every body and collider below: one ODE cannot take is
// refused with one error line.
FUNCTION(Transform, setLocalPos) {
    salt::Vector3f pos;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, pos) ||
        !physics::ValueCheck(*obj, "setLocalPos")
             .Near("position", pos, physics::kMaxCoordinate, "m"))
        return false;
    obj->SetLocalPos(pos);
    return true;
}

FUNCTION(Transform, setLocalRotation) {
    salt::Vector3f degrees;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 3 || !in.AdvanceValue(it, degrees) ||
        !physics::ValueCheck(*obj, "setLocalRotation").Finite("rotation", degrees, "deg"))
        return false;
    obj->SetLocalRotation(degrees);
    return true;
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
    obj->SetLocalTransform(m);
    return true;
}

void CLASS(Transform)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
    DEFINE_FUNCTION(Transform, setLocalPos);
    DEFINE_FUNCTION(Transform, setLocalRotation);
    DEFINE_FUNCTION(Transform, setLocalTransform);
}

}  // namespace oxygen
