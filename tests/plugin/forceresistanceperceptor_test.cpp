#include "plugin/forceresistanceperceptor.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>

#include "app/sexpparser.h"
#include "localsimfixture.h"
#include "oxygen/transform.h"
#include "support/expectnear.h"
#include "support/logcapture.h"

using korvanti_test::ExpectNear;
using oxygen::Transform;
using salt::Vector3f;

namespace {

// How near a reported force or centre must come to the expected one.
const float kTolerance = 1e-5f;

// A foot at (1, 2.5, 0) turned a quarter turn about z, inside a leg that carries that turn, so
// that its local transform (0.5, 0, 0, no turn) differs from its world transform.
class ForceResistancePerceptorTest : public korvanti_test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        leg = boost::make_shared<Transform>("leg");
        mCore->GetRoot()->AddChildReference(leg);
        salt::Matrix legPose = salt::Matrix::RotZ(static_cast<float>(M_PI / 2));
        legPose.SetPos(Vector3f(1, 2, 0));
        leg->SetLocalTransform(legPose);
        foot = boost::make_shared<Transform>("foot");
        leg->AddChildReference(foot);
        foot->SetLocalPos(Vector3f(0.5f, 0, 0));
        frp = boost::make_shared<ForceResistancePerceptor>();
        frp->SetName("lf");
        foot->AddChildReference(frp);
    }

    // A contact at p (world) on which the step put force f (world) on the foot.
    void Touch(const Vector3f& p, const Vector3f& f) {
        dContact contact{};
        for (int i = 0; i < 3; ++i) contact.geom.pos[i] = p[i];
        dJointFeedback* feedback = frp->AddContact(contact);
        for (int i = 0; i < 3; ++i) feedback->f1[i] = f[i];
    }

    std::string Percept(bool expectPredicate = true) {
        auto list = boost::make_shared<oxygen::PredicateList>();
        EXPECT_EQ(frp->Percept(list), expectPredicate);
        return korvanti_test::WithoutNegativeZeros(SexpParser().Generate(list));
    }

    boost::shared_ptr<Transform> leg;
    boost::shared_ptr<Transform> foot;
    boost::shared_ptr<ForceResistancePerceptor> frp;
};

TEST_F(ForceResistancePerceptorTest, WithoutContactsReportsNothingAndForgetsTheLastValues) {
    Touch(Vector3f(1, 2.6f, 0), Vector3f(0, 0, 10));
    Percept();
    frp->PrePhysicsUpdateInternal(0.02f);
    EXPECT_EQ(Percept(false), "");
    ExpectNear(frp->GetReportedForce(), Vector3f(0, 0, 0), kTolerance);
    ExpectNear(frp->GetReportedCenter(), Vector3f(0, 0, 0), kTolerance);
}

TEST_F(ForceResistancePerceptorTest, OneContactIsGivenInTheFootsOwnFrame) {
    Touch(Vector3f(1, 2.6f, 0), Vector3f(1, 0, 10));
    // 0.1 ahead of the foot along world y is its own +x; world +x force is its own -y.
    EXPECT_EQ(Percept(), "(FRP (n lf) (c 0.10 0.00 0.00) (f 0.00 -1.00 10.00))");
    ExpectNear(frp->GetReportedCenter(), Vector3f(0.1f, 0, 0), kTolerance);
    ExpectNear(frp->GetReportedForce(), Vector3f(0, -1, 10), kTolerance);
}

TEST_F(ForceResistancePerceptorTest, CentreIsWeightedByForceAndForcesAdd) {
    Touch(Vector3f(1, 2.5f, 0), Vector3f(0, 0, 1));
    Touch(Vector3f(1, 2.9f, 0), Vector3f(0, 0, 3));
    Percept();
    // (p1 + 3 p2) / 4 is 0.3 ahead of the foot.
    ExpectNear(frp->GetReportedCenter(), Vector3f(0.3f, 0, 0), kTolerance);
    ExpectNear(frp->GetReportedForce(), Vector3f(0, 0, 4), kTolerance);
}

TEST_F(ForceResistancePerceptorTest, ContactsWithoutForceKeepThePreviousReport) {
    Touch(Vector3f(1, 2.6f, 0), Vector3f(0, 0, 10));
    const std::string first = Percept();
    frp->PrePhysicsUpdateInternal(0.02f);
    Touch(Vector3f(1, 2.4f, 0), Vector3f(0, 0, 0));
    EXPECT_EQ(Percept(), first);
}

TEST_F(ForceResistancePerceptorTest, RecordsKeepTheirFeedbackWhileMoreAreAdded) {
    dContact contact{};
    dJointFeedback* first = frp->AddContact(contact);
    for (int i = 0; i < 100; ++i) frp->AddContact(contact);
    // The physics step writes through the pointer handed out first.
    first->f1[2] = 5;
    Percept();
    ExpectNear(frp->GetReportedForce(), Vector3f(0, 0, 5), kTolerance);
}

TEST_F(ForceResistancePerceptorTest, WithoutABodyPartItReportsNothing) {
    ExpectErrorLine("(ForceResistancePerceptor) ERROR: no suitable parent node found!");
    auto loose = boost::make_shared<ForceResistancePerceptor>();
    mCore->GetRoot()->AddChildReference(loose);
    dContact contact{};
    loose->AddContact(contact)->f1[2] = 10;
    auto list = boost::make_shared<oxygen::PredicateList>();
    EXPECT_FALSE(loose->Percept(list));
    EXPECT_EQ(list->GetSize(), 0u);
}

}  // namespace
