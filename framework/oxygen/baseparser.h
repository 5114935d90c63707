#ifndef OXYGEN_BASEPARSER_H
#define OXYGEN_BASEPARSER_H

#include <string>

#include "oxygen/predicate.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

namespace oxygen {

/** The parser interface between protocol text and predicate lists. */
class BaseParser : public zeitgeist::Leaf {
public:
    /** Never null; empty when the text holds no predicate. */
    virtual boost::shared_ptr<PredicateList> Parse(const std::string& input) = 0;
    /** The text of the list; a null list gives the empty text. */
    virtual std::string Generate(boost::shared_ptr<PredicateList> input) = 0;
};

DECLARE_ABSTRACTCLASS(BaseParser)

}  // namespace oxygen

#endif
