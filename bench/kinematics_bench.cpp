// Cost of the per-cycle motion maths of a walking step: one gait sample and two leg solutions.
#include <benchmark/benchmark.h>

#include "utils/kinematics.h"
#include "utils/trajectory.h"

namespace {

// Setup stays outside the timed loop. The time t runs 0.16, 0.18, ... 0.48 and then starts again,
// 17 samples a round; the limit 0.47 lies between two steps, so float rounding does not change
// that count.
void BM_TrajectorySample(benchmark::State& state) {
    Trajectory trajectory;
    trajectory.general();
    salt::Matrix hip, first, second;
    float t = 0.16f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trajectory.getTrajectoryMatrix(hip, first, second, true, t));
        t = t >= 0.47f ? 0.16f : t + 0.02f;
    }
}
BENCHMARK(BM_TrajectorySample);

// Each iteration also pays for one gait sample, so subtract BM_TrajectorySample to get the two leg
// solutions alone.
void BM_SolveBothLegs(benchmark::State& state) {
    Trajectory trajectory;
    trajectory.general();
    Kinematics kinematics;
    salt::Matrix hip, first, second;
    float left[6] = {};
    float right[6] = {};
    float t = 0.16f;
    for (auto _ : state) {
        trajectory.getTrajectoryMatrix(hip, first, second, true, t);
        benchmark::DoNotOptimize(kinematics.SolveLeg(hip, first, left, true));
        benchmark::DoNotOptimize(kinematics.SolveLeg(hip, second, right, false));
        t = t >= 0.47f ? 0.16f : t + 0.02f;
    }
}
BENCHMARK(BM_SolveBothLegs);

}  // namespace
