// Walks of the node tree: the lists and lookups the scene code takes from a robot-sized tree, and
// taking apart a node with many children.

#include <benchmark/benchmark.h>

#include <list>

#include "tests/support/physicsscene.h"

namespace {

// The robot test scene below "/usr/scene/AgentAspect1": 23 parts of a Transform, a Body, a
// collider with its contact handler and a joint each.
struct Robot {
    Robot() : core(zeitgeist::Core::Create()) {
        korvanti_test::MakePhysicsScene(core);
        korvanti_test::RobotScene scene(*core);
        aspect = boost::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/usr/scene/AgentAspect1"));
        foot = core->Get("/usr/scene/AgentAspect1/spacenao/lfoot/geom/contact");
    }
    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<zeitgeist::Node> aspect;
    boost::shared_ptr<zeitgeist::Leaf> foot;
};

// Every Body below the robot, depth first.
void BM_ListRobotBodies(benchmark::State& state) {
    Robot robot;
    for (auto _ : state) {
        std::list<boost::shared_ptr<oxygen::Body> > bodies;
        robot.aspect->ListChildrenSupportingClass<oxygen::Body>(bodies);
        benchmark::DoNotOptimize(bodies.size());
    }
}
BENCHMARK(BM_ListRobotBodies);

// A name looked up at any depth below the robot, where there is none (the whole tree is searched).
void BM_FindMissingNameInRobot(benchmark::State& state) {
    Robot robot;
    for (auto _ : state) benchmark::DoNotOptimize(robot.aspect->GetChild("AgentState", true));
}
BENCHMARK(BM_FindMissingNameInRobot);

// The path of a node seven levels down.
void BM_FullPathOfFootContact(benchmark::State& state) {
    Robot robot;
    for (auto _ : state) benchmark::DoNotOptimize(robot.foot->GetFullPath());
}
BENCHMARK(BM_FullPathOfFootContact);

// A node with state.range(0) children unlinked (each child's own unlink step runs), as at
// shutdown.
void BM_UnlinkManySiblings(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        boost::shared_ptr<oxygen::BaseNode> top(new oxygen::BaseNode("top"));
        for (int64_t i = 0; i < state.range(0); ++i)
            top->AddChildReference(boost::shared_ptr<zeitgeist::Leaf>(new oxygen::BaseNode("s")));
        state.ResumeTiming();
        top->UnlinkChildren();
    }
}
BENCHMARK(BM_UnlinkManySiblings)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
