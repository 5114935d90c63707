/*
 * Checks that constructing plugin::Plugin on a Zeitgeist puts the compiled-in classes into its
 * registry. Each test builds both objects anew and then looks classes up through the core by name
 * or path, checking their base classes and creating instances. The registration object has to be
 * built before the first lookup.
 */
#include "app/plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "oxygen/baseparser.h"
#include "plugin/rubysceneimporter.h"
#include "zeitgeist/zeitgeist.h"

namespace {

TEST(PluginTest, RegistersTheCompiledInClassesAtTheRegistryRoot) {
    zeitgeist::Zeitgeist zg("../../");
    plugin::Plugin registration(zg);
    const auto core = zg.GetCore();

    const auto cls = core->GetClass("SexpParser");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->GetRegistryName(), "SexpParser");
    // The same class, reached by its full path: it sits directly below /classes.
    EXPECT_TRUE(core->Get("/classes/SexpParser"));
    EXPECT_TRUE(boost::dynamic_pointer_cast<oxygen::BaseParser>(core->New("SexpParser")));
}

// Registration order matters here: the children of /classes are listed as they are iterated, and
// the two names must be neighbours.
TEST(PluginTest, TheSceneReaderComesRightAfterTheParser) {
    zeitgeist::Zeitgeist zg("../../");
    plugin::Plugin registration(zg);
    const auto core = zg.GetCore();

    std::vector<std::string> names;
    for (const auto& child : *boost::dynamic_pointer_cast<zeitgeist::Node>(core->Get("/classes")))
        names.push_back(child->GetName());
    const auto parser = std::find(names.begin(), names.end(), "SexpParser");
    // Both checks come before the dereference below, since the end iterator must not be read.
    ASSERT_NE(parser, names.end());
    ASSERT_NE(parser + 1, names.end());
    EXPECT_EQ(*(parser + 1), "RubySceneImporter");

    const auto cls = core->GetClass("RubySceneImporter");
    ASSERT_TRUE(cls);
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"oxygen/SceneImporter"});
    // The comparison covers the order of the script functions as well as their names.
    EXPECT_EQ(cls->GetFunctionNames(),
              (std::vector<std::string>{"setUnlinkOnCompleteScenes", "enableSceneDictionary"}));
    const auto importer = boost::dynamic_pointer_cast<RubySceneImporter>(cls->Create());
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->GetName(), "<unnamed>");
}

}  // namespace

namespace {

// The registered name and the one base class expected for it.
struct RegisteredClass {
    const char* name;
    const char* base;
};

class PluginClassTest : public ::testing::TestWithParam<RegisteredClass> {};

TEST_P(PluginClassTest, IsAtTheRootWithItsBaseAndMakesInstances) {
    zeitgeist::Zeitgeist zg("../../");
    plugin::Plugin registration(zg);
    const auto core = zg.GetCore();
    const RegisteredClass& c = GetParam();
    const auto cls = core->GetClass(c.name);
    ASSERT_TRUE(cls) << c.name;
    EXPECT_EQ(cls->GetRegistryName(), c.name);
    // Comparing with a one-element list also rules out further bases.
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{c.base});
    EXPECT_TRUE(core->New(c.name)) << c.name;
}

// TouchPerceptor names its base without "oxygen/", because CollisionPerceptor is itself registered
// at the root.
INSTANTIATE_TEST_SUITE_P(
    RobotSenses, PluginClassTest,
    ::testing::Values(RegisteredClass{"CollisionPerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"PerceptorHandler", "oxygen/CollisionHandler"},
                      RegisteredClass{"TouchPerceptor", "CollisionPerceptor"},
                      RegisteredClass{"TouchPerceptorHandler", "oxygen/ContactJointHandler"},
                      RegisteredClass{"ForceResistancePerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"GyroRatePerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"Hinge2Effector", "oxygen/Effector"},
                      RegisteredClass{"Hinge2Perceptor", "oxygen/Perceptor"},
                      RegisteredClass{"TimePerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"HingeEffector", "oxygen/Effector"},
                      RegisteredClass{"HingePerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"UniversalJointEffector", "oxygen/Effector"},
                      RegisteredClass{"UniversalJointPerceptor", "oxygen/Perceptor"},
                      RegisteredClass{"VisionPerceptor", "oxygen/Perceptor"}));

}  // namespace
