// Parse speed over real server traffic: one frame near 1.1 KB, the frame of median length, the
// largest frame, the whole session, and the median over frames of each frame's best time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/sexpparser.h"
#include "sexp/sexp.h"

namespace {

const std::vector<std::string>& Frames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        std::ifstream in(std::string(KORVANTI_SHARED_DIR) + "/protocol/server-frames.txt");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) out.push_back(line);
        }
        if (out.empty()) {
            std::cerr << "server-frames.txt not found under " << KORVANTI_SHARED_DIR << "\n";
            std::exit(1);
        }
        return out;
    }();
    return frames;
}

const std::string& FrameNearest(size_t bytes) {
    const std::vector<std::string>& frames = Frames();
    return *std::min_element(frames.begin(), frames.end(), [bytes](const auto& a, const auto& b) {
        const auto da = a.size() > bytes ? a.size() - bytes : bytes - a.size();
        const auto db = b.size() > bytes ? b.size() - bytes : bytes - b.size();
        return da < db;
    });
}

const std::string& MedianLengthFrame() {
    std::vector<size_t> sizes;
    for (const std::string& f : Frames()) sizes.push_back(f.size());
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    return FrameNearest(sizes[sizes.size() / 2]);
}

const std::string& LargestFrame() {
    const std::vector<std::string>& frames = Frames();
    return *std::max_element(frames.begin(), frames.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

// Parse alone: the results are kept and freed outside the timed part, in batches.
void ParseOne(benchmark::State& state, const std::string& frame) {
    constexpr size_t kBatch = 256;
    SexpParser parser;
    std::vector<boost::shared_ptr<oxygen::PredicateList>> kept;
    kept.reserve(kBatch);
    for (auto _ : state) {
        kept.push_back(parser.Parse(frame));
        if (kept.size() == kBatch) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
}

// Parse and free the result, as the world model does every cycle.
void ParseAndFreeOne(benchmark::State& state, const std::string& frame) {
    SexpParser parser;
    for (auto _ : state) benchmark::DoNotOptimize(parser.Parse(frame));
    state.counters["bytes"] = static_cast<double>(frame.size());
}

void BM_ParseFrameNear1100Bytes(benchmark::State& state) {
    ParseOne(state, FrameNearest(1100));
}
BENCHMARK(BM_ParseFrameNear1100Bytes);

void BM_ParseAndFreeFrameNear1100Bytes(benchmark::State& state) {
    ParseAndFreeOne(state, FrameNearest(1100));
}
BENCHMARK(BM_ParseAndFreeFrameNear1100Bytes);

void BM_ParseMedianLengthFrame(benchmark::State& state) {
    ParseOne(state, MedianLengthFrame());
}
BENCHMARK(BM_ParseMedianLengthFrame);

void BM_ParseLargestFrame(benchmark::State& state) {
    ParseOne(state, LargestFrame());
}
BENCHMARK(BM_ParseLargestFrame);

// The reader alone, without building predicates: how much of a parse is the lexing.
void BM_ReadFrameNear1100Bytes(benchmark::State& state) {
    const std::string& frame = FrameNearest(1100);
    for (auto _ : state) {
        sexp::Continuation reader(frame.data(), frame.size());
        while (const sexp::Element* e = reader.Next()) benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_ReadFrameNear1100Bytes);

void BM_ParseWholeSession(benchmark::State& state) {
    SexpParser parser;
    for (auto _ : state) {
        for (const std::string& frame : Frames()) benchmark::DoNotOptimize(parser.Parse(frame));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Frames().size()));
}
BENCHMARK(BM_ParseWholeSession);

// Times the parse of every frame on its own each pass (the free of the result is not timed);
// reports the median over frames of each frame's best pass, and the best of the frame near 1.1 KB.
void BM_MedianPerFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::vector<std::string>& frames = Frames();
    std::vector<double> best(frames.size(), 1e30);
    SexpParser parser;
    for (auto _ : state) {
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto start = Clock::now();
            const boost::shared_ptr<oxygen::PredicateList> list = parser.Parse(frames[i]);
            const std::chrono::duration<double, std::micro> took = Clock::now() - start;
            benchmark::DoNotOptimize(list.get());
            best[i] = std::min(best[i], took.count());
        }
    }
    const std::string* near1100 = &FrameNearest(1100);
    state.counters["near1100_frame_us"] = best[static_cast<size_t>(near1100 - frames.data())];
    std::nth_element(best.begin(), best.begin() + best.size() / 2, best.end());
    state.counters["median_frame_us"] = best[best.size() / 2];
}
BENCHMARK(BM_MedianPerFrame)->Iterations(200);

}  // namespace
