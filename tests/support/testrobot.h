#ifndef KORVANTI_TESTS_SUPPORT_TESTROBOT_H
#define KORVANTI_TESTS_SUPPORT_TESTROBOT_H

#include <boost/make_shared.hpp>
#include <map>
#include <string>

#include "oxygen/physics/body.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/space.h"
#include "oxygen/physics/world.h"
#include "oxygen/scene.h"
#include "oxygen/transform.h"
#include "zeitgeist/core.h"

namespace korvanti_test {

/** Makes the active scene "/usr/scene" with its world and top-level space. */
inline void MakeScene(zeitgeist::Core& core) {
    core.Install(boost::make_shared<oxygen::Scene>(), "/usr/scene");
    core.Install(boost::make_shared<oxygen::World>(), "/usr/scene/world");
    core.Install(boost::make_shared<oxygen::Space>(), "/usr/scene/space");
}

/** A part: a Transform at pos (world, m) below parent with its Body "physics". */
inline boost::shared_ptr<oxygen::Body> AddPart(zeitgeist::Core& core, const std::string& path,
                                               const salt::Vector3f& pos) {
    auto transform = boost::make_shared<oxygen::Transform>();
    transform->SetLocalPos(pos);
    core.Install(transform, path);
    auto body = boost::make_shared<oxygen::Body>();
    core.Install(body, path + "/physics");
    return body;
}

/**
 * A robot of agent id below "/usr/scene/AgentAspect" + id + "/spacenao/": one part per entry of
 * names (id to part name), part k at (k / 10, 0, 1); every part but the torso (3) is hinged to
 * the torso about x with the anchor (0, 0, k / 100) in its own frame.
 */
inline void BuildRobot(zeitgeist::Core& core, const std::string& id,
                       const std::map<int, std::string>& names) {
    const std::string aspect = "/usr/scene/AgentAspect" + id;
    core.Install(boost::make_shared<oxygen::Transform>(), aspect);
    core.Install(boost::make_shared<oxygen::Space>(), aspect + "/spacenao");
    const std::string space = aspect + "/spacenao/";
    auto torsoName = names.find(3);
    auto torso = AddPart(core, space + (torsoName == names.end() ? "body" : torsoName->second),
                         salt::Vector3f(0.3f, 0, 1));
    for (const auto& part : names) {
        if (part.first == 3) continue;
        auto body = AddPart(core, space + part.second, salt::Vector3f(part.first / 10.0f, 0, 1));
        auto hinge = boost::make_shared<oxygen::HingeJoint>();
        core.Install(hinge, space + part.second + "/joint");
        hinge->SetAnchor(salt::Vector3f(0, 0, part.first / 100.0f));
        hinge->SetAxis(salt::Vector3f(1, 0, 0));
        hinge->Attach(body, torso);
    }
}

}  // namespace korvanti_test

#endif
