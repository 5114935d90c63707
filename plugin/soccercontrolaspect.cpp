/*
 * Resolves the collision recorders that soccer variables name. Linking stores the active scene's
 * path, and each recorder getter then appends its variable's text to that path and looks the node
 * up afresh. Only the path is kept, so the getters depend on OnLink having found a scene.
 */
#include "plugin/soccercontrolaspect.h"

#include "oxygen/physics/recorderhandler.h"
#include "oxygen/scene.h"
#include "oxygen/sceneserver.h"
#include "plugin/soccerbase.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

void SoccerControlAspect::OnLink() {
    oxygen::ControlAspect::OnLink();
    boost::shared_ptr<oxygen::SceneServer> sceneServer =
        SoccerBase::Lookup<oxygen::SceneServer>(*this, "/sys/server/scene");
    boost::shared_ptr<oxygen::Scene> scene;
    if (sceneServer) scene = sceneServer->GetActiveScene();
    // On this exit mScenePath keeps its former value, which is empty on a first link.
    if (!scene) {
        GetLog()->Error() << "(SoccerControlAspect) found no active scene node\n";
        return;
    }
    mScenePath = scene->GetFullPath();
}

boost::shared_ptr<oxygen::RecorderHandler> SoccerControlAspect::GetRecorder(
    const std::string& variable, const char* what, bool namePath) {
    // A missing variable leaves this empty, so the lookup lands on the scene path itself and
    // succeeds only if that node is a RecorderHandler. Since the scene path ends with "/", the
    // variable's text is a relative path.
    std::string path;
    SoccerBase::GetSoccerVar(*this, variable, path);
    boost::shared_ptr<oxygen::RecorderHandler> recorder =
        SoccerBase::Lookup<oxygen::RecorderHandler>(*this, mScenePath + path);
    if (!recorder) {
        GetLog()->Error() << "(SoccerControlAspect) found no " << what
                          << (namePath ? " in path: " + path : std::string()) << "\n";
    }
    return recorder;
}

boost::shared_ptr<oxygen::RecorderHandler> SoccerControlAspect::GetBallRecorder() {
    return GetRecorder("BallRecorder", "ball collision recorder", false);
}

boost::shared_ptr<oxygen::RecorderHandler> SoccerControlAspect::GetLeftGoalRecorder() {
    return GetRecorder("LeftGoalRecorder", "left goal collision recorder", true);
}

boost::shared_ptr<oxygen::RecorderHandler> SoccerControlAspect::GetRightGoalRecorder() {
    return GetRecorder("RightGoalRecorder", "right goal collision recorder", true);
}

void CLASS(SoccerControlAspect)::DefineClass() {
    AddBaseClass("oxygen/ControlAspect");
}
