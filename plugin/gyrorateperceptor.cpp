/*
 * Reports how fast a body part turns, measured along the part's own axes. Linking looks up the
 * physics body once and keeps it, and each percept reads from that body, so the sense adds nothing
 * to the predicate list until a link has found one.
 */
#include "plugin/gyrorateperceptor.h"

#include "oxygen/physics/body.h"
#include "oxygen/transform.h"
#include "plugin/predicatetext.h"
#include "plugin/units.h"

void GyroRatePerceptor::OnLink() {
    oxygen::Perceptor::OnLink();
    // Cleared before the search, so that a new link without a Transform above leaves no earlier
    // body behind.
    mSensedBody.reset();
    boost::shared_ptr<oxygen::Transform> part = FindParentSupportingClass<oxygen::Transform>();
    if (part) mSensedBody = oxygen::Body::GetPlainChild(*part);
}

void GyroRatePerceptor::OnUnlink() {
    oxygen::Perceptor::OnUnlink();
    mSensedBody.reset();
}

bool GyroRatePerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    // Without a body there is no rate to report.
    if (!mSensedBody) return false;

    // The inverse of the body's rotation takes the vector from world axes to the part's own.
    const salt::Vector3f rate =
        mSensedBody->GetRotation().InverseRotate(mSensedBody->GetAngularVelocity());
    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "GYR", GetName());
    AddVectorList(predicate.parameter, "rt",
                  salt::Vector3f(RadToDeg(rate[0]), RadToDeg(rate[1]), RadToDeg(rate[2])));
    return true;
}

void CLASS(GyroRatePerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}
