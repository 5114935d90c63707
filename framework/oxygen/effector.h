#ifndef OXYGEN_EFFECTOR_H
#define OXYGEN_EFFECTOR_H

#include <string>

#include "oxygen/actionobject.h"
#include "oxygen/basenode.h"
#include "oxygen/predicate.h"
#include "zeitgeist/class.h"

namespace oxygen {

/** Turns the predicate it takes into an action object and realises such actions on the agent. */
class Effector : public BaseNode {
public:
    /** Carries out an action made by GetActionObject; false when it could not. */
    virtual bool Realize(boost::shared_ptr<ActionObject> action) = 0;
    /** The name of the predicate this effector takes: by default its node name. */
    virtual std::string GetPredicate() { return GetName(); }
    /** The action of a predicate of that name, or null when its parameters do not fit. */
    virtual boost::shared_ptr<ActionObject> GetActionObject(const Predicate& predicate) = 0;
};

DECLARE_ABSTRACTCLASS(Effector)

}  // namespace oxygen

#endif
