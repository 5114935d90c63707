#ifndef OXYGEN_PHYSICS_WORLD_H
#define OXYGEN_PHYSICS_WORLD_H

#include <vector>

#include "oxygen/physics/odeobject.h"

namespace oxygen {

class Joint;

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

    /** Advances the world by deltaTime seconds, after settling the joints whose changes wait
        for it (Joint::Settle). */
    void Step(float deltaTime);
    /** A joint of this world whose change ODE has not taken: settled before the next step. */
    void AddPendingJoint(const boost::shared_ptr<Joint>& joint);

    /** Refuses (false, one error line, gravity kept) a value that is not finite. */
    bool SetGravity(const salt::Vector3f& gravity);
    salt::Vector3f GetGravity() const;

    void OnLink() override;
    void DestroyODEObject() override;

private:
    // Owned; made in OnLink, freed in DestroyODEObject.
    dWorldID mODEWorld = nullptr;
    // Joints to settle before the next step, added by the joints; the second list is the one
    // being settled, kept so that a step allocates nothing.
    std::vector<boost::weak_ptr<Joint> > mPendingJoints;
    std::vector<boost::weak_ptr<Joint> > mSettling;
};

DECLARE_CLASS(World)

}  // namespace oxygen

#endif
