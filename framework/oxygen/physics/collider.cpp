#include "oxygen/physics/collider.h"

#include <limits>

#include "oxygen/physics/body.h"
#include "oxygen/physics/collisionhandler.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/transformcollider.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

namespace {
void SetGeomPose(dGeomID geom, const salt::Matrix& pose) {
    dMatrix3 rot;
    ODEObject::ConvertRotationMatrix(pose, rot);
    dGeomSetRotation(geom, rot);
    const salt::Vector3f pos = pose.Pos();
    dGeomSetPosition(geom, pos.x(), pos.y(), pos.z());
}
}  // namespace

Collider::~Collider() {
    // A collider never unlinked (its core never shut down) still frees its geom.
    DestroyODEObject();
}

boost::shared_ptr<Collider> Collider::GetCollider(dGeomID geom) {
    if (!geom || dGeomIsSpace(geom)) return boost::shared_ptr<Collider>();
    Collider* node = static_cast<Collider*>(dGeomGetData(geom));
    return node ? boost::static_pointer_cast<Collider>(node->GetSelf())
                : boost::shared_ptr<Collider>();
}

void Collider::OnCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    for (const auto& child : *this) {
        CollisionHandler* handler = dynamic_cast<CollisionHandler*>(child.get());
        if (handler != nullptr) handler->HandleCollision(collidee, contact);
    }
}

void Collider::OnSymmetricCollision(boost::shared_ptr<Collider> collidee, dContact& contact) {
    for (const auto& child : *this) {
        CollisionHandler* handler = dynamic_cast<CollisionHandler*>(child.get());
        if (handler != nullptr && handler->IsSymmetricHandler())
            handler->HandleCollision(collidee, contact);
    }
}

bool Collider::SetPosition(const salt::Vector3f& pos) {
    const physics::ValueCheck check(*this, "setPosition");
    if (!TakesOffset())
        return check.Refuse("position", physics::ValueCheck::Text(pos), "it takes no offset");
    const float bound = MovesWithBody() ? physics::kMaxBodyExtent : physics::kMaxCoordinate;
    if (!check.Near("position", pos, bound, "m")) return false;
    mOffset.SetPos(pos);
    PlaceGeoms();
    return true;
}

bool Collider::SetRotation(const salt::Vector3f& degrees) {
    const physics::ValueCheck check(*this, "setRotation");
    if (!TakesOffset()) {
        return check.Refuse("rotation", physics::ValueCheck::Text(degrees), "it takes no offset");
    }
    if (!check.Finite("rotation", degrees, "deg")) return false;
    salt::Matrix m = salt::Matrix::RotationDeg(degrees);
    m.SetPos(mOffset.Pos());
    mOffset = m;
    PlaceGeoms();
    return true;
}

void Collider::OnLink() {
    ODEObject::OnLink();
    if (mODEGeom) return;
    InitODE();
    mODEGeom = CreateGeom();
    if (!mODEGeom) return;
    dGeomSetData(mODEGeom, this);
    dSpaceID space = GetSpaceID();
    if (space) dSpaceAdd(space, mODEGeom);
    if (dGeomGetClass(mODEGeom) == dPlaneClass) return;
    dBodyID body = FindBody();
    if (body) dGeomSetBody(mODEGeom, body);
    PlaceGeom();
}

void Collider::DestroyODEObject() {
    if (!mODEGeom) return;
    dGeomDestroy(mODEGeom);
    mODEGeom = nullptr;
}

dBodyID Collider::FindBody() {
    boost::shared_ptr<zeitgeist::Node> part = GetPart();
    if (!part) return nullptr;
    boost::shared_ptr<Body> body = part->GetChildOfClass<Body>();
    return body ? body->GetODEBody() : nullptr;
}

bool Collider::MovesWithBody() const {
    if (mODEGeom && dGeomGetBody(mODEGeom)) return true;
    boost::shared_ptr<zeitgeist::Node> part = GetPart();
    return part && part->GetChildOfClass<Body>();
}

float Collider::MaxSize() const {
    return MovesWithBody() ? physics::kMaxBodyExtent : std::numeric_limits<float>::max();
}

boost::shared_ptr<zeitgeist::Node> Collider::GetPart() const {
    boost::shared_ptr<zeitgeist::Node> part = GetParent();
    while (boost::dynamic_pointer_cast<TransformCollider>(part)) part = part->GetParent();
    return part;
}

salt::Matrix Collider::GetPartOffset() const {
    salt::Matrix offset = mOffset;
    for (boost::shared_ptr<TransformCollider> holder =
             boost::dynamic_pointer_cast<TransformCollider>(GetParent());
         holder; holder = boost::dynamic_pointer_cast<TransformCollider>(holder->GetParent()))
        offset = holder->mOffset * offset;
    return offset;
}

void Collider::PlaceGeom() {
    if (!mODEGeom || dGeomGetClass(mODEGeom) == dPlaneClass) return;
    const salt::Matrix offset = GetPartOffset();
    if (!dGeomGetBody(mODEGeom)) {
        // A collider has no transform of its own: its world transform is the part's.
        SetGeomPose(mODEGeom, GetWorldTransform() * offset);
        return;
    }
    // An identity offset needs no offset record: ODE then skips a transform per step.
    if (offset == salt::Matrix::GetIdentity()) {
        dGeomClearOffset(mODEGeom);
        return;
    }
    dMatrix3 rot;
    ConvertRotationMatrix(offset, rot);
    dGeomSetOffsetRotation(mODEGeom, rot);
    const salt::Vector3f pos = offset.Pos();
    dGeomSetOffsetPosition(mODEGeom, pos.x(), pos.y(), pos.z());
}

void Collider::PlaceGeoms() {
    PlaceGeom();
    for (const auto& child : *this) {
        Collider* collider = dynamic_cast<Collider*>(child.get());
        if (collider != nullptr) collider->PlaceGeoms();
    }
}

void Collider::UpdateHierarchyInternal() {
    if (mODEGeom && !dGeomGetBody(mODEGeom)) PlaceGeom();
}

void Collider::ComputeOwnBoundingBox(salt::AABB3& box) const {
    if (!mODEGeom) return;
    dReal aabb[6];
    dGeomGetAABB(mODEGeom, aabb);
    box.Encapsulate(salt::Vector3f(static_cast<float>(aabb[0]), static_cast<float>(aabb[2]),
                                   static_cast<float>(aabb[4])));
    box.Encapsulate(salt::Vector3f(static_cast<float>(aabb[1]), static_cast<float>(aabb[3]),
                                   static_cast<float>(aabb[5])));
}

FUNCTION(Collider, setPosition) {
    salt::Vector3f pos;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, pos) && obj->SetPosition(pos);
}

FUNCTION(Collider, setRotation) {
    salt::Vector3f degrees;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, degrees) && obj->SetRotation(degrees);
}

void CLASS(Collider)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
    DEFINE_FUNCTION(Collider, setPosition);
    DEFINE_FUNCTION(Collider, setRotation);
}

}  // namespace oxygen
