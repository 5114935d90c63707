/*
 * Checks the text that the joint perceptors report for the joint above them. A test creates the
 * arm and its joint, attaches the bodies, adds a perceptor below the joint and compares the result
 * of Perceive. The arm is turned by setting its rotation directly, so the angles are exact and no
 * physics step is needed. Further tests cover a joint of the wrong kind and a joint that is not
 * the direct parent.
 */
#include "plugin/jointperceptors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "localsimfixture.h"
#include "oxygen/physics/hinge2joint.h"
#include "oxygen/physics/hingejoint.h"
#include "oxygen/physics/universaljoint.h"

using salt::Vector3f;

namespace {

// One arm turning about z on a joint to the world, its perceptor below the joint.
class JointPerceptorsTest : public korvanti_test::LocalSimFixture {
protected:
    // The joint is returned unattached, so that each test can first set an axis or create a second
    // body.
    template <class J>
    boost::shared_ptr<J> MakeJoint(const std::string& jointClass) {
        MakePart("/usr/scene/arm", Vector3f(0, 0, 1));
        auto joint = Make<J>(jointClass, "/usr/scene/arm/joint");
        return joint;
    }

    // Sets the absolute rotation and does not add to the last one: after Turn(90), Turn(-30) gives
    // -30 and not 60.
    void Turn(float degrees) {
        BodyOf("/usr/scene/arm")
            ->SetRotation(salt::Matrix::RotZ(static_cast<float>(degrees * M_PI / 180)));
    }
};

TEST_F(JointPerceptorsTest, HingeReportsItsAngleInDegrees) {
    auto hinge = MakeJoint<oxygen::HingeJoint>("oxygen/HingeJoint");
    // The hinge axis must be the z axis that Turn uses, or the reported angle would not match the
    // degrees passed in.
    hinge->SetAxis(Vector3f(0, 0, 1));
    hinge->Attach(BodyOf("/usr/scene/arm"), boost::shared_ptr<oxygen::Body>());
    Make<HingePerceptor>("HingePerceptor", "/usr/scene/arm/joint/laj3");
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/laj3"), "(HJ (n laj3) (ax 0.00))");
    Turn(90);
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/laj3"), "(HJ (n laj3) (ax 90.00))");
    Turn(-30);
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/laj3"), "(HJ (n laj3) (ax -30.00))");
}

TEST_F(JointPerceptorsTest, Hinge2ReportsItsFirstAxisUnderIndexZero) {
    auto hinge2 = MakeJoint<oxygen::Hinge2Joint>("oxygen/Hinge2Joint");
    // A hinge2 joint has to connect two bodies, so the world cannot stand in for the second one
    // here.
    MakePart("/usr/scene/car", Vector3f(0, 0, 2));
    hinge2->Attach(BodyOf("/usr/scene/arm"), BodyOf("/usr/scene/car"));
    Make<Hinge2Perceptor>("Hinge2Perceptor", "/usr/scene/arm/joint/wheel");
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/wheel"), "(H2J (n wheel) (ax 0 0.00))");
}

TEST_F(JointPerceptorsTest, UniversalJointReportsBothAxes) {
    auto universal = MakeJoint<oxygen::UniversalJoint>("oxygen/UniversalJoint");
    universal->Attach(BodyOf("/usr/scene/arm"), boost::shared_ptr<oxygen::Body>());
    Make<UniversalJointPerceptor>("UniversalJointPerceptor", "/usr/scene/arm/joint/hip");
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/hip"), "(UJ (n hip) (ax1 0.00) (ax2 0.00))");
}

TEST_F(JointPerceptorsTest, PerceptorOfAnotherJointKindReportsNothing) {
    ExpectErrorLine("(HingePerceptor) ERROR: found no Joint parent");
    auto universal = MakeJoint<oxygen::UniversalJoint>("oxygen/UniversalJoint");
    universal->Attach(BodyOf("/usr/scene/arm"), boost::shared_ptr<oxygen::Body>());
    Make<HingePerceptor>("HingePerceptor", "/usr/scene/arm/joint/laj3");
    // With no hinge above it the perceptor adds no predicate at all, so even the brackets are
    // missing.
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/laj3"), "");
}

TEST_F(JointPerceptorsTest, HingeFurtherUpIsFound) {
    auto hinge = MakeJoint<oxygen::HingeJoint>("oxygen/HingeJoint");
    hinge->SetAxis(Vector3f(0, 0, 1));
    hinge->Attach(BodyOf("/usr/scene/arm"), boost::shared_ptr<oxygen::Body>());
    // The extra Transform between joint and perceptor shows that the search climbs past the direct
    // parent.
    Make<oxygen::Transform>("oxygen/Transform", "/usr/scene/arm/joint/holder");
    Make<HingePerceptor>("HingePerceptor", "/usr/scene/arm/joint/holder/laj3");
    Turn(45);
    EXPECT_EQ(Perceive("/usr/scene/arm/joint/holder/laj3"), "(HJ (n laj3) (ax 45.00))");
}

}  // namespace
