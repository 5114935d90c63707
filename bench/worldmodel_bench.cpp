// WorldModel::Update over the frames of a real server session, split into the cycles that carry
// vision (localisation, tracking) and those that do not. Each reports its median per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "agent/worldmodel.h"
#include "app/sexpparser.h"
#include "bench/benchsupport.h"
#include "tests/support/sessionfield.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

// A linked world model on the session's 30 x 20 field, with the log silenced.
struct Session {
    Session() : core(zeitgeist::Core::Create()), wm(new WorldModel) {
        core->GetLogServer()->RemoveAllStreams();
        core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new Class_SexpParser), "/");
        core->Install(wm, "/sys/server/korvan1/worldmodel");
        korvanti_test::SetSessionField(*wm);
    }
    ~Session() { core->Shutdown(); }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<WorldModel> wm;
};

// Times Update on the frames whose vision flag equals withSee; the others run untimed so that
// the state evolves as in the session.
void UpdateFrames(benchmark::State& state, bool withSee) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    if (frames.empty()) {
        state.SkipWithError("server-frames.txt not found");
        return;
    }
    Session session;
    std::vector<double> micros;
    size_t index = 0;
    for (auto _ : state) {
        while ((frames[index].find("(See ") != std::string::npos) != withSee) {
            session.wm->Update(frames[index]);
            index = (index + 1) % frames.size();
        }
        const auto start = std::chrono::steady_clock::now();
        session.wm->Update(frames[index]);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        micros.push_back(elapsed.count() * 1e6);
        index = (index + 1) % frames.size();
    }
    state.counters["median_us"] = korvanti_bench::Percentile(micros, 0.5);
    state.counters["particles"] = kParticleCount;
}

void BM_UpdateWithSee(benchmark::State& state) {
    UpdateFrames(state, true);
}
void BM_UpdateWithoutSee(benchmark::State& state) {
    UpdateFrames(state, false);
}

}  // namespace

BENCHMARK(BM_UpdateWithSee)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateWithoutSee)->UseManualTime()->Unit(benchmark::kMicrosecond);
