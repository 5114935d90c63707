#ifndef OXYGEN_ACTIONOBJECT_H
#define OXYGEN_ACTIONOBJECT_H

#include <list>
#include <string>

#include "zeitgeist/class.h"
#include "zeitgeist/object.h"

namespace oxygen {

/** One action of an agent, made by the effector that takes its predicate; derived classes carry
    the action's values. */
class ActionObject : public zeitgeist::Object {
public:
    typedef std::list<boost::shared_ptr<ActionObject> > TList;

    explicit ActionObject(const std::string& predicate) : mPredicate(predicate) {}

    /** The name of the predicate this action came from (and of the effector that realises it). */
    const std::string& GetPredicate() const { return mPredicate; }

private:
    std::string mPredicate;
};

DECLARE_ABSTRACTCLASS(ActionObject)

}  // namespace oxygen

#endif
