#ifndef KORVANTI_TRAIN_TRAINSYSTEM_H
#define KORVANTI_TRAIN_TRAINSYSTEM_H

#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

/**
 * Base of the training systems that the training server creates by class name and steps once
 * per cycle in debug mode; reset when an episode ends.
 */
class TrainSystem : public zeitgeist::Node {
public:
    /** Sets the training system up; false when that failed. */
    virtual bool Init() = 0;
    /** One training step. */
    virtual void Update() = 0;
    /** Starts a new episode. */
    virtual void Reset() = 0;
};

DECLARE_ABSTRACTCLASS(TrainSystem);

#endif
