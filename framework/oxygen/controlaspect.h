#ifndef OXYGEN_CONTROLASPECT_H
#define OXYGEN_CONTROLASPECT_H

#include "oxygen/basenode.h"
#include "zeitgeist/class.h"

namespace oxygen {

/** A rule of the simulated game: a child of the game control server, updated once per
    simulation step. */
class ControlAspect : public BaseNode {
public:
    /** One simulation step of deltaTime seconds has passed. */
    virtual void Update(float deltaTime) = 0;
};

DECLARE_ABSTRACTCLASS(ControlAspect)

}  // namespace oxygen

#endif
