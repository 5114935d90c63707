#ifndef KORVANTI_TRAIN_OXYGENBEHAVIOR_H
#define KORVANTI_TRAIN_OXYGENBEHAVIOR_H

#include <string>

#include "oxygen/predicate.h"
#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

namespace oxygen {

class TrainControl;

/**
 * Base of the in-process behaviours: linked into the tree it registers itself as an agent of the
 * local simulation with the bridge at "/sys/server/simulation/TrainControl"; every cycle the
 * bridge lets it think on its agent's last perception and realises the command it left.
 */
class Behavior : public zeitgeist::Leaf {
public:
    static const char* const kBridgePath;

    void OnLink() override;
    void OnUnlink() override;

    /** For whoever drives the behaviour outside the bridge; the bridge never calls it. */
    virtual void Init() = 0;
    /** One think on the agent's perception (null before the first); answers via SetCommand. */
    virtual void Think(boost::shared_ptr<PredicateList> perception) = 0;

    void SetCommand(const std::string& command) { mCommand = command; }
    std::string GetCommand() const { return mCommand; }

private:
    zeitgeist::CachedPath<TrainControl> mTrainControl;
    // The command the bridge realises at the next start step; written by the subclass.
    std::string mCommand;
};

DECLARE_ABSTRACTCLASS(Behavior)

}  // namespace oxygen

#endif
