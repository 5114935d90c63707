/*
 * Keeps a node's pointer to its nearest transform ancestor current from link to unlink.
 */
#include "plugin/soccernode.h"

#include "zeitgeist/logserver.h"

void SoccerNode::OnLink() {
    oxygen::BaseNode::OnLink();
    UpdateCachedRecursive();
}

void SoccerNode::UpdateCached() {
    oxygen::BaseNode::UpdateCached();
    mParentTransform = FindParentSupportingClass<oxygen::Transform>();
    if (!mParentTransform) {
        GetLog()->Error() << "Error: (SoccerNode: " << GetName()
                          << ") parent node is not derived from TransformNode\n";
    }
}

void SoccerNode::OnUnlink() {
    oxygen::BaseNode::OnUnlink();
    // The pointer shares ownership, so keeping it past unlink would hold the former ancestor
    // alive.
    mParentTransform.reset();
}

void CLASS(SoccerNode)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
}
