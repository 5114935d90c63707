#ifndef OXYGEN_JOINTPERCEPTOR_H
#define OXYGEN_JOINTPERCEPTOR_H

#include "oxygen/jointlookup.h"
#include "oxygen/perceptor.h"

namespace oxygen {

/**
 * A perceptor of the joint of type T it sits below: the nearest ancestor that is a T, taken
 * when linked and on every cache update, dropped when unlinked. Without one it logs
 * "(<class>) ERROR: found no Joint parent".
 */
template <class T>
class JointPerceptor : public Perceptor {
public:
    void OnLink() override {
        Perceptor::OnLink();
        mJoint = FindJointParent<T>(*this);
    }
    void OnUnlink() override {
        Perceptor::OnUnlink();
        mJoint.reset();
    }
    void UpdateCached() override {
        Perceptor::UpdateCached();
        mJoint = FindJointParent<T>(*this);
    }

protected:
    // The measured joint; set on link and cache update, dropped on unlink.
    boost::shared_ptr<T> mJoint;
};

}  // namespace oxygen

#endif
