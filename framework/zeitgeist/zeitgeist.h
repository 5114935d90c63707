#ifndef ZEITGEIST_ZEITGEIST_H
#define ZEITGEIST_ZEITGEIST_H

#include <string>

#include "zeitgeist/core.h"

namespace zeitgeist {

/**
 * The framework's core object: makes the core (object tree, class registry, log, script and
 * file servers at /sys/server/log, /sys/server/script and /sys/server/file, the zeitgeist
 * classes), points the file server at the resource prefix and runs the bootstrap script
 * "zeitgeist.rb".
 */
class Zeitgeist {
public:
    /** relPathPrefix: the resource prefix, relative to the executable's directory ("../../"). */
    explicit Zeitgeist(const std::string& relPathPrefix);
    ~Zeitgeist();
    Zeitgeist(const Zeitgeist&) = delete;
    Zeitgeist& operator=(const Zeitgeist&) = delete;

    boost::shared_ptr<Core> GetCore() const { return mCore; }

private:
    boost::shared_ptr<Core> mCore;
};

}  // namespace zeitgeist

#endif
