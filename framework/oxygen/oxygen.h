#ifndef OXYGEN_OXYGEN_H
#define OXYGEN_OXYGEN_H

#include "zeitgeist/class.h"
#include "zeitgeist/core.h"

namespace oxygen {

/** The framework's class list: registers the class objects of the oxygen classes with a core,
    under the class directory "oxygen/". */
class Oxygen {
public:
    /** The in-process agent bridge's two classes, which live with the application and take
        their places in the list (15th and 57th); a null entry is left out. */
    struct BridgeClasses {
        boost::shared_ptr<zeitgeist::Class> mTrainControl;
        boost::shared_ptr<zeitgeist::Class> mBehavior;
    };

    explicit Oxygen(const boost::shared_ptr<zeitgeist::Core>& core,
                    const BridgeClasses& bridge = BridgeClasses());
};

}  // namespace oxygen

#endif
