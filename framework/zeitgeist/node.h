#ifndef ZEITGEIST_NODE_H
#define ZEITGEIST_NODE_H

#include <iterator>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "zeitgeist/leaf.h"

namespace zeitgeist {

/** A leaf with an ordered list of children; the tree owns its nodes through shared pointers. */
class Node : public Leaf {
public:
    /** A node with fewer children finds a child by name by walking them; one with more keeps
        an index of its children's names from its first such lookup on. */
    static constexpr std::size_t kIndexedChildren = 16;

    /**
     * A walk over a node's children by count: the n-th Take gives the n-th child of the list as
     * it stands at that moment, however the list changed since the walk began. The node moves
     * the cursor along as its list changes, at no more cost than the change itself; the cursor
     * holds the node.
     */
    class ChildCursor {
    public:
        explicit ChildCursor(const boost::shared_ptr<Node>& node);
        ~ChildCursor();
        ChildCursor(const ChildCursor&) = delete;
        ChildCursor& operator=(const ChildCursor&) = delete;

        /** The child at the place of the count of children taken so far, or null when the list
            is shorter; counts it either way. */
        boost::shared_ptr<Leaf> Take();

    private:
        friend class Node;
        const boost::shared_ptr<Node> mNode;
        /** children taken so far, the place of the next one; written by Take */
        std::size_t mTaken = 0;
        /** the child at place mTaken, or the list's end when there is none; written by Take and
            by mNode as its list changes */
        TLeafList::const_iterator mAt;
        /** mNode's next cursor; written by mNode's cursor list */
        ChildCursor* mNextCursor = nullptr;
    };

    explicit Node(const std::string& name = "<unnamed>") : Leaf(name) { mIsNode = true; }
    ~Node() override;

    /** leaf as a Node, or null when it is none. */
    static const Node* AsNode(const Leaf& leaf) {
        return leaf.IsLeaf() ? nullptr : static_cast<const Node*>(&leaf);
    }

    /** Adds a child (taking it from its old parent first) and runs its OnLink. The core of this
        node is handed down to the child when the child has none. */
    bool AddChildReference(const boost::shared_ptr<Leaf>& child);
    /** Runs the child's OnUnlink and removes it; false when it is not a child of this node. */
    bool RemoveChildReference(const boost::shared_ptr<Leaf>& child);
    /** Unlinks every descendant, deepest first. */
    void UnlinkChildren();

    boost::shared_ptr<Leaf> GetChild(const std::string& name, bool recursive = false) override;
    void GetChildren(TLeafList& out) const override {
        out.insert(out.end(), mChildren.begin(), mChildren.end());
    }
    const TLeafList& Children() const { return mChildren; }
    TLeafList::const_iterator begin() const { return mChildren.begin(); }
    TLeafList::const_iterator end() const { return mChildren.end(); }
    size_t GetNumberOfChildren() const { return mChildren.size(); }

    /** The first direct child that is a T (or derives from it); the same as
        GetChildSupportingClass, under the name the scene classes use. */
    template <class T>
    boost::shared_ptr<T> GetChildOfClass() const {
        return GetChildSupportingClass<T>();
    }

    /** The first direct child that is a T (or derives from it). */
    template <class T>
    boost::shared_ptr<T> GetChildSupportingClass() const {
        for (const auto& c : mChildren) {
            boost::shared_ptr<T> t = boost::dynamic_pointer_cast<T>(c);
            if (t) return t;
        }
        return boost::shared_ptr<T>();
    }

    /** The first descendant that is a T, depth first: a child, then its own descendants. */
    template <class T>
    boost::shared_ptr<T> FindChildSupportingClass(bool recursive = true) const {
        boost::shared_ptr<T> found;
        VisitDescendants(
            [&found](const boost::shared_ptr<Leaf>& leaf) {
                found = boost::dynamic_pointer_cast<T>(leaf);
                return static_cast<bool>(found);
            },
            recursive);
        return found;
    }

    /** Every descendant that is a T, depth first (a child, then its own descendants). */
    template <class T>
    void ListChildrenSupportingClass(std::list<boost::shared_ptr<T> >& out,
                                     bool recursive = true) const {
        VisitDescendants(
            [&out](const boost::shared_ptr<Leaf>& leaf) {
                boost::shared_ptr<T> t = boost::dynamic_pointer_cast<T>(leaf);
                if (t) out.push_back(std::move(t));
                return false;
            },
            recursive);
    }

private:
    friend class Leaf;

    /** Orders children by name, those of one name by their place in the list; a name alone
        stands before the first child of that name. */
    struct ByNameThenPlace {
        using is_transparent = void;
        bool operator()(const Leaf* a, const Leaf* b) const {
            const int order = a->mName.compare(b->mName);
            return order < 0 || (order == 0 && a->mPlacement < b->mPlacement);
        }
        bool operator()(const Leaf* a, std::string_view name) const { return a->mName < name; }
        bool operator()(std::string_view name, const Leaf* b) const { return name < b->mName; }
    };
    typedef std::set<Leaf*, ByNameThenPlace> TNameIndex;

    /** The first child of that name, or null. */
    boost::shared_ptr<Leaf> FindChild(const std::string& name) const {
        if (mNameIndex || mChildren.size() >= kIndexedChildren) return FindIndexedChild(name);
        for (const auto& c : mChildren)
            if (c->mName == name) return c;
        return boost::shared_ptr<Leaf>();
    }
    /** FindChild through the name index, built first when there is none. */
    boost::shared_ptr<Leaf> FindIndexedChild(const std::string& name) const;
    /** Enter a child of this node in the name index, or take it out, where there is one. */
    void IndexChild(Leaf& child) const;
    void UnindexChild(const Leaf& child) const;

    /** Offers each descendant (only the children unless recursive) to visit, depth first: a
        child, then its own descendants, until visit accepts one (returns true). The way back up
        follows the parents, so a tree of any depth is walked without recursion and without
        memory; visit must not change the tree. */
    template <class Visit>
    void VisitDescendants(Visit visit, bool recursive) const {
        const Node* node = this;
        TLeafList::const_iterator next = mChildren.begin();
        for (;;) {
            if (next == node->mChildren.end()) {
                if (node == this) return;
                next = std::next(TLeafList::const_iterator(node->mPosition));
                node = node->mParentNode;
                continue;
            }
            if (visit(*next)) return;
            const Node* inner = recursive ? AsNode(**next) : nullptr;
            if (inner != nullptr && !inner->mChildren.empty()) {
                node = inner;
                next = inner->mChildren.begin();
            } else {
                ++next;
            }
        }
    }

    TLeafList mChildren;
    /** every child, found by name; built by the first lookup among kIndexedChildren or more
        children, then kept by every change of the list and of a child's name, and dropped when
        the list is empty */
    mutable std::unique_ptr<TNameIndex> mNameIndex;
    /** the cursors walking this node's children; written by ChildCursor */
    ChildCursor* mCursors = nullptr;
};

template <class T>
boost::shared_ptr<T> Leaf::FindParentSupportingClass() const {
    for (boost::shared_ptr<Node> p = GetParent(); p; p = p->GetParent()) {
        boost::shared_ptr<T> t = boost::dynamic_pointer_cast<T>(p);
        if (t) return t;
    }
    return boost::shared_ptr<T>();
}

}  // namespace zeitgeist

#endif
