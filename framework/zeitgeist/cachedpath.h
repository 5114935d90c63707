#ifndef ZEITGEIST_CACHEDPATH_H
#define ZEITGEIST_CACHEDPATH_H

#include <string>

#include "zeitgeist/core.h"

namespace zeitgeist {

/**
 * A path bound to a node of class T, resolved lazily: the first use (and any use after the node
 * went away) looks the path up; a node of another class reads as null.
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
    }
    /** Forgets the binding. */
    void Clear() {
        mCore.reset();
        mPath.clear();
        mCached.reset();
    }
    const std::string& GetPath() const { return mPath; }
    bool IsBound() const { return !mPath.empty(); }

    /** The node, looked up again when the cached one has gone. */
    boost::shared_ptr<T> get() const {
        boost::shared_ptr<T> t = mCached.lock();
        if (t || mPath.empty()) return t;
        boost::shared_ptr<Core> core = mCore.lock();
        if (!core) return t;
        t = boost::dynamic_pointer_cast<T>(core->Get(mPath));
        mCached = t;
        return t;
    }
    /** Looks the path up again now. */
    void Update() {
        mCached.reset();
        get();
    }
    /** True when the path does not lead to a live node of class T. */
    bool expired() const { return !get(); }
    T* operator->() const { return get().get(); }

private:
    boost::weak_ptr<Core> mCore;
    std::string mPath;
    mutable boost::weak_ptr<T> mCached;
};

}  // namespace zeitgeist

#endif
