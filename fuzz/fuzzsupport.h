#ifndef KORVANTI_FUZZ_FUZZSUPPORT_H
#define KORVANTI_FUZZ_FUZZSUPPORT_H

// What the fuzz targets share: their set-up, made once, and the nodes they make for each input.

#include "zeitgeist/core.h"

namespace fuzz {

/** The target's set-up S, made at its first use: FUZZ_SET_UP_BEFORE_INPUTS. */
template <class S>
S& GetSetup() {
    static S setup;
    return setup;
}

/** A node of the class named, as a T, named name; traps when the class makes none. */
template <class T>
boost::shared_ptr<T> NewNode(zeitgeist::Core& core, const char* className, const char* name) {
    boost::shared_ptr<T> node = boost::dynamic_pointer_cast<T>(core.New(className));
    if (!node) __builtin_trap();
    node->SetName(name);
    return node;
}

}  // namespace fuzz

// The target's LLVMFuzzerInitialize: its set-up S (Ruby's start among it) is made before the
// inputs run, outside their leak checks.
#define FUZZ_SET_UP_BEFORE_INPUTS(S)                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***) { \
        fuzz::GetSetup<S>();                             \
        return 0;                                        \
    }

#endif
