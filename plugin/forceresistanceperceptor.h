#ifndef KORVANTI_PLUGIN_FORCERESISTANCEPERCEPTOR_H
#define KORVANTI_PLUGIN_FORCERESISTANCEPERCEPTOR_H

#include <ode/ode.h>

#include <list>

#include "oxygen/perceptor.h"
#include "salt/vector.h"
#include "zeitgeist/class.h"

namespace oxygen {
class Transform;
}

/**
 * Foot-pressure sensor: the force the last physics step applied to its body part through the
 * contact joints that the part's TouchPerceptorHandler made, and the force-weighted centre of
 * those contacts, both in the body part's frame, as "FRP".
 */
class ForceResistancePerceptor : public oxygen::Perceptor {
public:
    /** One contact joint of the step: where it touched, and the forces ODE wrote for it. */
    struct ContactRecord {
        /** Copy of the contact geometry; only the position (world frame, m) is read. */
        dContactGeom contact;
        /** Written by the physics step; f1 is the force on this body part (world frame, N). */
        dJointFeedback feedback;
    };

    /** Adds a record for a new contact joint; the joint's feedback goes to the returned record,
        which keeps its address until the list is emptied before the next step. */
    dJointFeedback* AddContact(const dContact& contact);

    void OnLink() override;
    void OnUnlink() override;
    void PrePhysicsUpdateInternal(float deltaTime) override;
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;

    const salt::Vector3f& GetReportedForce() const { return mReportedForce; }
    const salt::Vector3f& GetReportedCenter() const { return mReportedCenter; }

private:
    /** Contacts of the current step in the order they were added; a std::list, since ODE holds
        pointers to the feedback records. */
    std::list<ContactRecord> mContacts;
    /** The body part whose frame the values are given in; found in OnLink. */
    boost::shared_ptr<oxygen::Transform> mParentTransform;
    /** Force last reported, N, body part frame. */
    salt::Vector3f mReportedForce;
    /** Contact centre last reported, m, body part frame. */
    salt::Vector3f mReportedCenter;
};

DECLARE_CLASS(ForceResistancePerceptor)

#endif
