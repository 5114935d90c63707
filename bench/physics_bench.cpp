// The physics over ODE: counters that show it is real (free fall, rest, a motor's angle) and the
// cost of one physics step of a robot-sized scene.

#include <benchmark/benchmark.h>

#include "tests/support/physicsscene.h"

namespace {

using korvanti_test::MakeGround;
using korvanti_test::MakeNode;
using korvanti_test::MakePart;
using korvanti_test::MakeSphere;

const float kCycle = 0.02f;

// A core with the scene server and an empty scene; the scene's physics step.
struct Scene {
    Scene() : core(zeitgeist::Core::Create()) {
        korvanti_test::MakePhysicsScene(core);
        server = boost::dynamic_pointer_cast<oxygen::SceneServer>(core->Get("/sys/server/scene"));
    }
    void Run(int cycles) {
        for (int i = 0; i < cycles; ++i) server->Update(kCycle);
    }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<oxygen::SceneServer> server;
};

// A ball (the field's: 0.04 m, 0.026 kg) dropped from z = 1 m onto the ground.
void BM_SphereDrop(benchmark::State& state) {
    const float radius = 0.04f;
    float zAfter02 = 0.0f;
    float restZ = 0.0f;
    for (auto _ : state) {
        Scene scene;
        MakeGround(*scene.core, "/usr/scene/ground");
        auto ball =
            MakeSphere(*scene.core, "/usr/scene/ball", salt::Vector3f(0, 0, 1), radius, 0.026f);
        scene.Run(10);  // 0.2 s
        zAfter02 = ball->GetPosition().z();
        scene.Run(140);  // to 3 s
        restZ = ball->GetPosition().z();
    }
    state.counters["z_after_0_2s_m"] = zAfter02;
    state.counters["rest_z_m"] = restZ;
    state.counters["radius_m"] = radius;
}
BENCHMARK(BM_SphereDrop)->Unit(benchmark::kMillisecond);

// A hinge between a light bar and the world, its motor at 1 rad/s for 0.5 s; the axis is along
// gravity, so nothing loads it.
void BM_HingeMotor(benchmark::State& state) {
    float angle = 0.0f;
    for (auto _ : state) {
        Scene scene;
        MakeGround(*scene.core, "/usr/scene/ground");
        auto body = MakePart(*scene.core, "/usr/scene/bar", salt::Vector3f(0, 0, 1));
        body->SetBoxTotal(0.1f, salt::Vector3f(0.3f, 0.02f, 0.02f));
        auto hinge = MakeNode<oxygen::HingeJoint>(*scene.core, "HingeJoint", "/usr/scene/bar/j");
        hinge->Attach("../body", "");
        hinge->SetAnchor(salt::Vector3f(0, 0, 0));
        hinge->SetAxis(salt::Vector3f(0, 0, 1));
        hinge->SetMaxMotorForce(0, 10.0f);
        hinge->SetParameter(dParamVel, 1.0f);
        scene.Run(25);
        angle = hinge->GetAngle();
    }
    state.counters["angle_deg"] = angle;
}
BENCHMARK(BM_HingeMotor)->Unit(benchmark::kMillisecond);

// One cycle's physics of the league's humanoid (23 bodies, 22 motorised hinges) standing on the
// ground: pre-physics hook, collision, world step, pose sync. Its bodies are kept awake, as the
// agent's joint commands keep them, so the step is not skipped as resting.
void BM_RobotSizedStep(benchmark::State& state) {
    Scene scene;
    MakeGround(*scene.core, "/usr/scene/ground");
    korvanti_test::RobotScene robot(*scene.core);
    for (const auto& body : robot.Bodies()) body->SetAutoDisable(false);
    scene.Run(50);  // settled on its feet
    for (auto _ : state) scene.server->Update(kCycle);
    state.counters["bodies"] = static_cast<double>(robot.Bodies().size());
    state.counters["joints"] = static_cast<double>(robot.Joints().size());
    state.counters["torso_z_m"] = robot.Torso()->GetPosition().z();
}
BENCHMARK(BM_RobotSizedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
