// The joint-anchor map measured over a small robot scene that the test builds: one node per
// robot part holding a body position and, except for the torso, a hinge with anchor and axis.
#include <boost/make_shared.hpp>
#include <string>

#include "agent/worldmodel_testfixture.h"
#include "support/testrobot.h"
#include "train/trainserver.h"
#include "zeitgeist/node.h"

using salt::Vector3f;

namespace {

// Test stand-ins for a part's body and its hinge joint.
class FakeBody : public zeitgeist::Leaf {
public:
    explicit FakeBody(const Vector3f& pos) : Leaf("body"), mPos(pos) {}
    Vector3f mPos;
};

class FakeHinge : public zeitgeist::Leaf {
public:
    FakeHinge(const Vector3f& anchor, const Vector3f& axis)
        : Leaf("hinge"), mAnchor(anchor), mAxis(axis) {}
    Vector3f mAnchor, mAxis;
};

const std::string kRobot = "/usr/scene/robot/part";

}  // namespace

class WorldModelAnchorTest : public WorldModelTest {
protected:
    // Builds parts 1..23 at (part, 0, 0) with hinges of anchor (0, 0, part / 100) about x.
    void SetUp() override {
        WorldModelTest::SetUp();
        for (int part = 1; part <= RP_COUNT; ++part) {
            const std::string path = kRobot + std::to_string(part);
            mCore->Install(boost::shared_ptr<FakeBody>(new FakeBody(Vector3f(part, 0, 0))),
                           path + "/body");
            if (part != RP_BODY) {
                mCore->Install(boost::shared_ptr<FakeHinge>(
                                   new FakeHinge(Vector3f(0, 0, part / 100.0f), Vector3f(1, 0, 0))),
                               path + "/hinge");
            }
        }
    }

    void Measure() {
        zeitgeist::Core& core = *mCore;
        wm->SetupJointAnchorMap(
            [&core](int part) {
                const auto body = boost::dynamic_pointer_cast<FakeBody>(
                    core.Get(kRobot + std::to_string(part) + "/body"));
                return body ? body->mPos : Vector3f(0, 0, 0);
            },
            [&core](int part, Vector3f& anchor, Vector3f& axis) {
                const auto hinge = boost::dynamic_pointer_cast<FakeHinge>(
                    core.Get(kRobot + std::to_string(part) + "/hinge"));
                if (!hinge) return false;
                anchor = hinge->mAnchor;
                axis = hinge->mAxis;
                return true;
            });
    }
};

TEST_F(WorldModelAnchorTest, EveryHingeIsMeasured) {
    wm->mJointAnchors[40];  // entries made earlier by readers go
    Measure();
    ASSERT_EQ(wm->mJointAnchors.size(), 22u);
    EXPECT_EQ(wm->mJointAnchors.begin()->first, 1);
    EXPECT_EQ(wm->mJointAnchors.rbegin()->first, 22);
    for (const auto& entry : wm->mJointAnchors) {
        EXPECT_EQ(entry.second.mAxis, Vector3f(1, 0, 0));
        EXPECT_EQ(entry.second.mAxis2, Vector3f(0, 0, 0));
    }
    // Left shoulder: from the torso (part 3 at x = 3) to the shoulder (part 4 at x = 4).
    const JointAnchor& shoulder = wm->mJointAnchors[JID_LARM_1];
    EXPECT_EQ(shoulder.mToAnchor, Vector3f(1, 0, 0.04f));
    EXPECT_EQ(shoulder.mFromAnchor, Vector3f(0, 0, -0.04f));
    // Left hip: also from the torso.
    EXPECT_EQ(wm->mJointAnchors[JID_LLEG_1].mToAnchor, Vector3f(9, 0, 0.12f));
    // Head pitch: from the head (part 1) to the neck (part 2), the reverse direction.
    EXPECT_EQ(wm->mJointAnchors[JID_HEAD_2].mToAnchor, Vector3f(1, 0, 0.01f));
    EXPECT_EQ(wm->mJointAnchors[JID_HEAD_1].mToAnchor, Vector3f(1, 0, 0.02f));
}

TEST_F(WorldModelAnchorTest, AMissingBodyCountsAsTheOrigin) {
    mCore->Get(kRobot + "3/body")->Unlink();
    Measure();
    EXPECT_EQ(wm->mJointAnchors[JID_LARM_1].mToAnchor, Vector3f(4, 0, 0.04f));
    EXPECT_EQ(wm->mJointAnchors[JID_HEAD_1].mToAnchor, Vector3f(-2, 0, 0.02f));
}

TEST_F(WorldModelAnchorTest, APartWithoutHingeIsLeftOut) {
    ExpectErrorLine("(WorldModel) ERROR: robot part 10 has no hinge joint");
    mCore->Get(kRobot + "10/hinge")->Unlink();
    Measure();
    EXPECT_EQ(wm->mJointAnchors.size(), 21u);
    EXPECT_EQ(wm->mJointAnchors.count(JID_LARM_4), 0u);
}

TEST_F(WorldModelAnchorTest, MeasuredHeadOffsetsMoveTheCamera) {
    Measure();
    wm->mJointAngles[JID_HEAD_2] = 0;
    wm->mJointAngles[JID_HEAD_1] = 0;
    wm->ParsePerception("(See" + Pol("B", 2, 0, 0) + ")");
    wm->UpdateLocalPositions();
    // H p + H A1 + Rz B1 + B2 with the head's anchor (0, 0, 0.01) and the parts along x.
    const Vector3f expected =
        Vector3f(0, 2, 0) + Vector3f(0, 0, -0.01f) + Vector3f(1, 0, 0.01f) + Vector3f(1, 0, 0.02f);
    const Vector3f& local = wm->mSeenObjects[OI_BALL].mLocalPos;
    EXPECT_NEAR(local.x(), expected.x(), 1e-5);
    EXPECT_NEAR(local.y(), expected.y(), 1e-5);
    EXPECT_NEAR(local.z(), expected.z(), 1e-5);
}

TEST_F(WorldModelAnchorTest, TheLocalRobotIsMeasuredThroughTheTrainingServer) {
    ExpectErrorLine("(TrainServer) ERROR: SimulationServer not found");
    auto ts = boost::make_shared<TrainServer>();
    mCore->Install(ts, "/sys/server/trainserver");
    korvanti_test::MakeScene(*mCore);
    korvanti_test::BuildRobot(*mCore, "1", ts->GetRobotPartNames());

    wm->SetupJointAnchorMap();
    ASSERT_EQ(wm->mJointAnchors.size(), 22u);
    // Parts at (k / 10, 0, 1), anchors (0, 0, k / 100) in the moved part, hinges about x.
    const JointAnchor& elbow = wm->mJointAnchors[JID_LARM_3];  // moves part 8 from part 6
    EXPECT_NEAR(elbow.mFromAnchor.z(), -0.08f, 1e-5);
    EXPECT_NEAR(elbow.mToAnchor.x(), 0.2f, 1e-5);
    EXPECT_NEAR(elbow.mToAnchor.z(), 0.08f, 1e-5);
    EXPECT_NEAR(elbow.mAxis.x(), 1.0f, 1e-5);
    const JointAnchor& head = wm->mJointAnchors[JID_HEAD_2];  // from the head to the neck
    EXPECT_NEAR(head.mToAnchor.x(), 0.1f, 1e-5);
    EXPECT_NEAR(head.mToAnchor.z(), 0.01f, 1e-5);
}

TEST_F(WorldModelAnchorTest, WithoutARobotNoJointIsMeasured) {
    ExpectErrorLine("(TrainServer)");
    ExpectErrorLine("has no hinge joint");
    mCore->Install(boost::make_shared<TrainServer>(), "/sys/server/trainserver");
    wm->mJointAnchors[JID_HEAD_2];
    wm->SetupJointAnchorMap();
    EXPECT_TRUE(wm->mJointAnchors.empty());
}
