/*
 * Measures the load on a body part from its contact joints. Before a step the records are cleared;
 * AddContact then hands out one feedback buffer per joint, the physics step fills them, and
 * Percept sums them up and converts the result to the part's frame. The parent transform found in
 * OnLink supplies that frame.
 */
#include "plugin/forceresistanceperceptor.h"

#include <cstring>

#include "oxygen/physics/odeobject.h"
#include "oxygen/transform.h"
#include "plugin/predicatetext.h"
#include "zeitgeist/logserver.h"

using salt::Vector3f;

dJointFeedback* ForceResistancePerceptor::AddContact(const dContact& contact) {
    mContacts.emplace_back();
    ContactRecord& record = mContacts.back();
    record.contact = contact.geom;
    // Until the physics step writes the feedback, the record counts as zero force and carries no
    // weight.
    std::memset(&record.feedback, 0, sizeof(record.feedback));
    return &record.feedback;
}

void ForceResistancePerceptor::OnLink() {
    oxygen::Perceptor::OnLink();
    mParentTransform = FindParentSupportingClass<oxygen::Transform>();
    if (!mParentTransform) {
        GetLog()->Error() << "(ForceResistancePerceptor) ERROR: no suitable parent node found!\n";
    }
}

void ForceResistancePerceptor::OnUnlink() {
    oxygen::Perceptor::OnUnlink();
    mParentTransform.reset();
}

void ForceResistancePerceptor::PrePhysicsUpdateInternal(float /*deltaTime*/) {
    mContacts.clear();
}

bool ForceResistancePerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (mContacts.empty()) {
        // The getters should not go on returning the load of an earlier contact.
        mReportedForce = Vector3f(0, 0, 0);
        mReportedCenter = Vector3f(0, 0, 0);
        return false;
    }
    // Without a body part there is no frame to report in.
    if (!mParentTransform) return false;

    Vector3f force(0, 0, 0);
    Vector3f weighted(0, 0, 0);
    float sum = 0;
    for (const ContactRecord& record : mContacts) {
        const Vector3f f = oxygen::ToVector(record.feedback.f1);
        const Vector3f p = oxygen::ToVector(record.contact.pos);
        force += f;
        const float magnitude = f.Length();
        sum += magnitude;
        // Each point is weighted by its force's magnitude: 30 N at x = 0 and 10 N at x = 0.1 give
        // 1 / 40 = 0.025.
        weighted += p * magnitude;
    }

    // With no force at all the division is skipped, and the previously reported values are sent
    // again.
    if (sum != 0) {
        // Contact points and forces are world values: the part's world pose carries them into
        // its own frame.
        const salt::Matrix& pose = mParentTransform->GetWorldTransform();
        // The centre is a point, so the part's position is subtracted before rotating; the force
        // is a direction and is only rotated.
        mReportedCenter = pose.InverseRotate(weighted / sum - pose.Pos());
        mReportedForce = pose.InverseRotate(force);
    }

    oxygen::Predicate& predicate = AddNamedPredicate(*predList, "FRP", GetName());
    AddVectorList(predicate.parameter, "c", mReportedCenter);
    AddVectorList(predicate.parameter, "f", mReportedForce);
    return true;
}

void CLASS(ForceResistancePerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}
