#ifndef SALT_RANDOM_H
#define SALT_RANDOM_H

#include <boost/random/normal_distribution.hpp>
#include <cstdint>
#include <random>

namespace salt {

/**
 * A 32-bit Mersenne twister, the same sequence as boost::mt19937 and std::mt19937 for a seed.
 * instance() is the process-wide engine: draws that must differ from call to call (the referee's
 * distances, the kick-off side) take its next number and advance it. Copies are independent.
 */
class RandomEngine {
public:
    using result_type = std::uint32_t;

    RandomEngine() = default;
    explicit RandomEngine(result_type seedValue) : mEngine(seedValue) {}

    static RandomEngine& instance();

    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }

    result_type operator()() { return mEngine(); }
    void seed(result_type seedValue) { mEngine.seed(seedValue); }

    /** The next number divided by 2^32: uniform in [0, 1). */
    double NextUnit() { return ToUnit(mEngine()); }
    static double ToUnit(result_type n) { return n * (1.0 / 4294967296.0); }

private:
    std::mt19937 mEngine;
};

/**
 * Normally distributed numbers drawn from a copy of the process-wide engine's state taken when the
 * generator is made; making it or drawing from it leaves the process-wide engine as it was.
 */
template <class RealType = double>
class NormalRNG {
public:
    using result_type = RealType;

    NormalRNG(RealType mean, RealType sigma)
        : mEngine(RandomEngine::instance()), mDistribution(mean, sigma) {}
    /** Draws from its own copy of the given engine (a stream of its own). */
    NormalRNG(RealType mean, RealType sigma, const RandomEngine& engine)
        : mEngine(engine), mDistribution(mean, sigma) {}

    RealType operator()() { return mDistribution(mEngine); }

private:
    RandomEngine mEngine;
    boost::random::normal_distribution<RealType> mDistribution;
};

/**
 * Uniform numbers over [min, max) drawn from a copy of the process-wide engine's state taken when
 * the generator is made: each draw is min + (max - min) * u with u = next number / 2^32.
 */
template <class RealType = float>
class UniformRNG {
public:
    using result_type = RealType;

    UniformRNG(RealType min, RealType max)
        : mEngine(RandomEngine::instance()), mMin(min), mRange(max - min) {}
    /** Draws from its own copy of the given engine (a stream of its own). */
    UniformRNG(RealType min, RealType max, const RandomEngine& engine)
        : mEngine(engine), mMin(min), mRange(max - min) {}

    RealType operator()() {
        return static_cast<RealType>(mMin + static_cast<double>(mRange) * mEngine.NextUnit());
    }

private:
    RandomEngine mEngine;
    RealType mMin;
    RealType mRange;
};

}  // namespace salt

#endif
