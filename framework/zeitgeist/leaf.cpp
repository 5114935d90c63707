#include "zeitgeist/leaf.h"

#include <vector>

#include "zeitgeist/node.h"

namespace zeitgeist {

std::string Leaf::GetFullPath() const {
    boost::shared_ptr<Node> parent = GetParent();
    std::string path = parent ? parent->GetFullPath() + mName : std::string("/");
    if (parent && !IsLeaf()) path += "/";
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

std::atomic<std::uint64_t> Leaf::sStructureGeneration{1};

bool Node::AddChildReference(const boost::shared_ptr<Leaf>& child) {
    if (!child || child.get() == this) return false;
    boost::shared_ptr<Node> old = child->GetParent();
    if (old) old->RemoveChildReference(child);
    if (!child->GetCore()) child->SetCore(GetCore());
    mChildren.push_back(child);
    child->mPosition = std::prev(mChildren.end());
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
    keep->OnUnlink();
    // The unlink step may have taken the child away itself.
    if (keep->mParentNode != this) return true;
    mChildren.erase(keep->mPosition);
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
    for (const auto& c : mChildren)
        if (c->GetName() == name) return c;
    if (recursive) {
        for (const auto& c : mChildren) {
            boost::shared_ptr<Leaf> found = c->GetChild(name, true);
            if (found) return found;
        }
    }
    return boost::shared_ptr<Leaf>();
}

void Node::UpdateCachedRecursive() {
    UpdateCached();
    // A child's update may change the tree: walk a copy.
    const TLeafList children = mChildren;
    for (const auto& c : children) c->UpdateCachedRecursive();
}

}  // namespace zeitgeist
