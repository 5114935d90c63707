/*
 * Checks a two-legged model by playing forward and inverse kinematics against each other: known
 * joint angles give a foot pose on a throwaway model, and the solvers must find those angles again
 * from the pose. Other cases pin the zero-pose dimensions, the link routes and the joint
 * velocities, and show that a refused leg request leaves the caller's array as it was. Links are
 * numbered from the torso at 1, with the left leg at 2 to 7 and the right leg at 8 to 13. Angles
 * written into the links reach the link poses only once ForwardKinematics has run from the torso.
 */
#include "utils/kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/logcapture.h"
#include "utils/geometry.h"

namespace {

using korvanti_test::CoreFixture;

/** A pose with a proper fourth row: rotation of r, translation p. */
salt::Matrix Pose(const salt::Matrix& r, const salt::Vector3f& p) {
    salt::Matrix m = r;
    // The copied matrix may carry a position or another bottom row, so both are overwritten and
    // only the rotation of r survives.
    m.El(3, 0) = m.El(3, 1) = m.El(3, 2) = 0.0f;
    m.El(3, 3) = 1.0f;
    m.SetPos(p);
    return m;
}

/** Distance between two poses: position error (metres) plus rotation angle (radians). */
float PoseDistance(const salt::Matrix& a, const salt::Matrix& b) {
    // Both positions are zeroed so that the product holds just the rotation from a to b, whose
    // rotation vector is as long as the angle. Neither term of the sum can be negative, so a limit
    // on the result limits each of them.
    salt::Matrix ra = Pose(a, salt::Vector3f(0, 0, 0));
    ra.InvertRotationMatrix();
    const salt::Matrix rel = ra * Pose(b, salt::Vector3f(0, 0, 0));
    return (a.Pos() - b.Pos()).Length() + MatrixToRotationVector(rel).Length();
}

class KinematicsTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The class has to be registered before CreateNode, which looks it up by the name
        // korvan/Kinematics.
        mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new Class_Kinematics),
                                   "korvan/");
        mIK = boost::dynamic_pointer_cast<Kinematics>(
            mCore->CreateNode("korvan/Kinematics", "/sys/server/korvan1/kinematics"));
        ASSERT_TRUE(mIK);
    }

    /** The ankle pose and the foot (body centre) pose that the leg angles q give under the
        torso pose, by forward kinematics on a separate model. */
    void FootPoseFor(const salt::Matrix& torso, const float q[6], bool left, salt::Matrix& ankle,
                     salt::Matrix& foot) {
        // A model of its own keeps the angles and link poses of mIK untouched, so the solver gets
        // no hint of the answer.
        Kinematics model;
        // The torso pose is the root of the calculation and must be in place before
        // ForwardKinematics passes it down the leg.
        model.mLinks[Kinematics::LINK_TORSO].rot = torso;
        model.mLinks[Kinematics::LINK_TORSO].pos = torso.Pos();
        const int first = left ? 2 : 8;
        for (int i = 0; i < 6; ++i) model.mLinks[first + i].angle = q[i];
        model.ForwardKinematics(Kinematics::LINK_TORSO);
        const Kinematics::TLink& end =
            model.mLinks[left ? Kinematics::LINK_LEFT_FOOT : Kinematics::LINK_RIGHT_FOOT];
        ankle = Pose(end.rot, end.pos);
        // The last link sits at the ankle, and the anchor leads from the foot's centre to it in
        // foot coordinates, so it is rotated before it is subtracted. In the zero pose the left
        // ankle (-0.055, -0.005, 0.05) gives the centre (-0.055, 0.025, 0.015).
        foot = Pose(end.rot, end.pos - end.rot.Rotate(model.mFootAnchor));
    }

    boost::shared_ptr<Kinematics> mIK;
};

TEST_F(KinematicsTest, ZeroPoseHasTheRobotsDimensions) {
    const Kinematics& k = *mIK;
    // The thigh is measured along the slant from hip to knee: 0.12 down and 0.005 forward give
    // sqrt(0.0144 + 0.000025) = 0.1201041.
    EXPECT_NEAR(k.mThighLength, 0.1201041f, 1e-6f);
    EXPECT_NEAR(k.mShankLength, 0.1f, 1e-6f);

    const salt::Vector3f leftAnkle = k.mLinks[Kinematics::LINK_LEFT_FOOT].pos;
    const salt::Vector3f rightAnkle = k.mLinks[Kinematics::LINK_RIGHT_FOOT].pos;
    EXPECT_NEAR((leftAnkle - salt::Vector3f(-0.055f, -0.005f, 0.05f)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((rightAnkle - salt::Vector3f(0.055f, -0.005f, 0.05f)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((k.mLeftHipOffset - salt::Vector3f(-0.055f, -0.01f, -0.115f)).Length(), 0, 1e-6f);
    EXPECT_NEAR((k.mRightHipOffset - salt::Vector3f(0.055f, -0.01f, -0.115f)).Length(), 0, 1e-6f);
    EXPECT_NEAR((k.mFootAnchor - salt::Vector3f(0.0f, -0.03f, 0.035f)).Length(), 0.0f, 1e-6f);

    EXPECT_EQ(k.mLinks[2].name, "LHIP_1");
    EXPECT_EQ(k.mLinks[13].name, "RFOOT");
    // The sister index links the first joint of the left leg to the first joint of the right leg.
    // Their axes are tilted by 45 degrees and mirrored, hence the opposite signs of z below.
    EXPECT_EQ(k.mLinks[2].sister, 8);
    EXPECT_NEAR(k.mLinks[2].axis.z(), -0.7071f, 1e-6f);
    EXPECT_NEAR(k.mLinks[8].axis.z(), 0.7071f, 1e-6f);
}

TEST_F(KinematicsTest, RoutesRunFromBelowTheTorsoDownToTheLink) {
    EXPECT_EQ(mIK->FindRoute(7), (Kinematics::TIndex{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(mIK->FindRoute(13), (Kinematics::TIndex{8, 9, 10, 11, 12, 13}));
    // A route may also end in the middle of a leg; the joints below the target are left out.
    EXPECT_EQ(mIK->FindRoute(10), (Kinematics::TIndex{8, 9, 10}));
}

#ifndef NDEBUG
// Compiled only without NDEBUG, since the expected death comes from an assertion. EXPECT_DEATH
// runs the call in a child process, so the fixture lives on for the second check.
TEST_F(KinematicsTest, RouteToTheTorsoIsAProgrammingError) {
    EXPECT_DEATH(mIK->FindRoute(1), "Kinematics::TIndex Kinematics::FindRoute\\(int\\).*false");
    EXPECT_DEATH(mIK->FindRoute(0), "false");
}
#endif

struct LegCase {
    const char* name;
    bool left;
    // Joint angles in radians from the hip down to the ankle; index 2 is the hip pitch and index 3
    // the knee, which is negative when bent.
    float q[6];
    /** torso pitch about x (radians) and position */
    float torsoPitch;
    salt::Vector3f torsoPos;
};

// Lets GoogleTest print the case name in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LegCase& c) {
    return os << c.name;
}

class LegRoundTrip : public KinematicsTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(LegRoundTrip, SolveLegFindsTheAnglesThatMadeTheFootPose) {
    const LegCase& c = GetParam();
    const salt::Matrix torso = Pose(salt::Matrix::RotX(c.torsoPitch), c.torsoPos);
    salt::Matrix ankle;
    salt::Matrix foot;
    FootPoseFor(torso, c.q, c.left, ankle, foot);

    float q[6] = {0, 0, 0, 0, 0, 0};
    // A failed solve ends the test here, because the comparisons below would only judge the zeros
    // that q started with.
    ASSERT_TRUE(mIK->SolveLeg(torso, foot, q, c.left));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite(q[i]));
        EXPECT_NEAR(q[i], c.q[i], 0.01f) << "joint " << i;
    }

    salt::Matrix solvedAnkle;
    salt::Matrix solvedFoot;
    FootPoseFor(torso, q, c.left, solvedAnkle, solvedFoot);
    // This is tighter than the angle check: an error of 0.01 at the hip alone moves the ankle of a
    // 0.22 long leg by about 0.0022, which already breaks the limit.
    EXPECT_LT(PoseDistance(solvedAnkle, ankle), 0.002f);
}

// In the standing, crouching and stepping cases the three pitch angles add up to zero, as in 0.3 -
// 0.6 + 0.3, so they do not tilt the sole. The closed form returns a hip pitch about 0.0416 too
// large, so 1.529 brings it to about 1.5706, just short of a right angle, and 1.54 takes it past
// to 1.5816.
const LegCase kReachablePoses[] = {
    {"StandingLeft", true, {0.0f, 0.0f, 0.3f, -0.6f, 0.3f, 0.0f}, 0.0f, {0, 0, 0.385f}},
    {"StandingRight", false, {0.0f, 0.0f, 0.3f, -0.6f, 0.3f, 0.0f}, 0.0f, {0, 0, 0.385f}},
    {"DeepCrouchLeft", true, {0.0f, 0.0f, 0.9f, -1.6f, 0.7f, 0.0f}, 0.0f, {0, 0, 0.3f}},
    {"StepForwardRight", false, {0.0f, 0.05f, 0.5f, -0.4f, -0.1f, -0.05f}, 0.0f, {0, 0, 0.3f}},
    {"RollAndYawLeft", true, {-0.3f, 0.2f, 0.4f, -0.8f, 0.4f, -0.2f}, 0.0f, {0, 0, 0.385f}},
    {"RollAndYawRight", false, {-0.3f, -0.2f, 0.4f, -0.8f, 0.4f, 0.2f}, 0.0f, {0, 0, 0.385f}},
    {"LeaningTorsoLeft", true, {0.1f, -0.1f, 0.2f, -0.5f, 0.4f, 0.1f}, -0.1745f, {0.1f, 1, 0.3f}},
    {"LeaningTorsoRight", false, {0.1f, 0.1f, 0.6f, -1.0f, 0.3f, -0.1f}, -0.1745f, {0, 0, 0.3f}},
    {"ThighRaisedLeft", true, {0.0f, 0.0f, 1.5f, -0.5f, 0.2f, 0.0f}, 0.0f, {0, 0, 0.385f}},
    {"ThighRaisedRight", false, {0.0f, 0.0f, 1.5f, -0.5f, 0.2f, 0.0f}, 0.0f, {0, 0, 0.385f}},
    {"ClosedFormAtRightAngleLeft",
     true,
     {0.0f, 0.0f, 1.529f, -0.5f, 0.2f, 0.0f},
     0.0f,
     {0, 0, 0.385f}},
    {"ClosedFormAtRightAngleRight",
     false,
     {0.0f, 0.0f, 1.529f, -0.5f, 0.2f, 0.0f},
     0.0f,
     {0, 0, 0.385f}},
    {"ClosedFormBeyondRightAngleRight",
     false,
     {0.0f, 0.0f, 1.54f, -0.5f, 0.2f, 0.0f},
     0.0f,
     {0, 0, 0.385f}},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Poses, LegRoundTrip, ::testing::ValuesIn(kReachablePoses),
                         [](const ::testing::TestParamInfo<LegCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KinematicsTest, ClosedFormIgnoresOnlyTheKneeOffset) {
    // The knee sits 0.005 in front of the hip-to-ankle line; the closed form assumes a straight
    // thigh, so only hip pitch and knee differ from the true angles, by the same amount.
    const float trueQ[6] = {0.0f, 0.0f, 0.4f, -0.8f, 0.4f, 0.0f};
    for (bool left : {true, false}) {
        const salt::Matrix torso = Pose(salt::Matrix::GetIdentity(), salt::Vector3f(0, 0, 0.385f));
        salt::Matrix ankle;
        salt::Matrix foot;
        FootPoseFor(torso, trueQ, left, ankle, foot);
        // The closed form works from the hip joint, not the torso centre: same orientation, moved
        // to the joint of the chosen leg.
        salt::Matrix hip = torso;
        hip.SetPos(torso.Transform(left ? mIK->mLeftHipOffset : mIK->mRightHipOffset));

        // The nines are far from any expected angle, so an element the solver failed to write
        // would show up.
        float q[6] = {9, 9, 9, 9, 9, 9};
        ASSERT_TRUE(
            mIK->SolveLegAnalytic(hip, ankle, q, left, mIK->mThighLength, mIK->mShankLength));
        EXPECT_NEAR(q[0], trueQ[0], 1e-4f);
        EXPECT_NEAR(q[1], trueQ[1], 1e-4f);
        // The offset is atan(0.005 / 0.12) = 0.0416. It is added to the hip pitch and taken from
        // the knee, so their sum stays at -0.4 and the ankle angle is not affected.
        EXPECT_NEAR(q[2] - trueQ[2], 0.0416f, 0.003f);
        EXPECT_NEAR(q[3] - trueQ[3], -0.0416f, 0.003f);
        EXPECT_NEAR(q[4], trueQ[4], 1e-4f);
        EXPECT_NEAR(q[5], trueQ[5], 1e-4f);
    }
}

struct UnreachableCase {
    const char* name;
    float hipToAnkle;
    const char* message;
};

class UnreachableFoot : public KinematicsTest,
                        public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableFoot, IsReportedAsAFailureAndLeavesTheAnglesAlone) {
    const UnreachableCase& c = GetParam();
    ExpectErrorLine(c.message);
    const salt::Matrix torso = Pose(salt::Matrix::GetIdentity(), salt::Vector3f(0, 0, 0.385f));
    // Ankle straight below the left hip joint at the given distance.
    const salt::Vector3f hip = torso.Transform(mIK->mLeftHipOffset);
    // SolveLeg takes the foot's centre, so the anchor is subtracted from the wanted ankle
    // position; no rotation is needed with an identity pose. For 0.23 the hip is at z 0.27, the
    // ankle at 0.04 and the foot's centre at 0.005.
    const salt::Matrix foot = Pose(salt::Matrix::GetIdentity(),
                                   hip - salt::Vector3f(0, 0, c.hipToAnkle) - mIK->mFootAnchor);

    float q[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    EXPECT_FALSE(mIK->SolveLeg(torso, foot, q, true));
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(q[i], 0.1f * (i + 1));
    EXPECT_TRUE(mErrors->Contains(std::string(c.message) + "\n"));
}

// With a thigh of 0.1201 and a shank of 0.1 the ankle can be between 0.0201 and 0.2201 from the
// hip. By the law of cosines, 0.23 gives a knee cosine of about 1.19, 0.01 gives -1.013 and 0
// gives -1.017.
const UnreachableCase kUnreachable[] = {
    {"BeyondTheStretchedLeg", 0.23f, "cosKneePitch >= 1.0"},
    {"InsideTheFoldedLeg", 0.01f, "cosKneePitch <= -1.0"},
    {"AtTheHipJoint", 0.0f, "cosKneePitch <= -1.0"},
};

INSTANTIATE_TEST_SUITE_P(Distances, UnreachableFoot, ::testing::ValuesIn(kUnreachable),
                         [](const ::testing::TestParamInfo<UnreachableCase>& info) {
                             return std::string(info.param.name);
                         });

// The target is about 0.56 from the left hip, more than twice the leg's length. The iteration may
// move the joints before it gives up, so the angles need only stay finite.
TEST_F(KinematicsTest, InverseKinematicsFailsOnATargetOutOfReach) {
    const salt::Matrix target =
        Pose(salt::Matrix::GetIdentity(), salt::Vector3f(-0.055f, 0.5f, 0.05f));
    EXPECT_FALSE(mIK->InverseKinematics(Kinematics::LINK_LEFT_FOOT, target));
    for (int i = 2; i <= 7; ++i) EXPECT_TRUE(std::isfinite(mIK->mLinks[i].angle));
}

TEST_F(KinematicsTest, InverseKinematicsStopsAtOnceOnTheCurrentPose) {
    const Kinematics::TLink& end = mIK->mLinks[Kinematics::LINK_RIGHT_FOOT];
    EXPECT_TRUE(mIK->InverseKinematics(Kinematics::LINK_RIGHT_FOOT, Pose(end.rot, end.pos)));
    // Exact equality shows that not even a tiny correction was applied.
    for (int i = 8; i <= 13; ++i) EXPECT_EQ(mIK->mLinks[i].angle, 0.0f);
}

TEST_F(KinematicsTest, SolveFootGivesJointVelocitiesForTheRelativeFootMotion) {
    // The bent knee keeps the leg away from the stretched pose, where the Jacobian is close to
    // singular.
    const float bent[6] = {0.1f, 0.05f, 0.4f, -0.8f, 0.4f, -0.05f};
    for (int i = 0; i < 6; ++i) mIK->mLinks[8 + i].angle = bent[i];
    mIK->ForwardKinematics(Kinematics::LINK_TORSO);

    const salt::Vector3f vb(0.0f, 0.1f, 0.0f);
    const salt::Vector3f wb(0.0f, 0.0f, 0.2f);
    const salt::Vector3f vf(0.0f, 0.0f, 0.05f);
    const salt::Vector3f wf(0.0f, 0.0f, 0.0f);
    float dq[6] = {};
    ASSERT_TRUE(mIK->SolveFoot(vb, wb, vf, wf, dq, false));

    const salt::Vector3f r =
        mIK->mLinks[Kinematics::LINK_RIGHT_FOOT].pos - mIK->mLinks[Kinematics::LINK_TORSO].pos;
    // The foot's motion as seen from the torso: the torso's own velocity and the part its rotation
    // causes at distance r are taken off before the joints have to supply the rest.
    const salt::Vector3f v = vf - vb - wb.Cross(r);
    const salt::Vector3f w = wf - wb;
    const float want[6] = {v.x(), v.y(), v.z(), w.x(), w.y(), w.z()};
    Kinematics::TJacobian j;
    mIK->CalcJacobian(mIK->FindRoute(Kinematics::LINK_RIGHT_FOOT), j);
    // Multiplying the Jacobian by the returned rates must give back the wanted motion, with the
    // linear part in rows 0 to 2 and the angular part in rows 3 to 5.
    for (int row = 0; row < 6; ++row) {
        float got = 0.0f;
        for (int col = 0; col < 6; ++col) got += j[row][col] * dq[col];
        EXPECT_NEAR(got, want[row], 1e-4f) << "row " << row;
    }
}

TEST_F(KinematicsTest, SolveFootRefusesVelocitiesThatAreNotNumbers) {
    const float bent[6] = {0.0f, 0.0f, 0.4f, -0.8f, 0.4f, 0.0f};
    for (int i = 0; i < 6; ++i) mIK->mLinks[2 + i].angle = bent[i];
    mIK->ForwardKinematics(Kinematics::LINK_TORSO);
    float dq[6] = {1, 1, 1, 1, 1, 1};
    const salt::Vector3f zero(0, 0, 0);
    // A single NaN in the foot velocity is enough for a refusal, and dq must keep its ones.
    EXPECT_FALSE(mIK->SolveFoot(zero, zero, salt::Vector3f(NAN, 0, 0), zero, dq, true));
    for (float value : dq) EXPECT_EQ(value, 1.0f);
}

TEST_F(KinematicsTest, ClosedFormRefusesLegsWithoutLength) {
    const salt::Matrix hip = Pose(salt::Matrix::GetIdentity(), salt::Vector3f(0, 0, 0.2f));
    const salt::Matrix ankle = Pose(salt::Matrix::GetIdentity(), salt::Vector3f(0, 0, 0.05f));
    float q[6] = {1, 1, 1, 1, 1, 1};
    // A thigh of zero length makes the divisor 2 * thigh * shank in the law of cosines zero, so no
    // knee angle exists.
    EXPECT_FALSE(mIK->SolveLegAnalytic(hip, ankle, q, true, 0.0f, 0.1f));
    for (float value : q) EXPECT_EQ(value, 1.0f);
}

}  // namespace
