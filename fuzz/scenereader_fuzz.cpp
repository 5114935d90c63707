// Scene files are read from disk and may be broken: any text through the scene reader must
// neither crash, hang, recurse without bound nor read outside the text. Each input is imported
// into a fresh root that already holds a few nodes, so delta scenes find children to walk.
//
// "eval" is answered with its own code text here: the real one runs the text as Ruby, which can
// end the process, loop for ever or touch files, so it cannot be fuzzed safely. Imports of
// files fail at once, as the fuzzing core has no scene server.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/plugin.h"
#include "fuzz/fuzzsupport.h"
#include "oxygen/basenode.h"
#include "oxygen/oxygen.h"
#include "plugin/rubysceneimporter.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/zeitgeist.h"

namespace {

class FuzzImporter : public RubySceneImporter {
protected:
    bool EvalCode(const std::string& code, zeitgeist::GCValue& result) override {
        if (code.find("nil") != std::string::npos) return true;  // a nil result
        result = code;
        return true;
    }
};

struct Setup {
    Setup() : zg("../../"), classes(zg.GetCore()), simulatorClasses(zg) {
        core = zg.GetCore();
        core->GetLogServer()->RemoveAllStreams();
        importer.reset(new FuzzImporter());
        importer->SetCore(core);
        importer->SetSceneDic(&oxygen::SceneDict::GetInstance());
        importer->EnableSceneDictionary(true);
    }

    zeitgeist::Zeitgeist zg;
    oxygen::Oxygen classes;
    plugin::Plugin simulatorClasses;
    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<FuzzImporter> importer;
};

}  // namespace

FUZZ_SET_UP_BEFORE_INPUTS(Setup)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = fuzz::GetSetup<Setup>();
    zeitgeist::Core& core = *setup.core;
    // Unlinked from the core's tree: nothing outside the input's own nodes is reachable.
    boost::shared_ptr<oxygen::BaseNode> root =
        fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/BaseNode", "root");
    boost::shared_ptr<oxygen::BaseNode> first =
        fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/Transform", "a");
    root->AddChildReference(first);
    first->AddChildReference(fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/BaseNode", "a1"));
    root->AddChildReference(fuzz::NewNode<oxygen::BaseNode>(core, "oxygen/Transform", "b"));

    boost::shared_ptr<zeitgeist::ParameterList> params(new zeitgeist::ParameterList());
    params->AddValue(std::string("1"));
    params->AddValue(2.5f);
    setup.importer->SetUnlinkOnCompleteScenes(size > 0 && (data[0] & 1) != 0);
    setup.importer->ParseScene(reinterpret_cast<const char*>(data), static_cast<int>(size), root,
                               params);
    root->UnlinkChildren();
    // Nothing outlives the input, so the leak check has nothing to chase.
    oxygen::SceneDict::GetInstance().Clear();
    return 0;
}
