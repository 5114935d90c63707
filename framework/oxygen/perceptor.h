#ifndef OXYGEN_PERCEPTOR_H
#define OXYGEN_PERCEPTOR_H

#include <string>

#include "oxygen/basenode.h"
#include "oxygen/predicate.h"
#include "zeitgeist/class.h"

namespace oxygen {

/** A sense of an agent, a node of its scene: adds what it perceives to the agent's predicate
    list. */
class Perceptor : public BaseNode {
public:
    /** Adds this perceptor's predicate(s) to predList; false when it perceived nothing. */
    virtual bool Percept(boost::shared_ptr<PredicateList> predList) = 0;

    /** The name of the predicates this perceptor adds. */
    const std::string& GetPredicateName() const { return mPredicateName; }
    void SetPredicateName(const std::string& name) { mPredicateName = name; }

private:
    std::string mPredicateName;
};

DECLARE_ABSTRACTCLASS(Perceptor)

}  // namespace oxygen

#endif
