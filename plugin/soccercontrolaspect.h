#ifndef KORVANTI_PLUGIN_SOCCERCONTROLASPECT_H
#define KORVANTI_PLUGIN_SOCCERCONTROLASPECT_H

#include <string>

#include "oxygen/controlaspect.h"
#include "zeitgeist/cachedpath.h"

namespace oxygen {
class RecorderHandler;
}

/**
 * Base of the soccer control aspects (game state, ball state, referee), children of the game
 * control server: knows the active scene's path and finds the collision recorders of the ball
 * and the goals that soccer variables name.
 */
class SoccerControlAspect : public oxygen::ControlAspect {
public:
    /** Takes the active scene's path. */
    void OnLink() override;

    boost::shared_ptr<oxygen::RecorderHandler> GetBallRecorder();
    boost::shared_ptr<oxygen::RecorderHandler> GetLeftGoalRecorder();
    boost::shared_ptr<oxygen::RecorderHandler> GetRightGoalRecorder();

protected:
    // Field width and length when the scripts name none, m.
    static constexpr float kDefaultFieldWidth = 64.0f;
    static constexpr float kDefaultFieldLength = 100.0f;

    /** Binds path to the control aspect of that node name beside this one. */
    template <class T>
    void BindControlAspect(zeitgeist::CachedPath<T>& path, const std::string& name) const {
        path.SetKey(GetCore(), "/sys/server/gamecontrol/" + name);
    }

    // Full path of the active scene (ends with "/"); written on link.
    std::string mScenePath;

private:
    /** The recorder at the scene path + the text of the soccer variable; what names it in the
        error line, with the path when namePath. */
    boost::shared_ptr<oxygen::RecorderHandler> GetRecorder(const std::string& variable,
                                                           const char* what, bool namePath);
};

DECLARE_ABSTRACTCLASS(SoccerControlAspect)

#endif
