#include "app/plugin.h"

#include "app/sexpparser.h"
#include "plugin/rubysceneimporter.h"
#include "zeitgeist/core.h"
#include "zeitgeist/zeitgeist.h"

namespace plugin {

namespace {

template <class C>
void RegisterAtRoot(zeitgeist::Core& core) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), "/");
}

}  // namespace

Plugin::Plugin(zeitgeist::Zeitgeist& zg) {
    zeitgeist::Core& core = *zg.GetCore();
    RegisterAtRoot<CLASS(SexpParser)>(core);
    RegisterAtRoot<CLASS(RubySceneImporter)>(core);
}

}  // namespace plugin
