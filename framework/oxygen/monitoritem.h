#ifndef OXYGEN_MONITORITEM_H
#define OXYGEN_MONITORITEM_H

#include "oxygen/predicate.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

namespace oxygen {

/**
 * One source of what league monitors are told: a child of the monitor server, which asks it for
 * predicates when a monitor connects and after every simulation cycle while monitors are
 * connected.
 */
class MonitorItem : public zeitgeist::Leaf {
public:
    /** Appends what a monitor that has just connected needs first. */
    virtual void GetInitialPredicates(PredicateList& predicates) = 0;
    /** Appends what changed in the cycle that has just ended. */
    virtual void GetPredicates(PredicateList& predicates) = 0;
};

DECLARE_ABSTRACTCLASS(MonitorItem)

}  // namespace oxygen

#endif
