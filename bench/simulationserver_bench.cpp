// Cost of the framework's own share of a cycle: one run-loop cycle with idle control nodes (one
// agent, or a full team of eleven) over an empty scene.
#include <benchmark/benchmark.h>

#include "oxygen/oxygen.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

void BM_RunLoopCycle(benchmark::State& state) {
    boost::shared_ptr<zeitgeist::Core> core = zeitgeist::Core::Create();
    core->GetLogServer()->RemoveAllStreams();
    oxygen::Oxygen classes(core);
    boost::shared_ptr<oxygen::SimulationServer> sim =
        boost::dynamic_pointer_cast<oxygen::SimulationServer>(
            core->CreateNode("oxygen/SimulationServer", "/sys/server/simulation"));
    core->CreateNode("oxygen/SceneServer", "/sys/server/scene");
    for (int i = 0; i < state.range(0); ++i)
        sim->RegisterControlNode("oxygen/SimControlNode", "control" + std::to_string(i));
    for (auto _ : state) sim->Cycle();
    core->Shutdown();
}
BENCHMARK(BM_RunLoopCycle)->Arg(1)->Arg(11);

}  // namespace
