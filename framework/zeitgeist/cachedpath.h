#ifndef ZEITGEIST_CACHEDPATH_H
#define ZEITGEIST_CACHEDPATH_H

#include <cstdint>
#include <string>
#include <vector>

#include "zeitgeist/core.h"

namespace zeitgeist {

/**
 * A path bound to a node of class T, resolved lazily: it answers only the live node that a
 * lookup of the path finds now. The first use, any use after the cached node went away or left
 * the path (unlinked, moved, or another node installed there) looks the path up again; a node of
 * another class reads as null. While no tree changes shape (the structure generation stays), the
 * node found last is still the answer without a walk along the path.
 */
template <class T>
class CachedPath {
public:
    CachedPath() = default;
    CachedPath(const boost::shared_ptr<Core>& core, const std::string& path) { SetKey(core, path); }

    /** Binds the path; nothing is looked up yet. */
    void SetKey(const boost::weak_ptr<Core>& core, const std::string& path) {
        mCore = core;
        mPath = path;
        mCached.reset();
        mCheckedGeneration = 0;
        mElements.clear();
        Core::SplitPath(path, mElements);
        // Only a plain absolute path can be checked element by element; others are looked up.
        mCheckable = !path.empty() && path[0] == '/';
        for (const std::string& e : mElements) mCheckable = mCheckable && e != "." && e != "..";
    }
    /** Forgets the binding. */
    void Clear() {
        mCore.reset();
        mPath.clear();
        mCached.reset();
        mCheckedGeneration = 0;
        mElements.clear();
        mCheckable = false;
    }
    const std::string& GetPath() const { return mPath; }
    bool IsBound() const { return !mPath.empty(); }

    /** The node at the path now, or null. */
    boost::shared_ptr<T> get() const {
        boost::shared_ptr<Core> core = mCore.lock();
        boost::shared_ptr<T> t = mCached.lock();
        const std::uint64_t generation = Leaf::GetStructureGeneration();
        if (t && core && mCheckable &&
            (generation == mCheckedGeneration || IsStillAtPath(*t, *core))) {
            mCheckedGeneration = generation;
            return t;
        }
        if (mPath.empty() || !core) return boost::shared_ptr<T>();
        t = boost::dynamic_pointer_cast<T>(core->Get(mPath));
        mCached = t;
        mCheckedGeneration = t ? generation : 0;
        return t;
    }
    /** Looks the path up again now. */
    void Update() {
        mCached.reset();
        mCheckedGeneration = 0;
        get();
    }
    /** True when the path does not lead to a live node of class T. */
    bool expired() const { return !get(); }
    T* operator->() const { return get().get(); }

private:
    /** Whether a lookup of the path finds node: walked upwards, each element names the first
        child of that name of its parent, up to the root of core. */
    bool IsStillAtPath(const Leaf& node, const Core& core) const {
        if (!mCheckable) return false;
        const Leaf* current = &node;
        boost::shared_ptr<Node> parent;
        for (size_t i = mElements.size(); i-- > 0;) {
            parent = current->GetParent();
            if (!parent || current->GetName() != mElements[i] ||
                parent->GetChild(mElements[i]).get() != current)
                return false;
            current = parent.get();
        }
        return current == core.GetRoot().get();
    }

    boost::weak_ptr<Core> mCore;
    std::string mPath;
    /** the path's elements, for the check of the cached node */
    std::vector<std::string> mElements;
    /** the path is absolute without "." or "..": the cached node can be checked */
    bool mCheckable = false;
    mutable boost::weak_ptr<T> mCached;
    /** the structure generation at which mCached was last found at the path (0: not since) */
    mutable std::uint64_t mCheckedGeneration = 0;
};

}  // namespace zeitgeist

#endif
