/*
 * Holds the shared engine, created default-seeded on the first instance() call.
 */
#include "salt/random.h"

namespace salt {

RandomEngine& RandomEngine::instance() {
    static RandomEngine engine;
    return engine;
}

}  // namespace salt
