#ifndef OXYGEN_SCENE_H
#define OXYGEN_SCENE_H

#include "oxygen/basenode.h"

namespace oxygen {

class Space;
class World;

/**
 * The root of a scene ("/usr/scene/" is the active one). Its physics are its direct children
 * "world" (World) and "space" (the top-level Space), which spark.rb creates.
 */
class Scene : public BaseNode {
public:
    Scene() = default;
    ~Scene() override = default;

    /** The scene's World (its first World child), or null. */
    boost::shared_ptr<World> GetWorld() const;
    /** The scene's top-level Space (its first Space child), or null. */
    boost::shared_ptr<Space> GetSpace() const;

    /** True when the scene's space holds a collider without a body (ground, goals): only then
        is there anything to step the physics for. */
    bool HasStaticGeometry() const;

    /** One physics step of deltaTime seconds: pre-physics hook of every scene node, collision
        pass, world step, contact joints released. No pose sync. */
    void StepPhysics(float deltaTime);
};

DECLARE_CLASS(Scene)

}  // namespace oxygen

#endif
