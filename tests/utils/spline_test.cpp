/*
 * Tests a cubic spline through given knots against curves whose values are known in closed form,
 * and against its own continuity at the knots. A curve is built in two steps, SetData and then
 * ComputeSecondDerivatives, whose result tells whether the knots were usable. Lookups take the
 * derivative order first, from 0 for the value to 2 for the curvature. Bad orders and unusable
 * knots must still give finite answers.
 */
#include "utils/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// An end slope this large asks for a natural end, where the curvature is zero and no slope is
// imposed.
constexpr float kNatural = 1e30f;

// Both vectors must have the same length, as only the size of x is passed on. Callers hand in
// temporaries that are gone before the first lookup, so the tests rely on the spline keeping its
// own knots.
Spline MakeSpline(const std::vector<float>& x, const std::vector<float>& y, float startSlope,
                  float endSlope) {
    Spline spline;
    spline.SetData(x.data(), y.data(), static_cast<int>(x.size()), startSlope, endSlope);
    EXPECT_TRUE(spline.ComputeSecondDerivatives());
    return spline;
}

TEST(SplineTest, NaturalTwoKnotSplineIsAStraightLine) {
    const Spline line = MakeSpline({0.0f, 1.0f}, {0.0f, 1.0f}, kNatural, kNatural);
    EXPECT_FLOAT_EQ(line.GetYGivenX(0, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(line.GetYGivenX(1, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(line.GetYGivenX(2, 0.25f), 0.0f);
    // Outside the knots the last interval's cubic carries on.
    EXPECT_FLOAT_EQ(line.GetYGivenX(0, 2.0f), 2.0f);
}

TEST(SplineTest, ZeroEndSlopesGiveTheSmoothStep) {
    const Spline step = MakeSpline({0.0f, 1.0f}, {0.0f, 1.0f}, 0.0f, 0.0f);
    for (float x : {0.1f, 0.3f, 0.5f, 0.8f}) {
        // At x = 0.5 the three formulas give 0.5, 1.5 and 0. The tolerance grows tenfold with each
        // derivative.
        EXPECT_NEAR(step.GetYGivenX(0, x), 3 * x * x - 2 * x * x * x, 1e-6f) << x;
        EXPECT_NEAR(step.GetYGivenX(1, x), 6 * x - 6 * x * x, 1e-5f) << x;
        EXPECT_NEAR(step.GetYGivenX(2, x), 6 - 12 * x, 1e-4f) << x;
    }
    EXPECT_NEAR(step.GetYGivenX(1, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(step.GetYGivenX(1, 1.0f), 0.0f, 1e-6f);
}

TEST(SplineTest, PassesThroughEveryKnotAndIsC2Continuous) {
    const std::vector<float> x = {0.16f, 0.192f, 0.24f, 0.32f, 0.352f};
    const std::vector<float> y = {0.1f, 0.113f, 0.15f, 0.183f, 0.2f};
    const Spline spline = MakeSpline(x, y, 0.0f, 0.0f);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(spline.GetYGivenX(0, x[i]), y[i], 1e-6f) << "knot " << i;
    }
    EXPECT_NEAR(spline.GetYGivenX(1, x.front()), 0.0f, 1e-5f);
    EXPECT_NEAR(spline.GetYGivenX(1, x.back()), 0.0f, 1e-5f);

    // Value, slope and curvature agree on both sides of each inner knot.
    const float eps = 1e-5f;
    // Only inner knots have an interval on both sides, so the first and last are left out.
    for (size_t i = 1; i + 1 < x.size(); ++i) {
        for (int der = 0; der <= 2; ++der) {
            const float before = spline.GetYGivenX(der, x[i] - eps);
            const float after = spline.GetYGivenX(der, x[i] + eps);
            // The samples are 2e-5 apart, so even a smooth curve differs by its next derivative
            // times that distance; the limits widen with the order for this reason.
            EXPECT_NEAR(before, after, der == 0 ? 1e-4f : (der == 1 ? 1e-3f : 0.05f))
                << "knot " << i << " der " << der;
        }
    }
}

TEST(SplineTest, DerivativeOrdersOutsideTheRange) {
    const Spline step = MakeSpline({0.0f, 1.0f}, {0.0f, 1.0f}, 0.0f, 0.0f);
    testing::internal::CaptureStdout();
    // Orders above the range give zero silently, while negative ones also print a message.
    EXPECT_EQ(step.GetYGivenX(3, 0.5f), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(step.GetYGivenX(-1, 0.5f), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(Spline) GetYGivenX der error");
}

TEST(SplineTest, CoincidentKnotsFailTheConstruction) {
    Spline spline;
    const float x[] = {0.0f, 0.5f, 0.5f, 1.0f};
    const float y[] = {0.0f, 1.0f, 2.0f, 3.0f};
    spline.SetData(x, y, 4, 0.0f, 0.0f);
    // The middle interval has no width, which leaves the curvature equations without a solution.
    // The lookup at 0.25 then gives 0.5, halfway between the knot values 0 and 1.
    EXPECT_FALSE(spline.ComputeSecondDerivatives());
    // The failed curve still answers with finite values through its knots.
    EXPECT_FLOAT_EQ(spline.GetYGivenX(0, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(spline.GetYGivenX(0, 1.0f), 3.0f);
    EXPECT_TRUE(std::isfinite(spline.GetYGivenX(1, 0.75f)));
}

TEST(SplineTest, LookupBetweenCoincidentKnotsStaysFinite) {
    Spline spline;
    const float x[] = {1.0f, 1.0f};
    const float y[] = {2.0f, 3.0f};
    // ComputeSecondDerivatives is left out on purpose, so the lookup itself has to notice the
    // empty interval.
    spline.SetData(x, y, 2, kNatural, kNatural);
    for (int der = 0; der <= 2; ++der) {
        testing::internal::CaptureStdout();
        const float value = spline.GetYGivenX(der, 1.0f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad x input to routine splint");
        EXPECT_TRUE(std::isfinite(value)) << der;
    }
    // Between equal knots the value of the left one is returned.
    EXPECT_EQ(spline.GetYGivenX(0, 1.0f), 2.0f);
}

TEST(SplineTest, NewDataReplacesTheOldKnots) {
    Spline spline = MakeSpline({0.0f, 1.0f, 2.0f}, {5.0f, 6.0f, 5.0f}, 0.0f, 0.0f);
    const float x[] = {0.0f, 1.0f};
    const float y[] = {0.0f, 2.0f};
    spline.SetData(x, y, 2, kNatural, kNatural);
    ASSERT_TRUE(spline.ComputeSecondDerivatives());
    // The new line has slope 2 and reaches 4 at x = 2; a leftover third knot would pull the result
    // to 5.
    EXPECT_FLOAT_EQ(spline.GetYGivenX(0, 2.0f), 4.0f);
}

TEST(SplineTest, TooFewKnotsAreRefused) {
    Spline empty;
    EXPECT_FALSE(empty.ComputeSecondDerivatives());
    EXPECT_EQ(empty.GetYGivenX(0, 1.0f), 0.0f);

    Spline single;
    const float x[] = {1.0f};
    // One array serves as both x and y, since there is a single knot.
    single.SetData(x, x, 1, 0.0f, 0.0f);
    EXPECT_FALSE(single.ComputeSecondDerivatives());
}
}  // namespace
