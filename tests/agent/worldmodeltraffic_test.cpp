// Real server traffic through the world model: every frame read as its text says, and the
// self-localisation measured against the ground truth that the training server put in See.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "agent/worldmodel_testfixture.h"
#include "agent/worldmodel_testutil.h"
#include "support/serverframes.h"
#include "zeitgeist/scriptserver.h"

using korvanti_test::kDeg;
using salt::Vector3f;

namespace {

// The vector is taken by value, so sorting leaves the caller's order alone. It must not be empty.
// For an even count this is the upper of the two middle values: index 58 of 116.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every "(NAME ... (KEY a b c))" match of the pattern in the frame, by its first group.
std::map<std::string, std::vector<float>> Collect(const std::string& frame, const std::regex& re) {
    // A name that matches twice appends its values, so the first match stays at the front of the
    // vector. std::stof throws on text that is not a number, which fails the test.
    std::map<std::string, std::vector<float>> out;
    for (std::sregex_iterator it(frame.begin(), frame.end(), re), end; it != end; ++it) {
        std::vector<float>& values = out[(*it)[1]];
        for (size_t g = 2; g < it->size(); ++g) values.push_back(std::stof((*it)[g]));
    }
    return out;
}

}  // namespace

class WorldModelTrafficTest : public WorldModelTest {
protected:
    // The base set-up goes first, so that the fixture is ready before the particles are touched.
    // The fixed seed starts the filter's random draws from the same point, so the limits below are
    // not checked against a new draw each time.
    void SetUp() override {
        WorldModelTest::SetUp();
        // The only jump of the session is its start, 118.81 s after time 0.
        ExpectErrorLine("(Time Jump) 0 118.81");
        ReseedParticles(20261217);
    }
};

// The regular expressions read the raw text a second time, independently of the parser, and the
// world model must agree with them after each Update. The model carries over from frame to frame,
// so the frames have to be played in order.
TEST_F(WorldModelTrafficTest, EveryFrameReadsAsItsTextSays) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_EQ(frames.size(), 362u);
    const std::regex time(R"(\(time \(now (\S+)\)\))");
    const std::regex mode(R"(\(pm (\w+)\))");
    const std::regex joint(R"(\(HJ \(n (\w+)\) \(ax (\S+)\)\))");
    const std::regex gyro(R"(\(GYR \(n torso\) \(rt (\S+) (\S+) (\S+)\)\))");
    const std::regex force(
        R"(\(FRP \(n (lf|rf)\) \(c (\S+) (\S+) (\S+)\) \(f (\S+) (\S+) (\S+)\)\))");
    // The name must stand directly before its pol, which keeps the limbs nested inside a player
    // out of this match.
    const std::regex mark(R"(\((F[12][LR]|G[12][LR]|B) \(pol (\S+) (\S+) (\S+)\)\))");
    const std::regex limb(
        R"(\((llowerarm|rlowerarm|lfoot|rfoot|head) \(pol (\S+) (\S+) (\S+)\)\))");
    const std::map<std::string, int> limbIds = {{"head", PP_HEAD},
                                                {"llowerarm", PP_LLA},
                                                {"rlowerarm", PP_RLA},
                                                {"lfoot", PP_LF},
                                                {"rfoot", PP_RF}};
    // Ids go by five per player: number 8 starts 35 after the teammate base, at 44 when the base
    // is 9.
    const int self = OI_TEAMMATE_BASE + PP_COUNT * (8 - 1);  // the robot sees its own limbs

    int sees = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string& frame = frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        // Copied before Update, which moves the body's matrix on: the gyro rates of a frame are
        // turned by the torso's orientation from the frame before it.
        const salt::Matrix previousBody = wm->mRobotPartMatrix[RP_BODY];
        wm->Update(frame);

        std::smatch m;
        ASSERT_TRUE(std::regex_search(frame, m, time));
        EXPECT_FLOAT_EQ(wm->mSimTime, std::stof(m[1]));
        ASSERT_TRUE(std::regex_search(frame, m, mode));
        EXPECT_EQ(wm->mPlayMode, wm->mPlayModes.at(m[1]));
        EXPECT_EQ(wm->mUnum, 0);
        EXPECT_EQ(wm->mTeamIndex, TI_NONE);

        for (const auto& j : Collect(frame, joint)) {
            const auto id = wm->mJointIds.find(j.first);
            if (id == wm->mJointIds.end()) continue;  // toe joints of the newer robot
            EXPECT_FLOAT_EQ(wm->mJointAngles.at(id->second), j.second[0]) << j.first;
        }
        // The count stays at 22, so the joints skipped above have not added entries either.
        EXPECT_EQ(wm->mJointAngles.size(), 22u);

        ASSERT_TRUE(std::regex_search(frame, m, gyro));
        const Vector3f rates(std::stof(m[1]), std::stof(m[2]), std::stof(m[3]));
        const Vector3f turned = previousBody.Rotate(rates);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(wm->mGyroAngularVel[k], turned[k], 1e-3);

        const auto feet = Collect(frame, force);
        const auto lf = feet.find("lf"), rf = feet.find("rf");
        // A foot without an FRP in this frame has to read zero force, so a value from an earlier
        // frame must not linger. The centre is compared only when the foot was reported.
        EXPECT_EQ(wm->mLFForce, lf == feet.end()
                                    ? Vector3f()
                                    : Vector3f(lf->second[3], lf->second[4], lf->second[5]));
        EXPECT_EQ(wm->mRFForce, rf == feet.end()
                                    ? Vector3f()
                                    : Vector3f(rf->second[3], rf->second[4], rf->second[5]));
        if (lf != feet.end()) {
            EXPECT_EQ(wm->mLFCenter, Vector3f(lf->second[0], lf->second[1], lf->second[2]));
        }

        const size_t see = frame.find("(See ");
        // Only 120 of the 362 frames carry vision; in the others the flag must drop back to false.
        if (see == std::string::npos) {
            EXPECT_FALSE(wm->mVisionUpdated);
            continue;
        }
        ++sees;
        EXPECT_TRUE(wm->mVisionUpdated);
        const std::string vision = frame.substr(see);
        // Starts with nothing seen and is marked from the text. The comparison over all ids at the
        // end then catches objects left out as well as objects flagged without being in the frame.
        std::vector<int> expected(OI_COUNT, 0);
        for (const auto& obj : Collect(vision, mark)) {
            const int id = wm->mObjectIds.at(obj.first);
            expected[id] = 1;
            const SeenObject& seen = wm->mSeenObjects.at(id);
            EXPECT_FLOAT_EQ(seen.mDistance, obj.second[0]) << obj.first;
            EXPECT_FLOAT_EQ(seen.mTheta, obj.second[1]) << obj.first;
            EXPECT_FLOAT_EQ(seen.mPhi, obj.second[2]) << obj.first;
        }
        const size_t player = vision.find("(P (team Korvanti) (id 8)");
        if (player != std::string::npos) {
            // Cuts the text from the player up to the ground truth. Should "(mypos" be absent, the
            // length becomes huge and substr simply takes the rest.
            const std::string limbs = vision.substr(player, vision.find("(mypos") - player);
            for (const auto& part : Collect(limbs, limb)) {
                const int id = self + limbIds.at(part.first);
                expected[id] = 1;
                EXPECT_FLOAT_EQ(wm->mSeenObjects.at(id).mDistance, part.second[0]);
            }
        }
        for (int id = 0; id < OI_COUNT; ++id) EXPECT_EQ(wm->mSeen[id], expected[id]) << id;
    }
    EXPECT_EQ(sees, 120);
    EXPECT_EQ(wm->mCycle, 361);
}

TEST_F(WorldModelTrafficTest, SelfLocalisationFollowsTheGroundTruth) {
    const std::regex truePos(R"(\(mypos (\S+) (\S+) (\S+)\))");
    const std::regex trueHeading(R"(\(myorien (\S+)\))");
    std::vector<double> position, heading;
    int sees = 0;
    for (const std::string& frame : korvanti_test::ServerFrames()) {
        wm->Update(frame);
        std::smatch pos, orien;
        // Frames without ground truth still go through Update above, since the filter needs the
        // motion between two looks; they are just not measured.
        if (!std::regex_search(frame, pos, truePos)) continue;
        ASSERT_TRUE(std::regex_search(frame, orien, trueHeading));
        // The first four See frames are played but not measured, so the errors describe the filter
        // after it has had some vision.
        if (++sees < 5) continue;
        const salt::Vector2f me = wm->GetMyPos();
        position.push_back(std::hypot(me.x() - std::stod(pos[1]), me.y() - std::stod(pos[2])));
        // The truth is the camera's heading: take the head's yaw off to get the torso's.
        const double torso = std::stod(orien[1]) - wm->GetHJointAngle(JID_HEAD_1);
        // The cosine is passed as y and the sine as x, which gives the complement of the stored
        // angle: 0.866 and 0.5 come out as 60 degrees, not 30. Dividing by kDeg turns radians into
        // degrees.
        const double estimate = std::atan2(wm->mOrientCos, wm->mOrientSin) / kDeg;
        // The difference is wrapped to at most half a turn: 179 against -179 is 358 degrees apart
        // as numbers but counts as an error of 2.
        heading.push_back(std::fabs(std::remainder(estimate - torso, 360.0)));
    }
    // 120 See frames less the first four. The assertion also guards the lines below, because
    // Median and max_element need at least one value.
    ASSERT_EQ(position.size(), 116u);
    const double medianPos = Median(position), medianHeading = Median(heading);
    const double worstPos = *std::max_element(position.begin(), position.end());
    const double worstHeading = *std::max_element(heading.begin(), heading.end());
    std::cout << "self-localisation over " << position.size() << " See frames: position median "
              << medianPos << " m, worst " << worstPos << " m; heading median " << medianHeading
              << " deg, worst " << worstHeading << " deg\n";
    RecordProperty("position_median_m", std::to_string(medianPos));
    RecordProperty("heading_median_deg", std::to_string(medianHeading));
    EXPECT_LT(medianPos, 0.5);
    EXPECT_LT(worstPos, 1.5);
    // The worst heading is printed but has no limit, so a single bad frame shows up in the output
    // without failing the test.
    EXPECT_LT(medianHeading, 10);
}

TEST_F(WorldModelTrafficTest, FramesThroughInitFieldInfoLeaveNoNaN) {
    boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    // The sizes are overwritten with -1 so that usable ones have to come through InitFieldInfo.
    // The script variables must therefore be set before that call, and the call made before the
    // first frame.
    wm->mFieldLength = wm->mFieldWidth = wm->mGoalWidth = wm->mGoalHeight = -1;
    script->SetVariable("Soccer.FieldLength", 30.0f);
    script->SetVariable("Soccer.FieldWidth", 20.0f);
    script->SetVariable("Soccer.GoalWidth", 2.1f);
    script->SetVariable("Soccer.GoalDepth", 0.6f);
    script->SetVariable("Soccer.GoalHeight", 0.8f);
    wm->InitFieldInfo();
    for (const std::string& frame : korvanti_test::ServerFrames()) wm->Update(frame);
    // Looking once after the last frame still catches an early NaN in values computed from their
    // own previous state, because NaN survives further arithmetic. IsFinite rejects infinities as
    // well.
    EXPECT_TRUE(salt::IsFinite(wm->mBallPos) && salt::IsFinite(wm->mBallVel) &&
                salt::IsFinite(wm->mBallAcc));
    for (const PlayerInfo& p : wm->mPlayers)
        EXPECT_TRUE(salt::IsFinite(p.mPos) && salt::IsFinite(p.mVel));
    for (const auto& obj : wm->mSeenObjects) {
        EXPECT_TRUE(salt::IsFinite(obj.second.mLocalPos) && salt::IsFinite(obj.second.mGlobalPos))
            << obj.first;
    }
    // The pose is a 4 by 4 matrix, read here through its 16 elements in a row.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(wm->mMyPose(i)));
    const salt::Vector2f me = wm->GetMyPos();
    EXPECT_LT(std::hypot(me.x() - 0.0, me.y() - 0.0), 1.0);  // the session ends near the centre
}
