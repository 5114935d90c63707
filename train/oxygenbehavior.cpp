/*
 * Ties a behaviour to the TrainControl node: it adds itself when linked into the tree, removes
 * itself when unlinked, and only logs an error if that node cannot be found.
 */
#include "train/oxygenbehavior.h"

#include "train/oxygentraincontrol.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

const char* const Behavior::kBridgePath = "/sys/server/simulation/TrainControl";

void Behavior::OnLink() {
    zeitgeist::Leaf::OnLink();
    // The key must be set before get, which resolves the path to the node.
    mTrainControl.SetKey(GetCore(), kBridgePath);
    boost::shared_ptr<TrainControl> bridge = mTrainControl.get();
    if (!bridge) {
        GetLog()->Error() << "(Behavior) ERROR: (OnLink) TrainControl not found" << std::endl;
        return;
    }
    bridge->AddBehavior(boost::static_pointer_cast<Behavior>(GetSelf()));
}

void Behavior::OnUnlink() {
    zeitgeist::Leaf::OnUnlink();
    boost::shared_ptr<TrainControl> bridge = mTrainControl.get();
    if (!bridge) {
        GetLog()->Error() << "(Behavior) ERROR: (OnUnlink) TrainControl not found" << std::endl;
        return;
    }
    bridge->RemoveBehavior(boost::static_pointer_cast<Behavior>(GetSelf()));
    // Dropped last, because the bridge found through it was needed for the removal.
    mTrainControl.Clear();
}

FUNCTION(Behavior, setCommand) {
    std::string command;
    // Needs exactly one parameter that can be read as a string; otherwise SetCommand is not
    // called.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), command)) {
        return false;
    }
    obj->SetCommand(command);
    return true;
}

void CLASS(Behavior)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(Behavior, setCommand);
}

}  // namespace oxygen
