/*
 * Wraps one ODE world: linking creates and configures it, and Step, SetGravity and GetGravity
 * leave ODE alone while it does not exist. Joints queued through AddPendingJoint are settled at
 * the start of the next step that runs, before ODE integrates. DestroyODEObject takes everything
 * down again, from the destructor or on an explicit call.
 */
#include "oxygen/physics/world.h"

#include <cmath>
#include <list>

#include "oxygen/physics/body.h"
#include "oxygen/physics/joint.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/scene.h"

namespace oxygen {

World::~World() {
    // Unlinking frees the world; a world never linked has nothing (asserted in debug builds).
    DestroyODEObject();
}

void World::OnLink() {
    ODEObject::OnLink();
    // Linking again keeps the existing world, with its bodies and its gravity, instead of leaking
    // it.
    if (mODEWorld) return;
    InitODE();
    mODEWorld = dWorldCreate();
    dWorldSetGravity(mODEWorld, 0, 0, physics::kGravityZ);
    dWorldSetERP(mODEWorld, physics::kWorldERP);
    dWorldSetCFM(mODEWorld, physics::kWorldCFM);
    dWorldSetContactSurfaceLayer(mODEWorld, physics::kContactSurfaceLayer);
    dWorldSetContactMaxCorrectingVel(mODEWorld, physics::kContactMaxCorrectingVel);
    dWorldSetAutoDisableFlag(mODEWorld, physics::kAutoDisable ? 1 : 0);
    dWorldSetAutoDisableLinearThreshold(mODEWorld, physics::kAutoDisableLinearThreshold);
    dWorldSetAutoDisableAngularThreshold(mODEWorld, physics::kAutoDisableAngularThreshold);
    dWorldSetAutoDisableSteps(mODEWorld, physics::kAutoDisableSteps);
}

void World::DestroyODEObject() {
    if (!mODEWorld) return;
    boost::shared_ptr<Scene> scene = GetScene();
    if (!scene) {
        // Unlinked already: the scene's bodies and joints were freed with it.
        dWorldDestroy(mODEWorld);
        mODEWorld = nullptr;
        return;
    }
    // Joints go first, while the bodies they connect still exist.
    std::list<boost::shared_ptr<Joint> > joints;
    scene->ListChildrenSupportingClass<Joint>(joints);
    for (const auto& joint : joints) joint->DestroyODEObject();
    std::list<boost::shared_ptr<Body> > bodies;
    scene->ListChildrenSupportingClass<Body>(bodies);
    for (const auto& body : bodies) body->DestroyODEObject();
    dWorldDestroy(mODEWorld);
    // Cleared so that a later call, such as the destructor's, returns at once and does not free
    // the world twice.
    mODEWorld = nullptr;
}

// An early return leaves the pending joints queued for the next step that runs.
void World::Step(float deltaTime) {
    // ODE refuses a step that is not positive; one that is not finite spoils every body.
    if (!mODEWorld || !(deltaTime > 0.0f) || !std::isfinite(deltaTime)) return;
    // ODE steps each joint as a whole, as it then stands.
    if (!mPendingJoints.empty()) {
        // Swapping empties the queue first: a joint that queues itself again while settling waits
        // for the next step and does not invalidate this loop.
        mSettling.swap(mPendingJoints);
        for (const auto& pending : mSettling) {
            const boost::shared_ptr<Joint> joint = pending.lock();
            // A joint freed since it was queued locks to null and is skipped.
            if (joint) joint->Settle();
        }
        mSettling.clear();
    }
    dWorldStep(mODEWorld, deltaTime);
}

// Duplicates are kept: a joint added twice is settled twice.
void World::AddPendingJoint(const boost::shared_ptr<Joint>& joint) {
    mPendingJoints.push_back(joint);
}

bool World::SetGravity(const salt::Vector3f& gravity) {
    if (!physics::ValueCheck(*this, "SetGravity").Finite("gravity", gravity, "m/s^2") || !mODEWorld)
        return false;
    dWorldSetGravity(mODEWorld, gravity.x(), gravity.y(), gravity.z());
    return true;
}

salt::Vector3f World::GetGravity() const {
    if (!mODEWorld) return salt::Vector3f();
    dVector3 g;
    dWorldGetGravity(mODEWorld, g);
    return ToVector(g);
}

void CLASS(World)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
}

}  // namespace oxygen
