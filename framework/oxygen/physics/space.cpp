#include "oxygen/physics/space.h"

#include <cstring>

#include "oxygen/physics/collider.h"

namespace oxygen {

Space::~Space() {
    // A space never unlinked (its core never shut down) still frees its ODE objects.
    DestroyODEObject();
}

Space* Space::GetSpaceNode(dSpaceID space) {
    return space ? static_cast<Space*>(dGeomGetData(reinterpret_cast<dGeomID>(space))) : nullptr;
}

void Space::OnLink() {
    ODEObject::OnLink();
    if (mODESpace) return;
    InitODE();
    // The scene's own space (its first Space child) is the top; every other one nests in the
    // space above it.
    boost::shared_ptr<Space> outer = GetSpace();
    dSpaceID parentSpace = outer && outer.get() != this ? outer->GetODESpace() : nullptr;
    // A simple space: a scene holds few top-level geoms and a robot few parts, and its pair
    // order depends only on the order of insertion (no hashing of addresses).
    mODESpace = dSimpleSpaceCreate(parentSpace);
    // The Collider nodes own the geoms: the space must not free them.
    dSpaceSetCleanup(mODESpace, 0);
    dGeomSetData(reinterpret_cast<dGeomID>(mODESpace), this);
    mContactGroup = dJointGroupCreate(0);
}

void Space::DestroyODEObject() {
    if (mContactGroup) {
        dJointGroupDestroy(mContactGroup);
        mContactGroup = nullptr;
    }
    if (mODESpace) {
        dSpaceDestroy(mODESpace);
        mODESpace = nullptr;
    }
}

void Space::Collide() {
    if (mODESpace) dSpaceCollide(mODESpace, this, &Space::NearCallback);
}

void Space::NearCallback(void* data, dGeomID o1, dGeomID o2) {
    static_cast<Space*>(data)->CollideGeoms(o1, o2);
}

void Space::CollideGeoms(dGeomID o1, dGeomID o2) {
    // A nested space meets the other side as a whole; its own geoms are never collided with one
    // another (no self-collision inside one robot).
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2)) {
        dSpaceCollide2(o1, o2, this, &Space::NearCallback);
        return;
    }
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    if (!b1 && !b2) return;
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
    const int n =
        dCollide(o1, o2, physics::kMaxContactsPerPair, &mContacts[0].geom, sizeof(dContact));
    if (n <= 0) return;
    boost::shared_ptr<Collider> c1 = Collider::GetCollider(o1);
    boost::shared_ptr<Collider> c2 = Collider::GetCollider(o2);
    if (!c1 || !c2) return;
    for (int i = 0; i < n; ++i) {
        dContact& contact = mContacts[i];
        std::memset(&contact.surface, 0, sizeof(contact.surface));
        std::memset(contact.fdir1, 0, sizeof(contact.fdir1));
        c1->OnCollision(c2, contact);
        c2->OnSymmetricCollision(c1, contact);
    }
}

void Space::ReleaseContacts() {
    if (mContactGroup) dJointGroupEmpty(mContactGroup);
    if (!mODESpace) return;
    const int n = dSpaceGetNumGeoms(mODESpace);
    for (int i = 0; i < n; ++i) {
        dGeomID geom = dSpaceGetGeom(mODESpace, i);
        if (!dGeomIsSpace(geom)) continue;
        Space* nested = GetSpaceNode(reinterpret_cast<dSpaceID>(geom));
        if (nested) nested->ReleaseContacts();
    }
}

bool Space::HasStaticGeometry() const {
    if (!mODESpace) return false;
    const int n = dSpaceGetNumGeoms(mODESpace);
    for (int i = 0; i < n; ++i) {
        dGeomID geom = dSpaceGetGeom(mODESpace, i);
        if (dGeomIsSpace(geom)) {
            Space* nested = GetSpaceNode(reinterpret_cast<dSpaceID>(geom));
            if (nested && nested->HasStaticGeometry()) return true;
        } else if (!dGeomGetBody(geom)) {
            return true;
        }
    }
    return false;
}

void CLASS(Space)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
}

}  // namespace oxygen
