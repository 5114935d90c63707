/*
 * Gives the abstract monitor item's class its base, zeitgeist/Leaf, and no script functions.
 */
#include "oxygen/monitoritem.h"

namespace oxygen {

void CLASS(MonitorItem)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

}  // namespace oxygen
