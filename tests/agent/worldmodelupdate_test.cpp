// The update cycle: bookkeeping, body model, localisation and tracking.
#include <cmath>
#include <string>
#include <vector>

#include "agent/worldmodel_testfixture.h"
#include "agent/worldmodel_testutil.h"
#include "support/expectnear.h"

using korvanti_test::ExpectNear;
using korvanti_test::kDeg;
using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

namespace {

// How near a vector of the world model must come to the one it should have.
const float kTolerance = 1e-4f;

// The See text of the landmarks (all eight by default) as a robot with level head at pos,
// heading degrees (the forward axis's angle from the field's +x axis), sees them.
std::string SeeLandmarks(WorldModel& wm, const Vector2f& pos, double heading,
                         const std::vector<int>& ids = {0, 1, 2, 3, 4, 5, 6, 7}) {
    // Indexed by the same id as mSeenObjects, so the names must stay in the order of the object
    // ids 0 to 7.
    static const char* const kNames[8] = {"F1L", "F1R", "F2L", "F2R", "G1L", "G1R", "G2L", "G2R"};
    // The torso looks along its own +y, so a heading of 90 degrees is no turn at all and a heading
    // of 30 is a turn of -60.
    const Matrix torso = Matrix::RotZ(static_cast<float>((heading - 90) * kDeg));
    std::string see = "(See";
    // There is no limit on the field of view: a landmark behind the robot is reported too, which
    // lets a test show all eight at once.
    for (const int id : ids) {
        const Vector3f g = wm.mSeenObjects[id].mGlobalPos - Vector3f(pos.x(), pos.y(), 0.3431f);
        const Vector3f l = torso.InverseRotate(g);
        const double d = l.Length();
        // atan2 measures from +x while the perceptor's zero is straight ahead at +y, hence the 90
        // degrees taken off. A landmark at (-2, 0, 0) has 180 - 90 = 90, so left is positive.
        // Results below -180 are not wrapped.
        const double theta = std::atan2(l.y(), l.x()) / kDeg - 90;
        const double phi = std::asin(l.z() / d) / kDeg;
        char text[96];
        std::snprintf(text, sizeof text, " (%s (pol %.3f %.3f %.3f))", kNames[id], d, theta, phi);
        see += text;
    }
    return see + ")";
}

}  // namespace

// After one update the counter reads 0 while the history slot carries -1, one less than the
// counter.
TEST_F(WorldModelTest, FirstUpdateStoresSlotNineteenAndCounts) {
    Step("");
    EXPECT_EQ(wm->mCycle, 0);
    EXPECT_EQ(wm->mBodyPosHistory[19].mCycle, -1);
    EXPECT_EQ(wm->mBodyPosHistory[19].mPos, Vector3f(0, 0, 0));
    EXPECT_EQ(wm->mJointHistory.size(), 1u);
}

TEST_F(WorldModelTest, JointHistoryKeepsTheTenNewest) {
    // Eleven readings are one more than the history holds: the newest, 11, stands in front, the
    // reading 1 has dropped out and 2 is the oldest left.
    for (int i = 1; i <= 11; ++i) Step("(HJ (n hj1)(ax " + std::to_string(i) + "))");
    ASSERT_EQ(wm->mJointHistory.size(), 10u);
    EXPECT_EQ(wm->mJointHistory.front().at(JID_HEAD_1), 11);
    EXPECT_EQ(wm->mJointHistory.back().at(JID_HEAD_1), 2);
}

TEST_F(WorldModelTest, IrregularTimeStepsAreLogged) {
    ExpectErrorLine("(Time Jump)");
    // The first time already counts as a jump, from 0 to 10. The next one is 0.02 s later and logs
    // nothing, and the last is 0.04 s later and logs the second line.
    wm->Update("(time (now 10.00))");
    wm->Update("(time (now 10.02))");
    wm->Update("(time (now 10.06))");
    mCore->GetLogServer()->Flush();
    const std::vector<std::string> lines = mErrors->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "(Time Jump) 0 10");
    EXPECT_EQ(lines[1], "(Time Jump) 10.02 10.06");
}

TEST_F(WorldModelTest, FootForcesLastOneCycle) {
    Step("(FRP (n lf)(c 0 0 -0.01)(f 0 0 20))");
    EXPECT_EQ(wm->mLFForce, Vector3f(0, 0, 20));
    EXPECT_EQ(wm->mFeetCenter, Vector2f(0, 0));
    // A cycle without FRP must clear the forces and centres, or the robot would seem to stand on a
    // foot that no longer reports contact. The value (-1000, -1000) stands for no centre at all.
    Step("");
    EXPECT_EQ(wm->mLFForce, Vector3f(0, 0, 0));
    EXPECT_EQ(wm->mLFCenter, Vector3f(0, 0, 0));
    EXPECT_EQ(wm->mFeetCenter, Vector2f(-1000, -1000));
}

TEST_F(WorldModelTest, FeetCentreWeighsTheVerticalForces) {
    // The left foot bears 30 at x = 0 and the right foot 10 at x = 1, so the centre is (30 * 0 +
    // 10 * 1) / 40 = 0.25.
    wm->mRobotPartMatrix[RP_RFOOT].SetPos(Vector3f(1, 0, 0));
    Step("(FRP (n lf)(c 0 0 0)(f 0 0 30))(FRP (n rf)(c 0 0 0)(f 0 0 10))");
    EXPECT_NEAR(wm->mFeetCenter.x(), 0.25f, 1e-6);
    // Vertical forces that cancel leave no weighted centre rather than a division by zero.
    Step("(FRP (n lf)(c 0 0 0)(f 1 0 10))(FRP (n rf)(c 0 0 0)(f 1 0 -10))");
    EXPECT_EQ(wm->mFeetCenter, Vector2f(-1000, -1000));
}

TEST_F(WorldModelTest, GyroIsTurnedIntoFieldAxesOncePerReading) {
    // A quarter turn about z takes the torso's x to the field's y, so the rate (10, 0, 0) becomes
    // (0, 10, 0).
    wm->mRobotPartMatrix[RP_BODY] = Matrix::RotZ(M_PI / 2);
    Step("(GYR (n torso)(rt 10 0 0))");
    ExpectNear(wm->mGyroAngularVel, Vector3f(0, 10, 0), kTolerance);
    // No new reading comes in this cycle. Turning the stored rate a second time would make it
    // about (-10, 0, 0).
    Step("");
    ExpectNear(wm->mGyroAngularVel, Vector3f(0, 10, 0), kTolerance);
}

TEST_F(WorldModelTest, RestPoseTurnsAboutTheVerticalAxis) {
    // The elements are stored column by column: m(0) and m(5) are cos 270 = 0, m(1) is sin 270 =
    // -1 and m(4) is -sin 270 = 1.
    wm->SetupRobotPartMatrix(270);
    const Matrix& m = wm->mRobotPartMatrix[RP_LFOOT];
    EXPECT_NEAR(m(0), 0, 1e-6);
    EXPECT_NEAR(m(5), 0, 1e-6);
    EXPECT_NEAR(m(1), -1, 1e-6);
    EXPECT_NEAR(m(4), 1, 1e-6);
    EXPECT_EQ(wm->mRobotPartMatrix.size(), 23u);
}

struct CameraCase {
    float pitch, yaw;   // head joint angles, degrees
    double d, h, v;     // polar values of the object
    Vector3f expected;  // position in the torso frame
};

class WorldModelCameraTest : public WorldModelTest,
                             public testing::WithParamInterface<CameraCase> {};

// Calls parsing and the change of frame directly instead of a whole update, so that the head
// angles set here are the ones used. UpdateLocalPositions needs the polar values that
// ParsePerception has stored.
TEST_P(WorldModelCameraTest, SeenObjectsMoveIntoTheTorsoFrame) {
    const CameraCase& c = GetParam();
    wm->mJointAngles[JID_HEAD_2] = c.pitch;
    wm->mJointAngles[JID_HEAD_1] = c.yaw;
    wm->ParsePerception("(See" + Pol("B", c.d, c.h, c.v) + ")");
    wm->UpdateLocalPositions();
    const Vector3f& local = wm->mSeenObjects[OI_BALL].mLocalPos;
    // This row's expected vector is only a filler. What is checked is the length, which no
    // rotation may change.
    if (c.h == 999999) {
        // Far-off angles still give a point at the measured distance.
        EXPECT_NEAR(local.Length(), 1, 1e-4);
    } else {
        ExpectNear(local, c.expected, kTolerance);
    }
    // Without anchors measured, the head joints' entries read as zero.
    EXPECT_EQ(wm->mJointAnchors.size(), 2u);
    EXPECT_EQ(wm->mJointAnchors[JID_HEAD_2].mToAnchor, Vector3f(0, 0, 0));
}

const float kCos30 = static_cast<float>(std::cos(30 * kDeg));

// In the torso frame +y is ahead, -x is left and +z is up. The head's pitch acts before its yaw:
// with 30 and 90 degrees, straight ahead first becomes (0, 0.866, 0.5) and then (-0.866, 0, 0.5).
// The angle 720090 is 2000 full turns plus 90 degrees, so it must give the same direction as 90.
INSTANTIATE_TEST_SUITE_P(
    WorldModel, WorldModelCameraTest,
    testing::Values(CameraCase{0, 0, 2, 0, 0, Vector3f(0, 2, 0)},
                    CameraCase{0, 0, 2, 90, 0, Vector3f(-2, 0, 0)},
                    CameraCase{0, 0, 2, 0, 90, Vector3f(0, 0, 2)},
                    CameraCase{30, 0, 1, 0, 0, Vector3f(0, kCos30, 0.5f)},
                    CameraCase{0, 90, 1, 0, 0, Vector3f(-1, 0, 0)},
                    // Head turned left and tilted up: ahead of the camera is left and up.
                    CameraCase{30, 90, 1, 0, 0, Vector3f(-kCos30, 0, 0.5f)},
                    CameraCase{0, 0, 1, 720090, -720000, Vector3f(-1, 0, 0)},
                    CameraCase{0, 0, 1, 999999, -999999, Vector3f(0, 0, 0)}));

TEST_F(WorldModelTest, UnseenLandmarksFollowTheWalkOffset) {
    wm->mSeenObjects[OI_FLAG_1_R].mLocalPos = Vector3f(1, 2, 0);
    wm->mSeen[OI_FLAG_1_L] = 1;
    // The offset is x, y and a turn in degrees. The order matters: turning before shifting would
    // give (-2, 1) - (0, 1) = (-2, 0).
    wm->SetWalkOffset(Vector3f(0, 1, 90));
    wm->UpdateUnseenObjects();
    // (1, 2) - (0, 1) = (1, 1), turned by 90 degrees
    ExpectNear(wm->mSeenObjects[OI_FLAG_1_R].mLocalPos, Vector3f(-1, 1, 0), kTolerance);
}

TEST_F(WorldModelTest, UnseenPartsCopyTheFirstSeenPartOfTheirPlayer) {
    // Each teammate takes five slots, one per body part, so +5 starts player 2 and +10 starts
    // player 3.
    SeenObject& foot = wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + PP_RF];
    foot.mDistance = 3;
    foot.mLocalPos = Vector3f(1, 2, 0);
    foot.mGlobalPos = Vector3f(4, 5, 0);
    wm->mSeen[OI_TEAMMATE_BASE + 5 + PP_RF] = 1;
    // Player 3 has no part marked as seen; this is its head slot. Its expected local position
    // equals the field position because the body matrix still sits unturned at the origin.
    wm->mSeenObjects[OI_TEAMMATE_BASE + 10].mGlobalPos = Vector3f(2, 0, 0.3431f);
    wm->UpdateUnseenObjects();
    for (int part = 0; part < PP_COUNT; ++part) {
        const SeenObject& obj = wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + part];
        EXPECT_EQ(obj.mDistance, 3);
        EXPECT_EQ(obj.mGlobalPos, Vector3f(4, 5, 0));
    }
    // A wholly unseen player is re-projected from its head's field position.
    ExpectNear(wm->mSeenObjects[OI_TEAMMATE_BASE + 11].mLocalPos, Vector3f(2, 0, 0.3431f),
               kTolerance);
}

TEST_F(WorldModelTest, ThreeLandmarksGiveThePoseRotation) {
    const Vector3f pos(2, 1, 0.3431f);
    const Matrix truth = Matrix::RotZ(static_cast<float>(30 * kDeg));
    wm->mPlayers[0].mPos = pos;
    for (int id : {OI_FLAG_1_L, OI_FLAG_2_R, OI_GOAL_1_L}) {
        SeenObject& mark = wm->mSeenObjects[id];
        // The inverse of the pose sought: a field point is truth.Rotate(local) + pos, so the local
        // point is the difference from pos turned back.
        mark.mLocalPos = truth.InverseRotate(mark.mGlobalPos - pos);
    }
    const Matrix pose = wm->Localize(OI_FLAG_1_L, OI_FLAG_2_R, OI_GOAL_1_L);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pose.El(r, c), truth.El(r, c), 1e-3) << r << c;
    }
    ExpectNear(pose.Pos(), pos, kTolerance);
}

TEST_F(WorldModelTest, SingularLandmarksFallBackToTheGyro) {
    ExpectErrorLine("(WorldModel) local matrix inverse error");
    // A copy, since the step below writes to this matrix and a reference would compare it with
    // itself.
    const Matrix before = wm->mRobotPartMatrix[RP_BODY];
    // Three landmarks reported at one and the same point.
    Step("(See" + Pol("F1L", 5, 0, 0) + Pol("F1R", 5, 0, 0) + Pol("F2L", 5, 0, 0) + ")");
    mCore->GetLogServer()->Flush();
    // Three equal position vectors make a matrix of rank one, which has no inverse. As the step
    // holds no gyro reading either, the fallback leaves the rotation as it was.
    EXPECT_TRUE(mErrors->Contains("(WorldModel) local matrix inverse error \n"));
    const Matrix& after = wm->mRobotPartMatrix[RP_BODY];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(after.El(r, c), before.El(r, c));
    }
    EXPECT_TRUE(std::isfinite(wm->mOrientSin) && std::isfinite(wm->mOrientCos));
}

TEST_F(WorldModelTest, WithoutVisionThePoseTurnsWithTheGyro) {
    wm->mPlayers[0].mPos = Vector3f(1, 2, 0.3431f);
    // Each cycle is 0.02 s and turns the body by 1.8 degrees, so fifty cycles make 90.
    wm->mGyroAngularVel = Vector3f(0, 0, 90);              // field axes, degrees per second
    for (int i = 0; i < 50; ++i) wm->RunParticleFilter();  // one second
    const Matrix& body = wm->mRobotPartMatrix[RP_BODY];
    // A quarter turn about z, still a rotation.
    EXPECT_NEAR(body.El(0, 0), 0, 0.05);
    EXPECT_NEAR(body.El(1, 0), 1, 0.05);
    const Vector3f x(body.El(0, 0), body.El(1, 0), body.El(2, 0));
    const Vector3f y(body.El(0, 1), body.El(1, 1), body.El(2, 1));
    // Fifty small turns are multiplied up here, and their errors could stretch or skew the axes.
    // Unit columns at right angles show that the matrix is still a rotation.
    EXPECT_NEAR(x.Length(), 1, 1e-5);
    EXPECT_NEAR(y.Length(), 1, 1e-5);
    EXPECT_NEAR(x.Dot(y), 0, 1e-5);
    ExpectNear(body.Pos(), Vector3f(1, 2, 0.3431f), kTolerance);
    EXPECT_NEAR(wm->mOrientSin, -1, 0.05);  // forward axis turned from +y to -x
}

TEST_F(WorldModelTest, ParticlesFindTheRobot) {
    const Vector2f truth(-5, 2);
    // A fixed seed, so that the particles and the bounds below do not vary from run to run.
    ReseedParticles(7);
    for (int i = 0; i < 100; ++i) Step(SeeLandmarks(*wm, truth, 30));
    const Vector2f me = wm->GetMyPos();
    EXPECT_LT((me - truth).Length(), 0.3f) << me.x() << " " << me.y();
    // The pair is measured from the field's +y: mOrientCos is the forward axis's y and mOrientSin
    // its x. A heading of 30 degrees therefore gives 0.5 and 0.866, with sine and cosine seemingly
    // swapped.
    EXPECT_NEAR(wm->mOrientCos, std::sin(30 * kDeg), 0.02);
    EXPECT_NEAR(wm->mOrientSin, std::cos(30 * kDeg), 0.02);
    EXPECT_NEAR(wm->mOdometryModel[0], 0.016301f, 1e-6);
    EXPECT_NEAR(wm->mOdometryModel[1], -0.0051561f, 1e-6);
    EXPECT_NEAR(wm->mOdometryModel[2], 0.026762f, 1e-6);
}

TEST_F(WorldModelTest, ParticlesNearTheOwnGoalFromItsTwoPostsAlone) {
    // The posts stand higher than the torso: their distances hold the height difference.
    const Vector2f truth(-13.5f, 0.4f);
    ReseedParticles(7);
    for (int i = 0; i < 100; ++i) Step(SeeLandmarks(*wm, truth, 0, {OI_GOAL_1_L, OI_GOAL_2_L}));
    const Vector2f me = wm->GetMyPos();
    EXPECT_LT((me - truth).Length(), 0.1f) << me.x() << " " << me.y();
}

TEST_F(WorldModelTest, ImpossibleDistancesKeepTheParticles) {
    // A landmark reported a kilometre away gives every particle a zero likelihood.
    Step("(See" + Pol("F1L", 1000, 0, 0) + ")");
    // With every likelihood zero the weights have no sum to be divided by; dividing anyway would
    // spread NaN through the particles and the position.
    EXPECT_EQ(wm->mWeightSlow, 0);
    for (const Vector3f& p : wm->mParticles) ASSERT_TRUE(salt::IsFinite(p));
    EXPECT_TRUE(salt::IsFinite(wm->mPlayers[0].mPos));
}

TEST_F(WorldModelTest, FallenRobotIgnoresVisionForItsPosition) {
    wm->mIsFallen = true;
    // Taken as a copy and compared exactly: the landmarks seen as from (3, 3) must not move the
    // position even slightly.
    const Vector3f before = wm->mPlayers[0].mPos;
    Step(SeeLandmarks(*wm, Vector2f(3, 3), 0));
    EXPECT_EQ(wm->mPlayers[0].mPos, before);
    EXPECT_EQ(wm->mWeightSlow, 0);
}

TEST_F(WorldModelTest, PlayerTracksStartAtTheFirstSighting) {
    wm->mPlayers[0].mPos = Vector3f(0, 0, 0.3431f);
    wm->mSimTime = 1;
    // Teammate 2's arms 1 m ahead (+y in the torso frame, which is +y on the field here).
    wm->ParsePerception("(See" + std::string("(P (team Korvanti)(id 2)") +
                        Pol("llowerarm", 1, 0, 0) + Pol("rlowerarm", 1, 0, 0) + "))");
    // Order matters: this turns the parsed polar values into torso positions, from which
    // UpdatePlayers then measures the player.
    wm->UpdateLocalPositions();
    wm->UpdatePlayers();
    const PlayerInfo& mate = wm->mPlayers[1];
    EXPECT_NEAR(mate.mPos.x(), 0, 1e-4);
    EXPECT_NEAR(mate.mPos.y(), 1, 1e-4);
    EXPECT_FLOAT_EQ(mate.mPos.z(), 0.3431f);
    EXPECT_EQ(mate.mVel, Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(mate.mTime, 1);
    EXPECT_FALSE(wm->mPlayerFilterX[1].mReset);
    // The first sighting fixes the position well but says nothing of the speed. The small variance
    // for position and the huge one for velocity let the next measurements decide the speed.
    EXPECT_FLOAT_EQ(wm->mPlayerFilterX[1].mP[0], 0.02f);
    EXPECT_FLOAT_EQ(wm->mPlayerFilterX[1].mP[3], 100000);
}

TEST_F(WorldModelTest, PlayerFilterStepsAndResetsOnAJump) {
    PlayerInfo& mate = wm->mPlayers[1];
    mate.mPos = Vector3f(1, 1, 0.3431f);
    mate.mTime = 0.94f;
    wm->mPlayerFilterX[1].Reset(1);
    wm->mPlayerFilterY[1].Reset(1);
    wm->mSimTime = 1.0f;
    wm->mVisionUpdated = true;
    // Only the head is flagged, which is enough for the player to count as seen, while the
    // position measured comes from the two arms.
    wm->mSeen[OI_TEAMMATE_BASE + 5 + PP_HEAD] = 1;
    wm->mRobotPartMatrix[RP_BODY].SetPos(Vector3f(0, 0, 0));
    wm->mPlayers[0].mPos = Vector3f(0, 0, 0.3431f);
    wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + PP_LLA].mLocalPos = Vector3f(1.1f, 1, 0);
    wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + PP_RLA].mLocalPos = Vector3f(1.1f, 1, 0);
    wm->UpdatePlayers();
    // The filter's time step is the time since the last sighting, 1.0 - 0.94 = 0.06 s. The
    // estimate then lies between the predicted 1.0 and the measured 1.1.
    EXPECT_FLOAT_EQ(wm->mPlayerFilterX[1].mA[1], 0.06f);
    EXPECT_GT(mate.mPos.x(), 1.0f);
    EXPECT_LT(mate.mPos.x(), 1.1f);
    EXPECT_GT(mate.mVel.x(), 0);

    // 6 m away on the y axis only: raw measurement, no velocity.
    wm->mSimTime = 1.06f;
    // y goes from 1 to 7 while x stays at 1.1. A jump on one axis must restart both filters, so x
    // too becomes the raw 1.1 and loses its velocity.
    wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + PP_LLA].mLocalPos = Vector3f(1.1f, 7, 0);
    wm->mSeenObjects[OI_TEAMMATE_BASE + 5 + PP_RLA].mLocalPos = Vector3f(1.1f, 7, 0);
    wm->UpdatePlayers();
    ExpectNear(mate.mPos, Vector3f(1.1f, 7, 0.3431f), kTolerance);
    EXPECT_EQ(mate.mVel, Vector3f(0, 0, 0));
}

TEST_F(WorldModelTest, OwnNumberZeroSkipsPlayerOne) {
    wm->mVisionUpdated = true;
    wm->mSimTime = 1;
    // Flags player 1, whose index is 0. Without the skip a measured position would replace the
    // (-30, -30, -30) expected below.
    wm->mSeen[OI_TEAMMATE_BASE] = 1;
    wm->UpdatePlayers();
    EXPECT_EQ(wm->mPlayers[0].mPos, Vector3f(-30, -30, -30));
}

TEST_F(WorldModelTest, BallHistoryIsBoundedAndClearedOnAJump) {
    for (int i = 0; i < 12; ++i) Step("");
    EXPECT_EQ(wm->mBallHistory.size(), 10u);
    EXPECT_TRUE(wm->mLocalBallHistory.empty());
    wm->mPlayers[0].mPos = Vector3f(0, 0, 0.3431f);
    // Eight sightings exceed the bound of six on the local history, which the twelve cycles
    // without a ball left empty.
    for (int i = 0; i < 8; ++i) Step("(See" + Pol("B", 1, 0, 0) + ")");
    EXPECT_EQ(wm->mLocalBallHistory.size(), 6u);
    EXPECT_LE(wm->mBallHistory.size(), 10u);
    // At least two entries are needed here, or a size of one after the jump would not prove that
    // the history was cleared.
    const size_t before = wm->mBallHistory.size();
    EXPECT_GE(before, 2u);
    // The ball relocated 2.5 m: the filter keeps tracking, the history starts anew.
    wm->mBallHistory.front() = wm->mBallPos + Vector3f(2.5f, 0, 0);
    Step("(See" + Pol("B", 1, 0, 0) + ")");
    EXPECT_EQ(wm->mBallHistory.size(), 1u);
}

TEST_F(WorldModelTest, BallTrackRestartsAtRestAfterMoreThanASecondUnseen) {
    wm->mPlayers[0].mPos = Vector3f(0, 0, 0.3431f);
    // The ball moves off by 0.02 m per 0.02 s cycle, about 1 m/s, so there is a clear velocity for
    // the restart to drop.
    for (int i = 0; i < 10; ++i) Step("(See" + Pol("B", 1.0 + 0.02 * i, 0, 0) + ")");
    ASSERT_GT(wm->mBallVel.Length(), 0.3f);
    for (int i = 0; i < 55; ++i) Step("");  // 1.1 s without the ball
    Step("(See" + Pol("B", 1.3, 0, 0) + ")");
    const Matrix& body = wm->mRobotPartMatrix[RP_BODY];
    // Uses the body's present pose, as the robot's own estimate need not be where the test put it.
    // Equality with the raw measurement shows that no old track was blended in.
    const Vector3f measured = body.Pos() + body.Rotate(wm->mSeenObjects[OI_BALL].mLocalPos);
    EXPECT_NEAR(wm->mBallPos.x(), measured.x(), 1e-5);
    EXPECT_NEAR(wm->mBallPos.y(), measured.y(), 1e-5);
    EXPECT_EQ(wm->mBallVel, Vector3f(0, 0, 0));
    EXPECT_EQ(wm->mBallAcc, Vector3f(0, 0, 0));
}

TEST_F(WorldModelTest, HeardBallFeedsTheBallFilter) {
    // Set just before the message's time, so that the update is an ordinary step of 0.02 s and not
    // a time jump.
    wm->mSimTime = 20;
    const std::string say = "E4*," + std::string("Bu1?") + std::string(12, '*');
    wm->Update("(time (now 20.02))(hear 20.0 10 " + say + ")");
    EXPECT_TRUE(wm->mBallHeard);
    EXPECT_NEAR(wm->mBallPos.x(), 0, 1e-5);
    EXPECT_NEAR(wm->mBallPos.y(), 0, 1e-5);
    EXPECT_FLOAT_EQ(wm->mBallPos.z(), 0.0403f);
    // The track is stamped with the time of the update, 20.02, not with the 20.0 inside the hear
    // message.
    EXPECT_FLOAT_EQ(wm->mBallUpdateTime, 20.02f);
}

TEST_F(WorldModelTest, AnchorEntriesAppearOnlyWithSomethingSeen) {
    // A field line alone does not count as something seen, so no entries are made for the head
    // joints.
    Step("(See (L (pol 1 2 3)))");
    EXPECT_TRUE(wm->mJointAnchors.empty());
    Step("(See" + Pol("G1L", 10, 0, 0) + ")");
    ASSERT_EQ(wm->mJointAnchors.size(), 2u);
    EXPECT_EQ(wm->mJointAnchors.begin()->first, JID_HEAD_2);
}
