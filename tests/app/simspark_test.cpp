/*
 * Checks that framework classes and the agent's classes can share short names in one core because
 * their directories tell them apart: the application supplies the core, the agent's classes are
 * registered into it, and both sets are then looked up or created by full path.
 */
#include "app/simspark.h"

#include <gtest/gtest.h>

#include "agent/behavior.h"
#include "app/agentsetup.h"
#include "app/constants.h"
#include "control/traincontrol.h"
#include "train/oxygentraincontrol.h"
#include "zeitgeist/logserver.h"

namespace {

TEST(SimSparkTest, TheBridgeClassesAreInTheFrameworkListBesideTheAgentsOwn) {
    SimSpark app;
    app.GetLog()->RemoveAllStreams();
    const auto core = app.GetCore();
    RegisterAgentClasses(*core);

    EXPECT_TRUE(
        boost::dynamic_pointer_cast<oxygen::TrainControl>(core->New("oxygen/TrainControl")));
    // Looked up as a class object, since creating a node of an abstract class gives null.
    EXPECT_TRUE(core->GetClass("oxygen/Behavior"));
    EXPECT_FALSE(core->New("oxygen/Behavior"));  // abstract

    // The agent's classes of the same short names are apart from them.
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<::TrainControl>(core->New(TEAM_PREFIX + "/TrainControl")));
    EXPECT_TRUE(boost::dynamic_pointer_cast<::Behavior>(core->New(TEAM_PREFIX + "/Behavior")));
    EXPECT_TRUE(core->GetClass("oxygen/TrainControl")->SupportsClass("oxygen/SimControlNode"));
}

}  // namespace
