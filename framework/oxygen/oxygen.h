#ifndef OXYGEN_OXYGEN_H
#define OXYGEN_OXYGEN_H

#include "zeitgeist/core.h"

namespace oxygen {

/** The framework's class list: registers the class objects of the oxygen classes with a core,
    under the class directory "oxygen/". */
class Oxygen {
public:
    explicit Oxygen(const boost::shared_ptr<zeitgeist::Core>& core);
};

}  // namespace oxygen

#endif
