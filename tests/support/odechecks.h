#ifndef KORVANTI_TESTS_SUPPORT_ODECHECKS_H
#define KORVANTI_TESTS_SUPPORT_ODECHECKS_H

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cstdarg>
#include <list>

#include "oxygen/physics/body.h"
#include "zeitgeist/core.h"
#include "zeitgeist/node.h"

namespace korvanti_test {

/** Counts ODE's messages while it lives: ODE writes one where it goes on with values it could
    not use, as a solver that fails does before a body turns not finite. */
class OdeMessageCount {
public:
    OdeMessageCount() {
        sCount = 0;
        dSetMessageHandler(&Count);
    }
    ~OdeMessageCount() { dSetMessageHandler(nullptr); }
    OdeMessageCount(const OdeMessageCount&) = delete;
    OdeMessageCount& operator=(const OdeMessageCount&) = delete;

    int Messages() const { return sCount; }

private:
    static void Count(int, const char*, va_list) { ++sCount; }
    static inline int sCount = 0;
};

/** Every body of the scene is where a finite number puts it. */
inline void ExpectFiniteBodies(zeitgeist::Core& core) {
    std::list<boost::shared_ptr<oxygen::Body>> bodies;
    boost::dynamic_pointer_cast<zeitgeist::Node>(core.Get("/usr/scene"))
        ->ListChildrenSupportingClass<oxygen::Body>(bodies, true);
    for (const auto& body : bodies)
        EXPECT_TRUE(salt::IsFinite(body->GetPosition())) << body->GetFullPath();
}

}  // namespace korvanti_test

#endif
