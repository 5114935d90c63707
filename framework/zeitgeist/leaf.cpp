#include "zeitgeist/leaf.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "zeitgeist/node.h"

namespace zeitgeist {

namespace {

/** Calls f on leaf and on each of its ancestors that has a parent, upwards, without recursion. */
template <class F>
void ForEachPathElement(const Leaf& leaf, F f) {
    const Leaf* current = &leaf;
    for (boost::shared_ptr<Node> parent = leaf.GetParent(); parent; parent = parent->GetParent()) {
        f(*current);
        // The parent stays alive once released here: its own parent holds it.
        current = parent.get();
    }
}

}  // namespace

void Leaf::SetName(const std::string& name) {
    std::string renamed = name;
    // The parent's index orders its children by name: this leaf leaves it under the old one.
    Node* const parent = mParentNode;
    if (parent != nullptr) parent->UnindexChild(*this);
    mName.swap(renamed);
    if (parent != nullptr) parent->IndexChild(*this);
    BumpStructureGeneration();
}

std::string Leaf::GetFullPath() const {
    // Sized in one walk up and written from its end in a second: a path of any depth.
    size_t size = 1;
    ForEachPathElement(*this, [&size](const Leaf& leaf) {
        size += leaf.GetName().size() + (leaf.IsLeaf() ? 0 : 1);
    });
    std::string path(size, '/');
    size_t end = size;
    ForEachPathElement(*this, [&path, &end](const Leaf& leaf) {
        if (!leaf.IsLeaf()) --end;
        end -= leaf.GetName().size();
        path.replace(end, leaf.GetName().size(), leaf.GetName());
    });
    return path;
}

boost::shared_ptr<Leaf> Leaf::GetChild(const std::string& name, bool recursive) {
    (void)recursive;
    if (name == ".") return boost::static_pointer_cast<Leaf>(shared_from_this());
    if (name == "..") return GetParent();
    return boost::shared_ptr<Leaf>();
}

void Leaf::Unlink() {
    boost::shared_ptr<Node> parent = GetParent();
    if (parent) parent->RemoveChildReference(boost::static_pointer_cast<Leaf>(shared_from_this()));
}

void Leaf::SetParent(const boost::shared_ptr<Node>& parent) {
    mParent = parent;
    mParentNode = parent.get();
}

void Leaf::UpdateCachedRecursive() {
    UpdateCached();
    // Depth first without recursion (a tree may be deep). An update may change the tree: each
    // node's children are taken right after its own update, and a node stays in pending, marked
    // done, until its subtree is updated, so that nothing is freed under an update.
    std::vector<std::pair<boost::shared_ptr<Leaf>, bool>> pending;
    auto take_children = [&pending](const Leaf& leaf) {
        const Node* node = Node::AsNode(leaf);
        if (node == nullptr) return;
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it)
            pending.emplace_back(*it, false);
    };
    take_children(*this);
    while (!pending.empty()) {
        if (pending.back().second) {
            pending.pop_back();
            continue;
        }
        pending.back().second = true;
        const boost::shared_ptr<Leaf> leaf = pending.back().first;
        leaf->UpdateCached();
        take_children(*leaf);
    }
}

std::atomic<std::uint64_t> Leaf::sStructureGeneration{1};
std::atomic<std::uint64_t> Leaf::sPlacements{0};

Node::ChildCursor::ChildCursor(const boost::shared_ptr<Node>& node)
    : mNode(node), mAt(node->mChildren.begin()), mNextCursor(node->mCursors) {
    node->mCursors = this;
}

Node::ChildCursor::~ChildCursor() {
    ChildCursor** link = &mNode->mCursors;
    while (*link != this) link = &(*link)->mNextCursor;
    *link = mNextCursor;
}

boost::shared_ptr<Leaf> Node::ChildCursor::Take() {
    ++mTaken;
    if (mAt == mNode->mChildren.end()) return boost::shared_ptr<Leaf>();
    return *mAt++;
}

void Node::IndexChild(Leaf& child) const {
    if (!mNameIndex) return;
    try {
        mNameIndex->insert(&child);
    } catch (const std::bad_alloc&) {
        // An index without the child would miss it: dropped, it is built anew when next needed.
        mNameIndex.reset();
    }
}

void Node::UnindexChild(const Leaf& child) const {
    if (mNameIndex) mNameIndex->erase(const_cast<Leaf*>(&child));
}

boost::shared_ptr<Leaf> Node::FindIndexedChild(const std::string& name) const {
    if (!mNameIndex) {
        // Built aside: should it fail, the node is left without one.
        auto index = std::make_unique<TNameIndex>();
        for (const auto& c : mChildren) index->insert(c.get());
        mNameIndex = std::move(index);
    }
    const auto found = mNameIndex->lower_bound(std::string_view(name));
    if (found == mNameIndex->end() || (*found)->mName != name) return boost::shared_ptr<Leaf>();
    return *(*found)->mPosition;
}

bool Node::AddChildReference(const boost::shared_ptr<Leaf>& child) {
    if (!child || child.get() == this) return false;
    boost::shared_ptr<Node> old = child->GetParent();
    if (old) {
        old->RemoveChildReference(child);
        // Its unlink step placed it itself: it stays there.
        if (child->mParentNode != nullptr) return child->mParentNode == this;
    }
    if (!child->GetCore()) child->SetCore(GetCore());
    mChildren.push_back(child);
    child->mPosition = std::prev(mChildren.end());
    child->mPlacement = sPlacements.fetch_add(1, std::memory_order_relaxed) + 1;
    IndexChild(*child);
    // A cursor past the end of the list stands at the new child's place or beyond it.
    for (ChildCursor* c = mCursors; c != nullptr; c = c->mNextCursor)
        if (c->mAt == mChildren.end() && c->mTaken == mChildren.size() - 1)
            c->mAt = child->mPosition;
    // Before OnLink: what the child's link step gathers already sees it in place.
    BumpStructureGeneration();
    child->SetParent(boost::static_pointer_cast<Node>(shared_from_this()));
    child->OnLink();
    return true;
}

bool Node::RemoveChildReference(const boost::shared_ptr<Leaf>& child) {
    if (!child || child->mParentNode != this) return false;
    // Keep the child alive through its own unlink step.
    boost::shared_ptr<Leaf> keep = child;
    const std::uint64_t placement = keep->mPlacement;
    keep->OnUnlink();
    // The unlink step may have placed the child elsewhere, or here anew, itself.
    if (keep->mParentNode != this || keep->mPlacement != placement) return true;
    // A cursor at this child or at a later one: its place now holds the child after that one.
    for (ChildCursor* c = mCursors; c != nullptr; c = c->mNextCursor)
        if (c->mAt != mChildren.end() && (*c->mAt)->mPlacement >= placement) ++c->mAt;
    UnindexChild(*keep);
    mChildren.erase(keep->mPosition);
    if (mChildren.empty()) mNameIndex.reset();
    // After the erase: what an unlink step gathered still held the child.
    BumpStructureGeneration();
    keep->SetParent(boost::shared_ptr<Node>());
    return true;
}

Node::~Node() {
    // A deep subtree must not be freed by one destructor call per level: the children of every
    // node that dies here are taken over first, so each one dies without children. Whatever
    // outlives its parent this way is left without one.
    TLeafList pending;
    auto take_over = [&pending](TLeafList& children) {
        for (const auto& c : children) c->mParentNode = nullptr;
        pending.splice(pending.end(), children);
    };
    take_over(mChildren);
    while (!pending.empty()) {
        boost::shared_ptr<Leaf> leaf = std::move(pending.back());
        pending.pop_back();
        Node* node = leaf.use_count() == 1 ? dynamic_cast<Node*>(leaf.get()) : nullptr;
        if (node != nullptr) take_over(node->mChildren);
    }
}

void Node::UnlinkChildren() {
    // Deepest first, without recursion, so that a path of any depth unlinks: open holds the
    // nodes below this one whose children are being unlinked, outermost first.
    std::vector<boost::shared_ptr<Node>> open;
    Node* current = this;
    for (;;) {
        if (current->mChildren.empty()) {
            if (open.empty()) return;
            const boost::shared_ptr<Node> done = open.back();
            open.pop_back();
            current = open.empty() ? this : open.back().get();
            current->RemoveChildReference(done);
            continue;
        }
        const boost::shared_ptr<Leaf> child = current->mChildren.back();
        boost::shared_ptr<Node> node = boost::dynamic_pointer_cast<Node>(child);
        if (node && !node->mChildren.empty()) {
            open.push_back(node);
            current = node.get();
        } else {
            current->RemoveChildReference(child);
        }
    }
}

boost::shared_ptr<Leaf> Node::GetChild(const std::string& name, bool recursive) {
    if (name == "." || name == "..") return Leaf::GetChild(name, recursive);
    boost::shared_ptr<Leaf> found = FindChild(name);
    if (found || !recursive) return found;
    // Then each node below, depth first, searched the same way: its children first.
    VisitDescendants(
        [&name, &found](const boost::shared_ptr<Leaf>& leaf) {
            const Node* node = AsNode(*leaf);
            if (node != nullptr) found = node->FindChild(name);
            return static_cast<bool>(found);
        },
        true);
    return found;
}

}  // namespace zeitgeist
