#ifndef OXYGEN_PHYSICS_WORLD_H
#define OXYGEN_PHYSICS_WORLD_H

#include "oxygen/physics/odeobject.h"

namespace oxygen {

/**
 * The ODE world of a scene (the scene's child "world"): gravity (0, 0, -9.81) and the solver
 * settings of physicsparams.h. Made on link; freeing it frees the bodies and joints of its scene
 * first, so no Body or Joint node keeps a dangling id.
 */
class World : public ODEObject {
public:
    World() = default;
    ~World() override;

    dWorldID GetODEWorld() const { return mODEWorld; }

    /** Advances the world by deltaTime seconds. */
    void Step(float deltaTime);

    /** Refuses (false, one error line, gravity kept) a value that is not finite. */
    bool SetGravity(const salt::Vector3f& gravity);
    salt::Vector3f GetGravity() const;

    void OnLink() override;
    void DestroyODEObject() override;

private:
    // Owned; made in OnLink, freed in DestroyODEObject.
    dWorldID mODEWorld = nullptr;
};

DECLARE_CLASS(World)

}  // namespace oxygen

#endif
