#ifndef KORVANTI_TEST_EXPECTNEAR_H
#define KORVANTI_TEST_EXPECTNEAR_H

#include <gtest/gtest.h>

#include <string>

#include "salt/vector.h"

namespace korvanti_test {

/** Expects every component of actual within tolerance of expected's; what names the vector in a
    failure. */
inline void ExpectNear(const salt::Vector3f& actual, const salt::Vector3f& expected,
                       float tolerance, const std::string& what = "") {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
    }
}

}  // namespace korvanti_test

#endif
