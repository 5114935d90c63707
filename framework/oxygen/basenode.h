#ifndef OXYGEN_BASENODE_H
#define OXYGEN_BASENODE_H

#include <cstdint>
#include <string>
#include <vector>

#include "salt/aabb.h"
#include "salt/matrix.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"
#include "zeitgeist/parameterlist.h"
#include "zeitgeist/structurecache.h"

namespace oxygen {

class Scene;

/**
 * A node of the scene graph. The scene server runs the pre-physics hook of every scene node
 * before each physics step and, after it, the pose sync pass that updates world transforms and
 * world bounding boxes. A plain BaseNode has no transform of its own: its world transform is
 * that of the nearest BaseNode above it (the identity at the top).
 */
class BaseNode : public zeitgeist::Node {
public:
    explicit BaseNode(const std::string& name = "<unnamed>") : zeitgeist::Node(name) {}
    ~BaseNode() override = default;

    /** Runs on every scene node before each physics step, deltaTime seconds long. */
    virtual void PrePhysicsUpdateInternal(float deltaTime) { (void)deltaTime; }
    /** Runs on every scene node after each physics step, parents before children. */
    virtual void PostPhysicsUpdateInternal() {}

    /** The transform relative to the parent: the identity for a plain BaseNode. */
    virtual const salt::Matrix& GetLocalTransform() const;
    /** The transform relative to the world. */
    virtual const salt::Matrix& GetWorldTransform() const;
    /** Whether GetWorldTransform gives a placement of this node's own; a plain BaseNode passes
        on the one above it. A class that overrides GetWorldTransform overrides this too. */
    virtual bool HasOwnWorldTransform() const { return false; }
    /** Ignored by a node without a transform of its own. */
    virtual void SetLocalTransform(const salt::Matrix& transform) { (void)transform; }
    virtual void SetWorldTransform(const salt::Matrix& transform) { (void)transform; }

    /** The world box around this node's geometry and its descendants', as of the last pose sync
        (or the last move of a Transform above); empty when there is no geometry. */
    const salt::AABB3& GetWorldBoundingBox() const { return mWorldBoundingBox; }

    /** The nearest Scene at or above this node, or null. */
    boost::shared_ptr<Scene> GetScene();

    /** Imports a scene file below this node through the scene server ("/sys/server/scene");
        false (logged) when the import fails or there is no scene server. */
    bool ImportScene(const std::string& fileName,
                     boost::shared_ptr<zeitgeist::ParameterList> params);

    /** PrePhysicsUpdateInternal of this node and of every BaseNode below it, depth first.
        The passes of this node walk the scene nodes that were below it when the pass began:
        a node a hook removes is not visited after its removal, one a hook adds is visited from
        the next pass on. */
    void PrePhysicsUpdate(float deltaTime);
    /** The pose sync of this subtree after a physics step: PostPhysicsUpdateInternal of each
        node, parents first, then the world boxes, children first. */
    void PostPhysicsUpdate();
    /** Carries a moved transform down this subtree: every node recomputes its world placement
        (UpdateHierarchyInternal, parents first) and its world box. */
    void UpdateHierarchy();

    /** Takes the subtree apart, deepest nodes first, each running its own unlink step: what
        leaves the scene frees its physics and lets go of the nodes it holds (a contact handler
        holds its collider). */
    void OnUnlink() override;

protected:
    /** Grows box by this node's own geometry in world coordinates (colliders). */
    virtual void ComputeOwnBoundingBox(salt::AABB3& box) const { (void)box; }
    /** Recomputes this node's world placement after a Transform above it moved. */
    virtual void UpdateHierarchyInternal() {}
    /** The world transform of the nearest BaseNode above, or the identity. */
    const salt::Matrix& GetParentWorldTransform() const;
    /** The nearest BaseNode above, or null; found again only once the tree changed shape. */
    boost::shared_ptr<BaseNode> GetParentBase() const;

private:
    /** A BaseNode of a subtree walk and the index of the nearest BaseNode above it. */
    struct Visit {
        BaseNode* node;
        int parent;
        /** The node as its parent holds it (empty for the walk's own root): tells whether a
            node is still there once a hook changed the tree during a pass. */
        boost::weak_ptr<zeitgeist::Leaf> held;
    };
    /** A node of the walk whose children are being visited. */
    struct Frame {
        const zeitgeist::Node* node;
        zeitgeist::TLeafList::const_iterator next;
        int baseIndex;
    };

    /** Lists this node and every BaseNode below it in mVisits, parents first, unless the list
        is still that of the tree as it is now. */
    void ListSubtree();
    /** Calls visit on the nodes of mVisits in order (listed afresh when the tree changed
        shape), skipping those that a hook has taken out of this subtree meanwhile. */
    template <class F>
    void VisitSubtree(F visit);
    /** Whether the node of mVisits[index] is alive and still below this node. */
    bool IsStillListed(size_t index) const;
    /** The world boxes of the nodes of the subtree, children first. */
    void UpdateBoundingBoxes();

    // Written by the pose sync and hierarchy passes.
    salt::AABB3 mWorldBoundingBox;
    // The nearest BaseNode above, for the transforms every step reads.
    zeitgeist::LookupCache<BaseNode> mParentBase;
    // The scene nodes of this subtree for the passes started at this node, kept while the tree
    // keeps its shape (structure generation mVisitsGeneration; 0: not listed), so that a step
    // walks no tree and searches no types.
    std::vector<Visit> mVisits;
    std::uint64_t mVisitsGeneration = 0;
    // Scratch of the listing walk.
    std::vector<Frame> mFrames;
};

DECLARE_CLASS(BaseNode)

}  // namespace oxygen

#endif
