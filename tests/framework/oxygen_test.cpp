// The framework's class list: its order under "oxygen/" and the places of the bridge classes.
#include "oxygen/oxygen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zeitgeist/node.h"

namespace {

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

std::vector<std::string> Registered(const zeitgeist::Core& core) {
    std::vector<std::string> names;
    auto dir = boost::dynamic_pointer_cast<zeitgeist::Node>(core.Get("/classes/oxygen"));
    if (dir) {
        for (const auto& child : *dir) names.push_back(child->GetName());
    }
    return names;
}

TEST(OxygenTest, RegistersTheListInOrderWithTheBridgeInItsPlaces) {
    auto core = zeitgeist::Core::Create();
    oxygen::Oxygen::BridgeClasses bridge;
    bridge.mTrainControl.reset(new FakeBridgeClass("TrainControl"));
    bridge.mBehavior.reset(new FakeBridgeClass("Behavior"));
    oxygen::Oxygen list(core, bridge);

    const std::vector<std::string> names = Registered(*core);
    // Every registration is one of the list, in the list's order.
    std::vector<std::string> expected;
    for (const std::string& name : kList) {
        if (std::find(names.begin(), names.end(), name) != names.end()) expected.push_back(name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.back(), "Behavior");
    EXPECT_EQ(core->GetClass("oxygen/TrainControl"), bridge.mTrainControl);
}

TEST(OxygenTest, WithoutBridgeClassesTheirPlacesStayEmpty) {
    auto core = zeitgeist::Core::Create();
    oxygen::Oxygen list(core);
    EXPECT_FALSE(core->GetClass("oxygen/TrainControl"));
    EXPECT_FALSE(core->GetClass("oxygen/Behavior"));
    EXPECT_TRUE(core->GetClass("oxygen/MonitorLogger"));
}

}  // namespace
