/*
 * Registers the abstract parser between text and predicates, based on zeitgeist/Leaf.
 */
#include "oxygen/baseparser.h"

namespace oxygen {

void CLASS(BaseParser)::DefineClass() { AddBaseClass("zeitgeist/Leaf"); }

}  // namespace oxygen
