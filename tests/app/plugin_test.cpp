#include "app/plugin.h"

#include <gtest/gtest.h>

#include "oxygen/baseparser.h"
#include "zeitgeist/zeitgeist.h"

namespace {

TEST(PluginTest, RegistersTheCompiledInClassesAtTheRegistryRoot) {
    zeitgeist::Zeitgeist zg("../../");
    plugin::Plugin registration(zg);
    const auto core = zg.GetCore();

    const auto cls = core->GetClass("SexpParser");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->GetRegistryName(), "SexpParser");
    EXPECT_TRUE(core->Get("/classes/SexpParser"));
    EXPECT_TRUE(boost::dynamic_pointer_cast<oxygen::BaseParser>(core->New("SexpParser")));
}

}  // namespace
