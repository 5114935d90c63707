/*
 * Finds the physics children by class when they are needed and runs one physics step through them.
 */
#include "oxygen/scene.h"

#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"

namespace oxygen {

boost::shared_ptr<World> Scene::GetWorld() const {
    return GetChildOfClass<World>();
}

boost::shared_ptr<Space> Scene::GetSpace() const {
    return GetChildOfClass<Space>();
}

bool Scene::HasStaticGeometry() const {
    boost::shared_ptr<Space> space = GetSpace();
    return space && space->HasStaticGeometry();
}

void Scene::StepPhysics(float deltaTime) {
    // The hook runs even without a world, and before the collision pass, so that what it changes
    // counts in this step.
    PrePhysicsUpdate(deltaTime);
    boost::shared_ptr<World> world = GetWorld();
    if (!world || !world->GetODEWorld()) return;
    boost::shared_ptr<Space> space = GetSpace();
    // Contacts must exist before the world step that solves them; without a space the world steps
    // without them.
    if (space) space->Collide();
    world->Step(deltaTime);
    // The step has used the contact joints (and written their feedback): free them.
    if (space) space->ReleaseContacts();
}

void CLASS(Scene)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}

}  // namespace oxygen
