#ifndef KORVANTI_TRAIN_TRAINSYSTEM_H
#define KORVANTI_TRAIN_TRAINSYSTEM_H

#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

class TrainServer;

/**
 * Base of the training systems that the training server creates by class name and steps once
 * per cycle in debug mode; reset when an episode ends.
 */
class TrainSystem : public zeitgeist::Node {
public:
    /** Binds the training server, for the subclass's use. */
    void OnLink() override;
    void OnUnlink() override;

    /** Sets the training system up; false when that failed. */
    virtual bool Init() = 0;
    /** One training step. */
    virtual void Update() = 0;
    /** Starts a new episode. */
    virtual void Reset() = 0;

protected:
    zeitgeist::CachedPath<TrainServer> mTrainServer;
};

DECLARE_ABSTRACTCLASS(TrainSystem);

#endif
