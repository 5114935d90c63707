// WorldModel::Update over the frames of a real server session, split into the cycles that carry
// vision (localisation, tracking) and those that do not. Each reports its median per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "agent/worldmodel.h"
#include "app/sexpparser.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

// The shared folder beside the repository, as the build names it or found from this file.
std::string SharedDir() {
#ifdef KORVANTI_SHARED_DIR
    return KORVANTI_SHARED_DIR;
#else
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/')) + "/../../shared";
#endif
}

const std::vector<std::string>& Frames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        std::ifstream in(SharedDir() + "/protocol/server-frames.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }();
    return frames;
}

// A linked world model on the session's 30 x 20 field, with the log silenced.
struct Session {
    Session() : core(zeitgeist::Core::Create()), wm(new WorldModel) {
        core->GetLogServer()->RemoveAllStreams();
        core->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new Class_SexpParser), "/");
        core->Install(wm, "/sys/server/korvan1/worldmodel");
        wm->mFieldLength = 30;
        wm->mFieldWidth = 20;
        wm->mGoalWidth = 2.1f;
        wm->mGoalDepth = 0.6f;
        wm->mGoalHeight = 0.8f;
        wm->SetupLandmarks();
    }
    ~Session() { core->Shutdown(); }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<WorldModel> wm;
};

// Times Update on the frames whose vision flag equals withSee; the others run untimed so that
// the state evolves as in the session.
void UpdateFrames(benchmark::State& state, bool withSee) {
    const std::vector<std::string>& frames = Frames();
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
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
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
