// One whole think cycle of the agent (world model, opponent model, decision, skill step, team
// message) over the real server session; reports the median and 99th percentile per cycle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "agent/behavior.h"
#include "app/agentsetup.h"
#include "app/sexpparser.h"
#include "bench/benchsupport.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

using korvanti_bench::Percentile;
using korvanti_bench::ServerFramesOrExit;

// A fresh agent node tree as start-up builds it, past its first (init message) cycle.
struct Agent {
    Agent() {
        core = zeitgeist::Core::Create();
        core->GetLogServer()->RemoveAllStreams();
        core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SexpParser)), "/");
        RegisterAgentClasses(*core);
        const boost::shared_ptr<zeitgeist::ScriptServer> script = core->GetScriptServer();
        script->SetVariable("Agent.Challenge", 1);
        script->SetVariable("Soccer.FieldLength", 30.0f);
        script->SetVariable("Soccer.FieldWidth", 20.0f);
        script->SetVariable("Soccer.GoalWidth", 2.1f);
        script->SetVariable("Soccer.GoalDepth", 0.6f);
        script->SetVariable("Soccer.GoalHeight", 0.8f);
        script->SetVariable("Soccer.PenaltyLength", 1.8f);
        script->SetVariable("Soccer.PenaltyWidth", 3.9f);
        CreateAgentNodes(*core, "1", "127.0.0.1", 3100);
        behavior = boost::dynamic_pointer_cast<Behavior>(core->Get("/sys/server/korvan1/behavior"));
        if (!behavior) {
            std::cerr << "no behaviour node\n";
            std::exit(1);
        }
        behavior->Think(ServerFramesOrExit()[0]);
    }
    ~Agent() { core->Shutdown(); }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<Behavior> behavior;
};

// Each iteration is one cycle on the next frame; a new agent starts when the session ends.
void BM_BehaviorThink(benchmark::State& state) {
    const std::vector<std::string>& frames = ServerFramesOrExit();
    std::unique_ptr<Agent> agent(new Agent());
    size_t next = 1;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        if (next == frames.size()) {
            state.PauseTiming();
            agent.reset(new Agent());
            next = 1;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        std::string cmd = agent->behavior->Think(frames[next++]);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cmd);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.counters["p50_us"] = Percentile(micros, 0.50);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_BehaviorThink)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
