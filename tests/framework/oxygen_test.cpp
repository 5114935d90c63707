// The framework's class list: its order under "oxygen/" and the places of the bridge classes.
#include "oxygen/oxygen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeitgeist/node.h"

namespace {

// A name's index here is the place its class must have among the children of /classes/oxygen, so
// adding, removing or moving a class means changing this list as well as the numbers in the first
// test. Counting from zero, MonitorLogger is 13, TrainControl 14, GeometryServer 15 and Behavior
// 56, the last of 57.
const std::vector<std::string> kList = {"SceneServer",
                                        "BaseNode",
                                        "Camera",
                                        "FPSController",
                                        "Scene",
                                        "Transform",
                                        "SceneImporter",
                                        "SimulationServer",
                                        "SimControlNode",
                                        "NetControl",
                                        "NetMessage",
                                        "AgentControl",
                                        "MonitorControl",
                                        "MonitorLogger",
                                        "TrainControl",
                                        "GeometryServer",
                                        "MeshExporter",
                                        "MeshImporter",
                                        "StdMeshImporter",
                                        "PhysicsServer",
                                        "Body",
                                        "BodyController",
                                        "DragController",
                                        "VelocityController",
                                        "ODEObject",
                                        "Space",
                                        "World",
                                        "Joint",
                                        "BallJoint",
                                        "HingeJoint",
                                        "FixedJoint",
                                        "SliderJoint",
                                        "UniversalJoint",
                                        "Hinge2Joint",
                                        "Collider",
                                        "TransformCollider",
                                        "BoxCollider",
                                        "CCylinderCollider",
                                        "PlaneCollider",
                                        "RayCollider",
                                        "SphereCollider",
                                        "CollisionHandler",
                                        "ContactJointHandler",
                                        "RecorderHandler",
                                        "AgentAspect",
                                        "Effector",
                                        "Perceptor",
                                        "MonitorServer",
                                        "MonitorSystem",
                                        "CustomMonitor",
                                        "MonitorItem",
                                        "MonitorCmdParser",
                                        "BaseParser",
                                        "GameControlServer",
                                        "ControlAspect",
                                        "ActionObject",
                                        "Behavior"};

// Stand-ins for the bridge classes, which live with the application.
class FakeBridgeClass : public zeitgeist::Class {
public:
    explicit FakeBridgeClass(const std::string& name) : Class(name) {}
};

// Collects the names of the children under /classes/oxygen in the order the node iterates them;
// nothing is sorted, so the result shows registration order. If the path is missing or is not a
// Node, the result is empty, and a caller's size check fails instead of a null pointer being
// followed.
std::vector<std::string> Registered(const zeitgeist::Core& core) {
    std::vector<std::string> names;
    auto dir = boost::dynamic_pointer_cast<zeitgeist::Node>(core.Get("/classes/oxygen"));
    if (dir) {
        for (const auto& child : *dir) names.push_back(child->GetName());
    }
    return names;
}

// Both bridge members are filled before the list is built, because the constructor receives them
// together with the core. The two fakes carry names from kList, so the whole directory can be
// compared with it in one step.
TEST(OxygenTest, RegistersTheListInOrderWithTheBridgeInItsPlaces) {
    auto core = zeitgeist::Core::Create();
    oxygen::Oxygen::BridgeClasses bridge;
    bridge.mTrainControl.reset(new FakeBridgeClass("TrainControl"));
    bridge.mBehavior.reset(new FakeBridgeClass("Behavior"));
    oxygen::Oxygen list(core, bridge);

    const std::vector<std::string> names = Registered(*core);
    // A fatal check: with fewer than 57 names, indexing 14 and 56 below would read past the end of
    // the vector.
    ASSERT_EQ(names.size(), 57u);
    EXPECT_EQ(names, kList);
    // The two places are also checked by number, so a failure shows directly that a bridge class
    // has moved.
    EXPECT_EQ(names[14], "TrainControl");
    EXPECT_EQ(names[56], "Behavior");
    // Compares pointers, not names: the core must hand back the very object put into the bridge,
    // not another class called TrainControl.
    EXPECT_EQ(core->GetClass("oxygen/TrainControl"), bridge.mTrainControl);
}

// Built without a bridge, the list must leave both names unregistered, so a lookup gives a null
// pointer. MonitorLogger, the entry just before TrainControl, must still be found, which shows
// that the gap does not stop the registration around it.
TEST(OxygenTest, WithoutBridgeClassesTheirPlacesStayEmpty) {
    auto core = zeitgeist::Core::Create();
    oxygen::Oxygen list(core);
    EXPECT_FALSE(core->GetClass("oxygen/TrainControl"));
    EXPECT_FALSE(core->GetClass("oxygen/Behavior"));
    EXPECT_TRUE(core->GetClass("oxygen/MonitorLogger"));
}

}  // namespace
