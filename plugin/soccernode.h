#ifndef KORVANTI_PLUGIN_SOCCERNODE_H
#define KORVANTI_PLUGIN_SOCCERNODE_H

#include "oxygen/basenode.h"
#include "oxygen/transform.h"
#include "zeitgeist/class.h"

/**
 * Base of the soccer nodes of the local simulation: knows the nearest transform above it, so
 * that other code can ask where the object is.
 */
class SoccerNode : public oxygen::BaseNode {
public:
    SoccerNode() = default;

    /** Refreshes the framework's cached data, then the transform parent; part of every refresh
        pass over the tree. */
    void UpdateCached() override;
    void OnLink() override;
    void OnUnlink() override;

    /** The nearest transform above this node; empty when there is none. */
    boost::shared_ptr<oxygen::Transform> GetTransformParent() const { return mParentTransform; }

private:
    // Nearest Transform ancestor; written on link and every cache refresh, emptied on unlink.
    boost::shared_ptr<oxygen::Transform> mParentTransform;
};

DECLARE_CLASS(SoccerNode)

#endif
