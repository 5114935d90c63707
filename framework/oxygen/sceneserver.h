#ifndef OXYGEN_SCENESERVER_H
#define OXYGEN_SCENESERVER_H

#include <string>

#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {

class Scene;

/**
 * The scene server ("/sys/server/scene"): imports scene files through its scene importers, its
 * children, tried in the order they were added, and advances the scene in the physics step of
 * every simulation cycle.
 */
class SceneServer : public zeitgeist::Node {
public:
    SceneServer() : zeitgeist::Node("scene") {}

    /** Creates an importer by class name and adds it, named after the class; false (logged)
        when the class yields no scene importer. */
    bool InitSceneImporter(const std::string& className);

    /** Imports the file of that name (located by the file server) below root; the first importer
        that accepts it wins. A missing file is logged, and so is a file no importer reads unless
        an importer logged why it failed or an interrupt stopped it; false. */
    bool ImportScene(const std::string& fileName, boost::shared_ptr<zeitgeist::Node> root,
                     boost::shared_ptr<zeitgeist::ParameterList> params);

    /** The active scene: the Scene at "/usr/scene", or null. */
    boost::shared_ptr<Scene> GetActiveScene() const;

    /** The physics of a simulation cycle, deltaTime seconds, on the active scene: per physics
        step the pre-physics hook of every scene node, the collision pass and the world step;
        then the pose sync. Nothing happens while the scene holds no static geometry (no field
        is loaded, as in network mode): there is nothing to stand on and nothing to simulate. */
    void Update(float deltaTime);

    void OnLink() override;

private:
    zeitgeist::CachedPath<Scene> mActiveScene;
};

DECLARE_CLASS(SceneServer)

}  // namespace oxygen

#endif
