#ifndef KORVANTI_TESTS_PLUGIN_LOCALSIMFIXTURE_H
#define KORVANTI_TESTS_PLUGIN_LOCALSIMFIXTURE_H

#include <memory>
#include <string>

#include "app/plugin.h"
#include "oxygen/oxygen.h"
#include "oxygen/physics/body.h"
#include "oxygen/predicate.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "oxygen/transform.h"
#include "support/logcapture.h"

namespace korvanti_test {

/** The text with every "-0.00" written as "0.00". */
std::string WithoutNegativeZeros(std::string text);

/**
 * A core with the framework's and the program's classes, the simulation and scene servers and
 * an active scene "/usr/scene" with its world and space, as start-up makes them; small scenes
 * are built in it node by node.
 */
class LocalSimFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A node of a registered class at an absolute path (asserted to exist). */
    template <class T>
    boost::shared_ptr<T> Make(const std::string& className, const std::string& path) {
        boost::shared_ptr<T> node =
            boost::dynamic_pointer_cast<T>(mCore->CreateNode(className, path));
        EXPECT_TRUE(node) << className << " at " << path;
        return node;
    }

    /** A body part: a Transform at pos with a box body of that mass (0.1 m cube). */
    boost::shared_ptr<oxygen::Transform> MakePart(const std::string& path,
                                                  const salt::Vector3f& pos, float mass = 1.0f);
    /** The body of a part made by MakePart. */
    boost::shared_ptr<oxygen::Body> BodyOf(const std::string& partPath);
    /** The static ground plane z = 0, touchable. */
    void MakeGround();

    /** The perception text of the perceptors below a node, as the parser renders it, with
        "-0.00" (a rounded tiny negative, which the server writes too) read as "0.00". */
    std::string Perceive(const std::string& path);
    /** One physics step of the scene server. */
    void Step(float seconds = 0.02f);

    std::unique_ptr<oxygen::Oxygen> mClasses;
    std::unique_ptr<plugin::Plugin> mPlugin;
    boost::shared_ptr<oxygen::SimulationServer> mSimulation;
    boost::shared_ptr<oxygen::SceneServer> mSceneServer;
};

}  // namespace korvanti_test

#endif
