/*
 * Checks that the random engine yields the Mersenne Twister's sequence and that the normal and
 * uniform generators draw from it as expected. Tests that use the shared engine behind
 * RandomEngine::instance() seed it first, so they don't depend on the order they run in. A
 * generator starts from the engine's state at its construction, and its draws leave the shared
 * engine where it was.
 */
#include "salt/random.h"

#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>
#include <cmath>
#include <vector>

namespace {

using salt::NormalRNG;
using salt::RandomEngine;
using salt::UniformRNG;

// Takes the engine by reference, so the draws move it on; a caller must seed again to repeat them.
std::vector<RandomEngine::result_type> Draw(RandomEngine& engine, int n) {
    std::vector<RandomEngine::result_type> out;
    for (int i = 0; i < n; ++i) out.push_back(engine());
    return out;
}

TEST(RandomEngineTest, DefaultSequenceIsTheMersenneTwisters) {
    RandomEngine engine;
    // Drops 9999 numbers, so the check sees the 10000th, which the C++ standard fixes for a
    // default-seeded mt19937.
    for (int i = 1; i < 10000; ++i) engine();
    EXPECT_EQ(engine(), 4123659995u);
}

TEST(RandomEngineTest, SeededSequenceMatchesBoostMt19937) {
    boost::random::mt19937 reference(20260101u);
    RandomEngine::instance().seed(20260101u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandomEngine::instance()(), reference()) << i;
}

TEST(RandomEngineTest, SameSeedSameSequenceOtherSeedOtherSequence) {
    RandomEngine& engine = RandomEngine::instance();
    engine.seed(7);
    const auto first = Draw(engine, 50);
    engine.seed(7);
    EXPECT_EQ(Draw(engine, 50), first);
    engine.seed(8);
    EXPECT_NE(Draw(engine, 50), first);
}

TEST(RandomEngineTest, UnitDrawIsTheNextNumberOverTwoToThe32) {
    EXPECT_EQ(RandomEngine::ToUnit(0), 0.0);
    EXPECT_LT(RandomEngine::ToUnit(0xFFFFFFFFu), 1.0);
    RandomEngine reference(99);
    RandomEngine::instance().seed(99);
    const auto n = reference();
    // Exact comparison holds because a 32-bit number divided by a power of two fits a double
    // without rounding.
    EXPECT_EQ(RandomEngine::instance().NextUnit(), n / 4294967296.0);
    EXPECT_EQ(RandomEngine::instance()(), reference()) << "the unit draw advances the engine once";
}

TEST(RandomGeneratorTest, GeneratorsMadeInARowDrawTheSameAndLeaveTheEngineAlone) {
    RandomEngine::instance().seed(1234);
    NormalRNG<> a(0.0, 1.0);
    NormalRNG<> b(0.0, 1.0);
    UniformRNG<> u(-1.0f, 1.0f);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a(), b()) << i;
    for (int i = 0; i < 100; ++i) u();
    EXPECT_EQ(RandomEngine::instance()(), RandomEngine(1234)());
}

TEST(RandomGeneratorTest, GeneratorKeepsTheStateItWasMadeWith) {
    RandomEngine::instance().seed(5);
    NormalRNG<> early(0.0, 1.0);
    // Moves the shared engine on by one number, so late starts from another state than early.
    RandomEngine::instance()();
    NormalRNG<> late(0.0, 1.0);
    RandomEngine::instance().seed(5);
    NormalRNG<> again(0.0, 1.0);
    const double first = early();
    EXPECT_EQ(first, again());
    EXPECT_NE(first, late());
}

TEST(RandomGeneratorTest, NormalDrawsFromOneStateAreOneValueScaled) {
    RandomEngine::instance().seed(42);
    NormalRNG<> unit(0.0, 1.0);
    NormalRNG<> wide(0.0, 2.5);
    NormalRNG<> shifted(3.0, 1.0);
    for (int i = 0; i < 50; ++i) {
        const double z = unit();
        ASSERT_NEAR(wide(), 2.5 * z, 1e-12);
        ASSERT_NEAR(shifted(), 3.0 + z, 1e-12);
    }
}

TEST(RandomGeneratorTest, NormalDrawsHaveTheirMeanAndSpread) {
    RandomEngine::instance().seed(3);
    NormalRNG<> rng(1.0, 3.0);
    const int n = 20000;
    double sum = 0, sumSq = 0;
    for (int i = 0; i < n; ++i) {
        const double x = rng();
        sum += x;
        sumSq += x * x;
    }
    const double mean = sum / n;
    // The mean's standard error is 3 / sqrt(20000), about 0.021, so 0.1 leaves nearly five of
    // them.
    EXPECT_NEAR(mean, 1.0, 0.1);
    EXPECT_NEAR(std::sqrt(sumSq / n - mean * mean), 3.0, 0.1);
}

TEST(RandomGeneratorTest, UniformDrawIsMinPlusRangeTimesUnit) {
    RandomEngine::instance().seed(11);
    RandomEngine reference(11);
    UniformRNG<> rng(-0.005f, 0.005f);
    for (int i = 0; i < 3; ++i) {
        const float expected =
            static_cast<float>(-0.005f + 0.01f * RandomEngine::ToUnit(reference()));
        ASSERT_EQ(rng(), expected) << i;
    }
    UniformRNG<> range(2.0f, 4.0f);
    for (int i = 0; i < 1000; ++i) {
        const float x = range();
        ASSERT_GE(x, 2.0f);
        // The bound itself is allowed: the largest unit draw gives 4 - 2^-31, which rounds to
        // 4.0f.
        ASSERT_LE(x, 4.0f);
    }
}

}  // namespace
