/*
 * Checks how a bare core becomes an agent's object tree, looking up classes and nodes by path. The
 * fixture first registers the parser and the agent classes, since the nodes are made from them.
 * The tests that build nodes then create the simulation server before calling CreateAgentNodes,
 * and inspect what stands under /sys/server.
 */
#include "app/agentsetup.h"

#include <gtest/gtest.h>

#include "app/constants.h"
#include "app/network.h"
#include "app/sexpparser.h"
#include "oxygen/oxygen.h"
#include "support/logcapture.h"

namespace {

class AgentSetupTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Constructing this object is its whole use: it registers the Oxygen classes, among them
        // the SimulationServer created below.
        oxygen::Oxygen classes(mCore);
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SexpParser)()),
                                   "/");
        RegisterAgentClasses(*mCore);
    }
};

TEST_F(AgentSetupTest, RegistersTheAgentClassesUnderTheTeamDirectory) {
    for (const char* name : {"TrainControl", "WorldModel", "Behavior", "Tactic", "OppModel",
                             "TrainServer", "Network", "Trajectory", "Kinematics", "Action", "Walk",
                             "WalkTo", "Kick", "Shoot", "GetUp", "Block", "KeepPos"}) {
        EXPECT_TRUE(mCore->Get("/classes/" + TEAM_PREFIX + "/" + name)) << name;
    }
    EXPECT_TRUE(mCore->Get("/classes/TrainSystem"));
    EXPECT_FALSE(mCore->Get("/classes/" + TEAM_PREFIX + "/TrainSystem"));
    // Being registered does not mean a class can be instantiated: for these two New yields null.
    EXPECT_FALSE(mCore->New("TrainSystem"));
    EXPECT_FALSE(mCore->New(TEAM_PREFIX + "/Action"));
    EXPECT_TRUE(mCore->New(TEAM_PREFIX + "/WalkTo"));
}

TEST_F(AgentSetupTest, BuildsTheAgentDirectoryAndConfiguresTheLink) {
    mCore->CreateNode("oxygen/SimulationServer", SERVER_PATH + "simulation");
    CreateAgentNodes(*mCore, "1", "server.local", 3200);
    EXPECT_TRUE(mCore->Get("/sys/server/trainserver"));
    for (const char* node :
         {"worldmodel", "oppmodel", "tactic", "behavior", "network", "trajectory", "kinematics",
          "walkto", "kick", "shoot", "getup", "block", "keeppos"}) {
        EXPECT_TRUE(mCore->Get(std::string("/sys/server/korvan1/") + node)) << node;
    }
    // Walk is registered as a class but gets no node of its own; walkto does.
    EXPECT_FALSE(mCore->Get("/sys/server/korvan1/walk"));
    auto network = boost::dynamic_pointer_cast<Network>(mCore->Get("/sys/server/korvan1/network"));
    ASSERT_TRUE(network);
    EXPECT_EQ(network->GetHost(), "server.local");
    EXPECT_EQ(network->GetPort(), 3200);
}

TEST_F(AgentSetupTest, DebugModeMakesNoNetworkNode) {
    mCore->CreateNode("oxygen/SimulationServer", SERVER_PATH + "simulation");
    // The last argument leaves out the network node alone; the behaviour and skill nodes checked
    // here are still made.
    CreateAgentNodes(*mCore, "1", "server.local", 3200, false);
    EXPECT_TRUE(mCore->Get("/sys/server/korvan1/behavior"));
    EXPECT_TRUE(mCore->Get("/sys/server/korvan1/keeppos"));
    EXPECT_FALSE(mCore->Get("/sys/server/korvan1/network"));
}

}  // namespace
