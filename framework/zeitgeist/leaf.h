#ifndef ZEITGEIST_LEAF_H
#define ZEITGEIST_LEAF_H

#include <atomic>
#include <boost/pointer_cast.hpp>
#include <cstdint>
#include <list>
#include <string>

#include "zeitgeist/object.h"

namespace zeitgeist {

class Node;
class Leaf;

typedef std::list<boost::shared_ptr<Leaf> > TLeafList;

/** A named node of the object tree without children. */
class Leaf : public Object {
    friend class Node;

public:
    explicit Leaf(const std::string& name = "<unnamed>") : mName(name) {}
    ~Leaf() override = default;

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name);

    /** A number that changes whenever any node of the process gains or loses a child or is
        renamed: what was gathered from a tree (lists of nodes, nodes found by class or by path)
        under one number still describes it under the same number. */
    static std::uint64_t GetStructureGeneration() {
        return sStructureGeneration.load(std::memory_order_relaxed);
    }

    boost::shared_ptr<Node> GetParent() const { return mParent.lock(); }

    /** The absolute path; a node's path ends with "/", the root's is "/". */
    std::string GetFullPath() const;

    /** True unless this is a Node (a node may have children). */
    bool IsLeaf() const { return !mIsNode; }

    /** The child of that name (or, recursively, the first descendant); a leaf has none. */
    virtual boost::shared_ptr<Leaf> GetChild(const std::string& name, bool recursive = false);

    /** The nearest ancestor (parent first) that is a T, or null. */
    template <class T>
    boost::shared_ptr<T> FindParentSupportingClass() const;

    /** Removes this leaf from its parent (running OnUnlink). */
    void Unlink();

    /** Runs when the leaf has been installed below a parent. Derived classes call the base first.
     */
    virtual void OnLink() {}
    /** Runs when the leaf is about to leave its parent. Derived classes call the base first. */
    virtual void OnUnlink() {}
    /** Refreshes cached references to other nodes (after the tree changed). */
    virtual void UpdateCached() {}
    /** UpdateCached of this leaf and of every descendant, depth first (a node, then each of its
        children with its own descendants); the children of a node are those it has after its own
        update. */
    void UpdateCachedRecursive();

    /** Children of this node (none for a leaf). */
    virtual void GetChildren(TLeafList& out) const { (void)out; }

protected:
    void SetParent(const boost::shared_ptr<Node>& parent);
    static void BumpStructureGeneration() {
        sStructureGeneration.fetch_add(1, std::memory_order_relaxed);
    }

private:
    // Starts above zero, so zero never matches anything gathered.
    static std::atomic<std::uint64_t> sStructureGeneration;
    std::string mName;
    boost::weak_ptr<Node> mParent;
    // The parent once more, as a plain pointer, and this leaf's place in the parent's list of
    // children: removal needs no search and a walk down the tree no stack. Both hold only while
    // the parent holds this leaf; the parent pointer is null otherwise.
    Node* mParentNode = nullptr;
    TLeafList::iterator mPosition;
    // The number of this leaf's latest placement below a node, drawn from sPlacements: siblings
    // have rising numbers in the order of their list, and a removal sees from it that the leaf's
    // own unlink step put it back in place. Written by Node::AddChildReference only.
    std::uint64_t mPlacement = 0;
    static std::atomic<std::uint64_t> sPlacements;
    // Set by Node's constructor: tells a node from a leaf without a type search.
    bool mIsNode = false;
};

}  // namespace zeitgeist

// Node completes the templates above.
#include "zeitgeist/node.h"

#endif
