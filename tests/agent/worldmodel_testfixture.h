#ifndef KORVANTI_TESTS_AGENT_WORLDMODEL_TESTFIXTURE_H
#define KORVANTI_TESTS_AGENT_WORLDMODEL_TESTFIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "agent/worldmodel.h"
#include "app/sexpparser.h"
#include "support/logcapture.h"
#include "support/sessionfield.h"

// Opens the world model's update steps to the tests.
class WorldModelProbe : public WorldModel {
public:
    using WorldModel::Localize;
    using WorldModel::ParsePerception;
    using WorldModel::RunParticleFilter;
    using WorldModel::SetupRobotPartMatrix;
    using WorldModel::UpdateBall;
    using WorldModel::UpdateLocalPositions;
    using WorldModel::UpdatePlayers;
    using WorldModel::UpdateUnseenObjects;
};

// A linked world model on a 30 x 20 field (goal 2.1 x 0.6 x 0.8) whose error log is watched.
class WorldModelTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new Class_SexpParser), "/");
        wm.reset(new WorldModelProbe);
        ASSERT_TRUE(mCore->Install(wm, "/sys/server/korvan1/worldmodel"));
        korvanti_test::SetSessionField(*wm);
    }

    // One update with the text, stamped 0.02 s after the previous one.
    void Step(const std::string& text) {
        ++mSteps;
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "(time (now %.2f))", mSteps * 0.02);
        wm->Update(stamp + text);
    }

    // Redraws the particles from a fixed seed so that a run of the filter repeats exactly.
    void ReseedParticles(unsigned seed) { korvanti_test::ReseedParticles(*wm, seed); }

    // A See predicate naming the objects with their polar values.
    static std::string Pol(const std::string& name, double d, double h, double v) {
        char text[128];
        std::snprintf(text, sizeof text, "(%s (pol %.4f %.4f %.4f))", name.c_str(), d, h, v);
        return text;
    }

    boost::shared_ptr<WorldModelProbe> wm;
    int mSteps = 0;
};

#endif
