#include "oxygen/physics/space.h"

#include <cmath>
#include <cstring>

#include "oxygen/physics/collider.h"

namespace oxygen {

namespace {

// The box ODE meets a part's geom with when it lies in a static box: a box's own, a capsule's
// bounding box (how ODE treats a capsule whose axis runs inside a box); false for other shapes.
bool PartBox(dGeomID geom, dVector3 halfSides) {
    switch (dGeomGetClass(geom)) {
        case dBoxClass: {
            dVector3 sides;
            dGeomBoxGetLengths(geom, sides);
            for (int i = 0; i < 3; ++i) halfSides[i] = sides[i] / 2;
            return true;
        }
        case dCapsuleClass: {
            dReal radius = 0, length = 0;
            dGeomCapsuleGetParams(geom, &radius, &length);
            halfSides[0] = halfSides[1] = radius;
            halfSides[2] = length / 2 + radius;
            return true;
        }
        default:
            return false;
    }
}

bool InPartBox(const dVector3 point, dGeomID geom, const dVector3 halfSides) {
    const dReal* centre = dGeomGetPosition(geom);
    const dReal* rotation = dGeomGetRotation(geom);
    const dReal d[3] = {point[0] - centre[0], point[1] - centre[1], point[2] - centre[2]};
    for (int i = 0; i < 3; ++i) {
        // Column i of ODE's row-major 3x4 rotation is the box's axis i in the world.
        const dReal local = rotation[i] * d[0] + rotation[4 + i] * d[1] + rotation[8 + i] * d[2];
        if (std::fabs(local) > halfSides[i] + physics::kContactOnPartTolerance) return false;
    }
    return true;
}

// Two boxes whose faces lie along one another (a part unturned in an unturned static box, or
// turned alike) tie, up to a rounding, for ODE's reference face. When it takes the part's face,
// it puts the contacts on the static box's face instead of on the part: as far out as the part
// lies deep, a lever that spins a part deep inside a large static box until ODE aborts. Such a
// point is moved by its depth along the normal onto the part, where ODE puts it when it takes the
// static box's face; every other point is left as ODE made it.
void PutContactsOnPart(dContact* contacts, int n, dGeomID part) {
    dVector3 halfSides;
    if (!PartBox(part, halfSides)) return;
    for (int i = 0; i < n; ++i) {
        dContactGeom& contact = contacts[i].geom;
        if (InPartBox(contact.pos, part, halfSides)) continue;
        for (const dReal sign : {dReal(1), dReal(-1)}) {
            dVector3 moved;
            for (int k = 0; k < 3; ++k)
                moved[k] = contact.pos[k] + sign * contact.depth * contact.normal[k];
            if (!InPartBox(moved, part, halfSides)) continue;
            for (int k = 0; k < 3; ++k) contact.pos[k] = moved[k];
            break;
        }
    }
}

}  // namespace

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
    if (!b1 && dGeomGetClass(o1) == dBoxClass) PutContactsOnPart(mContacts, n, o2);
    if (!b2 && dGeomGetClass(o2) == dBoxClass) PutContactsOnPart(mContacts, n, o1);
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
