#ifndef OXYGEN_JOINTEFFECTOR_H
#define OXYGEN_JOINTEFFECTOR_H

#include "oxygen/effector.h"
#include "oxygen/jointlookup.h"

namespace oxygen {

/**
 * An effector of the joint of type T it sits below: the nearest ancestor that is a T, taken
 * when linked and on every cache update, dropped when unlinked. Without one it logs
 * "(<class>) ERROR: found no Joint parent".
 */
template <class T>
class JointEffector : public Effector {
public:
    void OnLink() override {
        Effector::OnLink();
        mJoint = FindJointParent<T>(*this);
    }
    void OnUnlink() override {
        Effector::OnUnlink();
        mJoint.reset();
    }
    void UpdateCached() override {
        Effector::UpdateCached();
        mJoint = FindJointParent<T>(*this);
    }

protected:
    // The driven joint; set on link and cache update, dropped on unlink.
    boost::shared_ptr<T> mJoint;
};

}  // namespace oxygen

#endif
