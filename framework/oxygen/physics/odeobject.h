#ifndef OXYGEN_PHYSICS_ODEOBJECT_H
#define OXYGEN_PHYSICS_ODEOBJECT_H

#include <ode/ode.h>

#include "oxygen/basenode.h"
#include "salt/matrix.h"

namespace oxygen {

class Space;
class World;

/** An ODE vector (double precision) as a salt vector (float). */
inline salt::Vector3f ToVector(const dReal* v) {
    return salt::Vector3f(static_cast<float>(v[0]), static_cast<float>(v[1]),
                          static_cast<float>(v[2]));
}

/**
 * A scene node that owns one ODE object. The object is made when the node is linked into a
 * scene and freed when the node (or a node above it) is unlinked, never left to the destructor.
 * ODE works in double precision; the wrappers convert to and from the float salt types.
 */
class ODEObject : public BaseNode {
public:
    explicit ODEObject(const std::string& name = "<unnamed>") : BaseNode(name) {}
    ~ODEObject() override = default;

    /** Frees the ODE object; safe to call again. */
    virtual void DestroyODEObject() {}

    /** Frees the ODE object, then unlinks like any BaseNode. */
    void OnUnlink() override;

    /** The World of this node's scene, or null. */
    boost::shared_ptr<World> GetWorld();
    /** The nearest Space above this node within its own scene, else the scene's top-level
        space, or null. */
    boost::shared_ptr<Space> GetSpace();
    /** The ODE ids of the above, or 0. */
    dWorldID GetWorldID();
    dSpaceID GetSpaceID();

    /** Initialises ODE once per process; every object that makes an ODE object calls it. */
    static void InitODE();

    /** Rotation conversions between the rotation block of a salt::Matrix and ODE's 3x4
        row-major rotation. */
    static void ConvertRotationMatrix(const salt::Matrix& rot, dMatrix3& out);
    static void ConvertRotationMatrix(const dReal* rot, salt::Matrix& out);
};

DECLARE_ABSTRACTCLASS(ODEObject)

}  // namespace oxygen

#endif
