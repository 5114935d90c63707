// Scene imports that grow with their files: one template of n names, n defines, and a delta scene
// of n entries over n children. Items are statements (names, defines, entries), so the time per
// item shows what one statement costs as the file grows.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <string>

#include "oxygen/basenode.h"
#include "oxygen/oxygen.h"
#include "plugin/rubysceneimporter.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

struct Importer {
    Importer() : core(zeitgeist::Core::Create()) {
        core->GetLogServer()->RemoveAllStreams();
        oxygen::Oxygen classes(core);
        core->RegisterClassObject(
            boost::shared_ptr<zeitgeist::Class>(new CLASS(RubySceneImporter)()), "/");
        importer = boost::dynamic_pointer_cast<RubySceneImporter>(
            core->CreateNode("RubySceneImporter", "/sys/server/scene/importer"));
        root = boost::dynamic_pointer_cast<oxygen::BaseNode>(
            core->CreateNode("oxygen/BaseNode", "/usr/scene"));
    }
    ~Importer() { core->Shutdown(); }

    /** Each import with a list of its own: defines add to the caller's list. */
    bool Parse(const std::string& scene) {
        return importer->ParseScene(scene.data(), static_cast<int>(scene.size()), root,
                                    boost::make_shared<zeitgeist::ParameterList>());
    }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<RubySceneImporter> importer;
    boost::shared_ptr<oxygen::BaseNode> root;
};

void Run(benchmark::State& state, Importer& importer, const std::string& scene) {
    for (auto _ : state) {
        if (!importer.Parse(scene)) {
            state.SkipWithError("the scene was not read");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(scene.size());
}

// (template $p0 $p1 ...): each name takes the first place no name holds.
void BM_TemplateNames(benchmark::State& state) {
    Importer importer;
    std::string scene = "(RubySceneGraph 0 1)\n((template";
    for (int64_t i = 0; i < state.range(0); ++i) scene += " $p" + std::to_string(i);
    Run(state, importer, scene + "))");
}

// (define $d0 0) (define $d1 1) ...: each new name goes past every value and name.
void BM_Defines(benchmark::State& state) {
    Importer importer;
    std::string scene = "(RubySceneGraph 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) {
        const std::string n = std::to_string(i);
        scene += "(define $d" + n + " " + n + ")\n";
    }
    Run(state, importer, scene + ")");
}

// (node Transform (setLocalPos 1 2 3)) once for each of the root's Transform children, in order.
void BM_DeltaEntries(benchmark::State& state) {
    Importer importer;
    for (int64_t i = 0; i < state.range(0); ++i)
        importer.root->AddChildReference(
            boost::dynamic_pointer_cast<zeitgeist::Leaf>(importer.core->New("oxygen/Transform")));
    std::string scene = "(RubyDeltaScene 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) scene += "(node Transform (setLocalPos 1 2 3))\n";
    Run(state, importer, scene + ")");
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TemplateNames)->Apply(Sizes);
BENCHMARK(BM_Defines)->Apply(Sizes);
BENCHMARK(BM_DeltaEntries)->Apply(Sizes);

}  // namespace
