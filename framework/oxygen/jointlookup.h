#ifndef OXYGEN_JOINTLOOKUP_H
#define OXYGEN_JOINTLOOKUP_H

#include <string>

#include "zeitgeist/leaf.h"

namespace oxygen {

/** Logs that node found no joint of its type above it (shared by the joint templates). */
void LogNoJointParent(const zeitgeist::Leaf& node);

/** The nearest ancestor of node that is a T; logs the missing joint when there is none. */
template <class T>
boost::shared_ptr<T> FindJointParent(const zeitgeist::Leaf& node) {
    boost::shared_ptr<T> joint = node.FindParentSupportingClass<T>();
    if (!joint) LogNoJointParent(node);
    return joint;
}

}  // namespace oxygen

#endif
