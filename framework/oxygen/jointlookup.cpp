/*
 * Logs a failed joint lookup outside the header's template, so code that instantiates the template
 * needs no log server header for it.
 */
#include "oxygen/jointlookup.h"

#include "zeitgeist/class.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

void LogNoJointParent(const zeitgeist::Leaf& node) {
    boost::shared_ptr<zeitgeist::Class> cls = node.GetClass();
    node.GetLog()->Error() << "(" << (cls ? cls->GetName() : std::string("<unknown>"))
                           << ") ERROR: found no Joint parent\n";
}

}  // namespace oxygen
