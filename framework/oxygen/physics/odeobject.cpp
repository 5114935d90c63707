/*
 * Ties the life of a node's ODE object to its place in the scene graph and looks up the world and
 * space it belongs to. The id getters build on the node getters and pass a missing scene, world or
 * space on as a null id. The two conversions bridge ODE's padded rows and the salt matrix.
 */
#include "oxygen/physics/odeobject.h"

#include <mutex>

#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"

namespace oxygen {

void ODEObject::OnUnlink() {
    // Called here, the virtual reaches the subclass's override; from this base's destructor it no
    // longer would.
    DestroyODEObject();
    BaseNode::OnUnlink();
}

boost::shared_ptr<World> ODEObject::GetWorld() {
    boost::shared_ptr<Scene> scene = GetScene();
    return scene ? scene->GetWorld() : boost::shared_ptr<World>();
}

// The walk starts at the parent, so a nested Space finds the one around it, not itself.
boost::shared_ptr<Space> ODEObject::GetSpace() {
    // Only a space of this node's own scene: ODE joins only bodies of one world, so the geoms of
    // a scene nested in another's space must never meet the outer scene's.
    for (boost::shared_ptr<zeitgeist::Node> node = GetParent(); node; node = node->GetParent()) {
        boost::shared_ptr<Space> space = boost::dynamic_pointer_cast<Space>(node);
        if (space) return space;
        if (boost::dynamic_pointer_cast<Scene>(node)) break;
    }
    boost::shared_ptr<Scene> scene = GetScene();
    return scene ? scene->GetSpace() : boost::shared_ptr<Space>();
}

dWorldID ODEObject::GetWorldID() {
    boost::shared_ptr<World> world = GetWorld();
    return world ? world->GetODEWorld() : nullptr;
}

dSpaceID ODEObject::GetSpaceID() {
    boost::shared_ptr<Space> space = GetSpace();
    return space ? space->GetODESpace() : nullptr;
}

void ODEObject::InitODE() {
    static std::once_flag once;
    // Concurrent first callers wait here until ODE is ready.
    std::call_once(once, [] { dInitODE2(0); });
}

void ODEObject::ConvertRotationMatrix(const salt::Matrix& rot, dMatrix3& out) {
    for (int r = 0; r < 3; ++r) {
        // ODE rows are four wide: element (1, 2) lands in out[6].
        for (int c = 0; c < 3; ++c) out[4 * r + c] = rot.El(r, c);
        out[4 * r + 3] = 0;
    }
}

void ODEObject::ConvertRotationMatrix(const dReal* rot, salt::Matrix& out) {
    // Writes the rotation block only; the rest of out keeps its values.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.El(r, c) = static_cast<float>(rot[4 * r + c]);
}

void CLASS(ODEObject)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
