#include "oxygen/physics/collider.h"

#include "oxygen/physics/body.h"
#include "oxygen/physics/collisionhandler.h"

namespace oxygen {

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

void Collider::OnLink() {
    ODEObject::OnLink();
    if (mODEGeom) return;
    InitODE();
    mODEGeom = CreateGeom();
    if (!mODEGeom) return;
    dGeomSetData(mODEGeom, this);
    dSpaceID space = GetSpaceID();
    if (space) dSpaceAdd(space, mODEGeom);
    dBodyID body = FindBody();
    // A plane is never placeable: it stays where its parameters put it.
    if (dGeomGetClass(mODEGeom) == dPlaneClass) return;
    if (body) {
        dGeomSetBody(mODEGeom, body);
    } else {
        UpdateHierarchyInternal();
    }
}

void Collider::DestroyODEObject() {
    if (!mODEGeom) return;
    dGeomDestroy(mODEGeom);
    mODEGeom = nullptr;
}

dBodyID Collider::FindBody() {
    boost::shared_ptr<zeitgeist::Node> parent = GetParent();
    if (!parent) return nullptr;
    boost::shared_ptr<Body> body = parent->GetChildOfClass<Body>();
    return body ? body->GetODEBody() : nullptr;
}

void Collider::UpdateHierarchyInternal() {
    if (!mODEGeom || dGeomGetClass(mODEGeom) == dPlaneClass || dGeomGetBody(mODEGeom)) return;
    const salt::Matrix& world = GetWorldTransform();
    dMatrix3 rot;
    ConvertRotationMatrix(world, rot);
    dGeomSetRotation(mODEGeom, rot);
    const salt::Vector3f pos = world.Pos();
    dGeomSetPosition(mODEGeom, pos.x(), pos.y(), pos.z());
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

void CLASS(Collider)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
}

}  // namespace oxygen
