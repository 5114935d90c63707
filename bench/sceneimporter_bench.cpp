// Scene imports that grow with their files: one template of n names, n defines, a delta scene of
// n entries over n children, n selects over n children, n nodes each selected after it is made,
// and delta scenes whose n entries each change the tree. Items are statements (names, defines,
// entries, selects), so the time per item shows what one statement costs as the file grows.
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

/** Runs the scene once per iteration; prepare (untimed) sets the tree up before each run. */
template <class Prepare>
void Run(benchmark::State& state, Importer& importer, const std::string& scene, Prepare prepare) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        if (!importer.Parse(scene)) {
            state.SkipWithError("the scene was not read");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(scene.size());
}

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

/** n Transforms below the root, named c0, c1, ... */
void AddNamedChildren(Importer& importer, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const boost::shared_ptr<zeitgeist::Leaf> child =
            boost::dynamic_pointer_cast<zeitgeist::Leaf>(importer.core->New("oxygen/Transform"));
        child->SetName("c" + std::to_string(i));
        importer.root->AddChildReference(child);
    }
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
    AddNamedChildren(importer, state.range(0));
    std::string scene = "(RubyDeltaScene 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) scene += "(node Transform (setLocalPos 1 2 3))\n";
    Run(state, importer, scene + ")");
}

// (select c0) (select c1) ... over the root's children c0, c1, ...: each finds a later child.
void BM_SelectEachChild(benchmark::State& state) {
    Importer importer;
    AddNamedChildren(importer, state.range(0));
    std::string scene = "(RubySceneGraph 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) scene += "(select c" + std::to_string(i) + ")\n";
    Run(state, importer, scene + ")");
}

// (node Transform (setName c0)) (select c0) (node Transform (setName c1)) (select c1) ...: the
// tree changes between selects, and each select finds the newest child.
void BM_NodeThenSelect(benchmark::State& state) {
    Importer importer;
    std::string scene = "(RubySceneGraph 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) {
        const std::string n = std::to_string(i);
        scene += "(node Transform (setName c" + n + ")) (select c" + n + ")\n";
    }
    Run(state, importer, scene + ")", [&importer] { importer.root->UnlinkChildren(); });
}

// (node (setName r)) once for each of the root's children: every entry renames a node.
void BM_DeltaEntriesRenaming(benchmark::State& state) {
    Importer importer;
    AddNamedChildren(importer, state.range(0));
    std::string scene = "(RubyDeltaScene 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i) scene += "(node (setName r))\n";
    Run(state, importer, scene + ")");
}

// (node (setLocalPos 1 2 3)) (dropFirstChild) n times over 2n children: every entry is followed
// by the loss of the root's first child, so each later entry's child moves one place forward.
zeitgeist::GCValue DropFirstChild(zeitgeist::Object* obj, const zeitgeist::ParameterList&) {
    auto* node = dynamic_cast<zeitgeist::Node*>(obj);
    if (node == nullptr || node->GetNumberOfChildren() == 0) return false;
    return node->RemoveChildReference(*node->begin());
}

void BM_DeltaEntriesDroppingChildren(benchmark::State& state) {
    Importer importer;
    importer.core->GetClass("oxygen/BaseNode")->AddFunction("dropFirstChild", &DropFirstChild);
    std::string scene = "(RubyDeltaScene 0 1)\n(";
    for (int64_t i = 0; i < state.range(0); ++i)
        scene += "(node (setLocalPos 1 2 3)) (dropFirstChild)\n";
    Run(state, importer, scene + ")", [&importer, &state] {
        importer.root->UnlinkChildren();
        AddNamedChildren(importer, 2 * state.range(0));
    });
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TemplateNames)->Apply(Sizes);
BENCHMARK(BM_Defines)->Apply(Sizes);
BENCHMARK(BM_DeltaEntries)->Apply(Sizes);
BENCHMARK(BM_SelectEachChild)->Apply(Sizes);
BENCHMARK(BM_NodeThenSelect)->Apply(Sizes);
BENCHMARK(BM_DeltaEntriesRenaming)->Apply(Sizes);
BENCHMARK(BM_DeltaEntriesDroppingChildren)->Apply(Sizes);

}  // namespace
