// The joint anchors measured on the in-process robot, and what they do to the self-localisation
// over the real server session.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "agent/worldmodel.h"
#include "support/localrobot.h"
#include "support/serverframes.h"
#include "support/sessionfield.h"

using salt::Vector3f;

namespace {

class WorldModelLocalRobotTest : public korvanti_test::LocalRobotFixture {
protected:
    static constexpr unsigned kSeeds = 8;

    boost::shared_ptr<WorldModel> MakeWorldModel(const std::string& agent) {
        auto wm = boost::make_shared<WorldModel>();
        EXPECT_TRUE(mCore->Install(wm, SERVER_PATH + TEAM_PREFIX + agent + "/worldmodel"));
        korvanti_test::SetSessionField(*wm);
        return wm;
    }

    // Median distance between the localised and the true position over the session's See
    // frames after the first four.
    static double MedianPositionError(WorldModel& wm, unsigned seed) {
        const std::regex truePos(R"(\(mypos (\S+) (\S+) (\S+)\))");
        korvanti_test::ReseedParticles(wm, seed);
        std::vector<double> errors;
        int sees = 0;
        for (const std::string& frame : korvanti_test::ServerFrames()) {
            wm.Update(frame);
            std::smatch pos;
            if (!std::regex_search(frame, pos, truePos) || ++sees < 5) continue;
            const salt::Vector2f me = wm.GetMyPos();
            errors.push_back(std::hypot(me.x() - std::stod(pos[1]), me.y() - std::stod(pos[2])));
        }
        std::sort(errors.begin(), errors.end());
        return errors.empty() ? 1e9 : errors[errors.size() / 2];
    }
};

TEST_F(WorldModelLocalRobotTest, EveryJointIsMeasuredWithoutAnErrorLine) {
    auto wm = MakeWorldModel("1");
    wm->SetupJointAnchorMap();
    ASSERT_EQ(wm->mJointAnchors.size(), 22u);
    // The head's hinge sits 5 mm below the head's centre, about the x axis.
    const JointAnchor& head = wm->mJointAnchors[JID_HEAD_2];
    EXPECT_NEAR(head.mFromAnchor.z(), 0.005f, 1e-5);
    EXPECT_NEAR(head.mAxis.x(), 1.0f, 1e-5);
    // From the head's centre to the anchor and on to the neck's: 0.065 m down in all.
    EXPECT_NEAR(head.mToAnchor.z() + head.mFromAnchor.z(), -0.065f, 1e-5);
    // The neck turns about the vertical through its own centre.
    const JointAnchor& neck = wm->mJointAnchors[JID_HEAD_1];
    EXPECT_NEAR(neck.mFromAnchor.Length(), 0.0f, 1e-5);
    EXPECT_NEAR(neck.mAxis.z(), 1.0f, 1e-5);
    // The knee's anchor lies in the shank, 1 cm back and 4.5 cm up.
    const JointAnchor& knee = wm->mJointAnchors[JID_LLEG_4];
    EXPECT_NEAR(knee.mFromAnchor.y(), 0.01f, 1e-5);
    EXPECT_NEAR(knee.mFromAnchor.z(), -0.045f, 1e-5);
    for (const auto& entry : wm->mJointAnchors) {
        EXPECT_EQ(entry.second.mAxis2, Vector3f(0, 0, 0));
        EXPECT_NEAR(entry.second.mAxis.Length(), 1.0f, 1e-5) << entry.first;
    }
}

TEST_F(WorldModelLocalRobotTest, MeasuredAnchorsLocaliseAtLeastAsWellAsNone) {
    ExpectErrorLine("(Time Jump) 0 118.81");
    // The filter draws at random: compare the means of the medians of fresh runs over seeds.
    double withAnchors = 0, without = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        auto measured = MakeWorldModel("m" + std::to_string(seed));
        measured->SetupJointAnchorMap();
        ASSERT_EQ(measured->mJointAnchors.size(), 22u);
        withAnchors += MedianPositionError(*measured, seed) / kSeeds;
        without += MedianPositionError(*MakeWorldModel("u" + std::to_string(seed)), seed) / kSeeds;
    }
    std::cout << "self-localisation with " << kParticleCount
              << " particles, mean of the median position errors over " << kSeeds
              << " seeds: " << withAnchors << " m with the measured joint anchors, " << without
              << " m without\n";
    RecordProperty("median_with_anchors_m", std::to_string(withAnchors));
    RecordProperty("median_without_anchors_m", std::to_string(without));
    EXPECT_LT(withAnchors, 0.5);
    EXPECT_LE(withAnchors, without + 0.02);
}

}  // namespace
