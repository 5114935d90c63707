#ifndef KORVANTI_PLUGIN_CORECACHE_H
#define KORVANTI_PLUGIN_CORECACHE_H

#include "zeitgeist/core.h"

/**
 * A node (or a mark) kept for the rest of the process after its first successful lookup. It
 * belongs to one core: asked on behalf of a node of another core (a new core in the same
 * process, as tests make), it starts empty again, so a node of a finished core is never handed
 * out.
 */
template <class T>
class CoreCache {
public:
    /** The cached value for base's core, emptied first when it was kept for another core. */
    T& For(const zeitgeist::Object& base) {
        boost::shared_ptr<zeitgeist::Core> core = base.GetCore();
        if (!core || mCore.lock() != core) {
            mValue = T();
            mCore = core;
        }
        return mValue;
    }

private:
    boost::weak_ptr<zeitgeist::Core> mCore;
    T mValue = T();
};

#endif
