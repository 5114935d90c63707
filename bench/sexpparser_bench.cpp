// Parse speed over real server traffic: one frame near 1.1 KB, the frame of median length, the
// largest frame, the whole session, and the median over frames of each frame's best time; and
// the speed of writing the in-process robot's perception.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "app/sexpparser.h"
#include "bench/benchsupport.h"
#include "sexp/sexp.h"

namespace {

using korvanti_bench::Percentile;
using korvanti_bench::ServerFramesOrExit;

const std::string& FrameNearest(size_t bytes) {
    const std::vector<std::string>& frames = ServerFramesOrExit();
    return *std::min_element(frames.begin(), frames.end(), [bytes](const auto& a, const auto& b) {
        const auto da = a.size() > bytes ? a.size() - bytes : bytes - a.size();
        const auto db = b.size() > bytes ? b.size() - bytes : bytes - b.size();
        return da < db;
    });
}

const std::string& MedianLengthFrame() {
    std::vector<size_t> sizes;
    for (const std::string& f : ServerFramesOrExit()) sizes.push_back(f.size());
    return FrameNearest(Percentile(sizes, 0.5));
}

const std::string& LargestFrame() {
    const std::vector<std::string>& frames = ServerFramesOrExit();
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
        sexp::Continuation reader(frame.data(), frame.size(),
                                  sexp::Continuation::Syntax::kProtocol);
        while (const sexp::Element* e = reader.Next()) benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_ReadFrameNear1100Bytes);

void BM_ParseWholeSession(benchmark::State& state) {
    const std::vector<std::string>& frames = ServerFramesOrExit();
    SexpParser parser;
    for (auto _ : state) {
        for (const std::string& frame : frames) benchmark::DoNotOptimize(parser.Parse(frame));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames.size()));
}
BENCHMARK(BM_ParseWholeSession);

// Times the parse of every frame on its own each pass (the free of the result is not timed);
// reports the median over frames of each frame's best pass, and the best of the frame near 1.1 KB.
void BM_MedianPerFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::vector<std::string>& frames = ServerFramesOrExit();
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
    state.counters["median_frame_us"] = Percentile(best, 0.5);
}
BENCHMARK(BM_MedianPerFrame)->Iterations(200);

// A perception shaped like the in-process robot's in debug mode: the time, 22 hinge joints, the
// gyro, both feet's forces and eight landmarks seen, every number a float.
boost::shared_ptr<oxygen::PredicateList> RobotPerception() {
    auto list = boost::make_shared<oxygen::PredicateList>();
    float value = -1.2345f;
    const auto next = [&value] { return value = value * -1.37f + 0.731f; };
    const auto named = [&](const char* predicate, const std::string& name) -> auto& {
        oxygen::Predicate& p = list->AddPredicate();
        p.name = predicate;
        zeitgeist::ParameterList& n = p.parameter.AddList();
        n.AddText("n");
        n.AddText(name);
        return p.parameter;
    };
    oxygen::Predicate& time = list->AddPredicate();
    time.name = "time";
    zeitgeist::ParameterList& now = time.parameter.AddList();
    now.AddText("now");
    now.AddValue(123.46f);
    for (int joint = 0; joint < 22; ++joint) {
        zeitgeist::ParameterList& ax = named("HJ", "hj" + std::to_string(joint)).AddList();
        ax.AddText("ax");
        ax.AddValue(next());
    }
    zeitgeist::ParameterList& rt = named("GYR", "torso").AddList();
    rt.AddText("rt");
    for (int i = 0; i < 3; ++i) rt.AddValue(next());
    for (const char* foot : {"lf", "rf"}) {
        zeitgeist::ParameterList& params = named("FRP", foot);
        for (const char* key : {"c", "f"}) {
            zeitgeist::ParameterList& v = params.AddList();
            v.AddText(key);
            for (int i = 0; i < 3; ++i) v.AddValue(next());
        }
    }
    oxygen::Predicate& see = list->AddPredicate();
    see.name = "See";
    for (const char* object : {"F1L", "F1R", "F2L", "F2R", "G1L", "G1R", "G2L", "G2R"}) {
        zeitgeist::ParameterList& entry = see.parameter.AddList();
        entry.AddText(object);
        zeitgeist::ParameterList& pol = entry.AddList();
        pol.AddText("pol");
        for (int i = 0; i < 3; ++i) pol.AddValue(next() * 10.0f);
    }
    return list;
}

// The text of one such perception, as the control node renders it every debug-mode cycle.
void BM_GenerateRobotPerception(benchmark::State& state) {
    const boost::shared_ptr<oxygen::PredicateList> perception = RobotPerception();
    SexpParser parser;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = parser.Generate(perception);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateRobotPerception);

}  // namespace
