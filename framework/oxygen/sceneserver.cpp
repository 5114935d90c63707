/*
 * Imports scene files and advances the active scene. InitSceneImporter adds importers as children,
 * and ImportScene locates a file and offers it to them until one accepts. Update works apart from
 * that: it reaches the scene through the path that OnLink sets and splits the time of a cycle into
 * equal physics steps.
 */
#include "oxygen/sceneserver.h"

#include "oxygen/basenode.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/scene.h"
#include "oxygen/sceneimporter.h"
#include "zeitgeist/core.h"
#include "zeitgeist/fileserver.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

bool SceneServer::InitSceneImporter(const std::string& className) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    // A missing core, a failed creation and a class of another kind all end as a null importer, so
    // one check covers them.
    boost::shared_ptr<SceneImporter> importer =
        boost::dynamic_pointer_cast<SceneImporter>(core ? core->New(className) : nullptr);
    if (!importer) {
        GetLog()->Error() << "(SceneServer) ERROR: cannot create scene importer '" << className
                          << "'\n";
        return false;
    }
    // Named after its class itself: the name given may be a path to it ("oxygen/Importer").
    importer->SetName(importer->GetClass()->GetName());
    return AddChildReference(importer);
}

bool SceneServer::ImportScene(const std::string& fileName, boost::shared_ptr<zeitgeist::Node> root,
                              boost::shared_ptr<zeitgeist::ParameterList> params) {
    boost::shared_ptr<zeitgeist::FileServer> files = GetFile();
    std::string path;
    if (!files || !files->Locate(fileName, path)) {
        GetLog()->Error() << "(SceneServer) ERROR: cannot find scene '" << fileName << "'\n";
        return false;
    }
    boost::shared_ptr<BaseNode> sceneRoot = boost::dynamic_pointer_cast<BaseNode>(root);
    if (!sceneRoot) {
        GetLog()->Error() << "(SceneServer) ERROR: cannot import '" << fileName
                          << "' below a node that is no scene node\n";
        return false;
    }
    // All importers get the same list, so values that a failed one added are still there for the
    // next.
    if (!params) params.reset(new zeitgeist::ParameterList());
    std::list<boost::shared_ptr<SceneImporter> > importers;
    ListChildrenSupportingClass<SceneImporter>(importers, false);
    // Compared after the loop: with 3 errors before and 3 after, nobody gave a reason and the
    // general message is logged; with 4 it is left out.
    const std::size_t errors = GetLog()->ErrorCount();
    for (const auto& importer : importers) {
        importer->SetSceneDic(&SceneDict::GetInstance());
        if (importer->ImportScene(path, sceneRoot, params)) return true;
    }
    // An importer that took the file for its own and failed has said why; an interrupt stops
    // every import and is said once.
    if (GetLog()->ErrorCount() == errors && !SceneImporter::ImportsInterrupted(*this)) {
        GetLog()->Error() << "(SceneServer) ERROR: no scene importer could read '" << fileName
                          << "'\n";
    }
    return false;
}

void SceneServer::OnLink() {
    zeitgeist::Node::OnLink();
    mActiveScene.SetKey(GetCore(), "/usr/scene");
}

boost::shared_ptr<Scene> SceneServer::GetActiveScene() const {
    return mActiveScene.get();
}

void SceneServer::Update(float deltaTime) {
    boost::shared_ptr<Scene> scene = mActiveScene.get();
    // The negated comparison also turns away a NaN, which a test for deltaTime <= 0 would let
    // through.
    if (!scene || !scene->HasStaticGeometry() || !(deltaTime > 0.0f)) return;
    // The steps add up to the cycle: 0.02 s split in two, for example, would give two steps of
    // 0.01 s.
    const float step = deltaTime / physics::kSubStepsPerCycle;
    for (int i = 0; i < physics::kSubStepsPerCycle; ++i) scene->StepPhysics(step);
    // Runs once per cycle, after the last step, since StepPhysics itself syncs no poses.
    scene->PostPhysicsUpdate();
}

FUNCTION(SceneServer, initSceneImporter) {
    std::string className;
    // Needs exactly one argument that reads as text; otherwise the script gets false and no
    // importer is created.
    return in.GetSize() == 1 && in.GetValue(in.begin(), className) &&
           obj->InitSceneImporter(className);
}

void CLASS(SceneServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(SceneServer, initSceneImporter);
}

}  // namespace oxygen
