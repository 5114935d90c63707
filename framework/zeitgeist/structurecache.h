#ifndef ZEITGEIST_STRUCTURECACHE_H
#define ZEITGEIST_STRUCTURECACHE_H

#include <cstdint>
#include <vector>

#include "zeitgeist/node.h"

namespace zeitgeist {

/**
 * The T's below one node, in the order of Node::ListChildrenSupportingClass, kept from call to
 * call and listed again only once a tree of the process has changed shape (the structure
 * generation moved): a walk repeated every cycle then costs no type search and no allocation.
 * The list holds its nodes: those taken from below its owner are released at the next Get, and
 * the owner clears it when it leaves the tree itself.
 */
template <class T>
class ChildListCache {
public:
    typedef std::vector<boost::shared_ptr<T> > TList;

    /** The T's below node (at any depth, or only its children). A list handed out before stays
        as it was, so a caller may walk it while the tree changes under it. */
    boost::shared_ptr<const TList> Get(const Node& node, bool recursive = true) {
        const std::uint64_t generation = Leaf::GetStructureGeneration();
        if (mList && mNode == &node && mRecursive == recursive && mGeneration == generation)
            return mList;
        std::list<boost::shared_ptr<T> > found;
        node.ListChildrenSupportingClass<T>(found, recursive);
        mList = boost::shared_ptr<const TList>(new TList(found.begin(), found.end()));
        mNode = &node;
        mRecursive = recursive;
        mGeneration = generation;
        return mList;
    }

    /** Drops the list and the nodes it holds. */
    void Clear() {
        mList.reset();
        mNode = nullptr;
    }

private:
    boost::shared_ptr<const TList> mList;
    // The node and the walk the list was gathered for, and the structure generation then.
    const Node* mNode = nullptr;
    bool mRecursive = true;
    std::uint64_t mGeneration = 0;
};

/**
 * One node found by a lookup that depends on nothing but the shape of the tree (a child or an
 * ancestor of some class), kept from call to call and looked up again once a tree of the process
 * has changed shape. It does not keep the node alive; should the node be gone without an unlink
 * (its whole tree freed), it is looked up again as well.
 */
template <class T>
class LookupCache {
public:
    /** The node find() gives for the tree as it is now. */
    template <class Find>
    boost::shared_ptr<T> Get(Find find) const {
        const std::uint64_t generation = Leaf::GetStructureGeneration();
        if (mGeneration == generation) {
            boost::shared_ptr<T> node = mNode.lock();
            if (node || !mFound) return node;
        }
        boost::shared_ptr<T> node = find();
        mNode = node;
        mFound = static_cast<bool>(node);
        mGeneration = generation;
        return node;
    }

private:
    mutable boost::weak_ptr<T> mNode;
    // Whether the last lookup found a node, and the structure generation then.
    mutable bool mFound = false;
    mutable std::uint64_t mGeneration = 0;
};

}  // namespace zeitgeist

#endif
