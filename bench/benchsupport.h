#ifndef KORVANTI_BENCH_BENCHSUPPORT_H
#define KORVANTI_BENCH_BENCHSUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/serverframes.h"

namespace korvanti_bench {

/** The frames of the real server session; without them there is nothing to measure, so the
    run stops. */
inline const std::vector<std::string>& ServerFramesOrExit() {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    if (frames.empty()) {
        std::cerr << "server-frames.txt not found under " << korvanti_test::TestDataDir() << "\n";
        std::exit(1);
    }
    return frames;
}

/** The q-quantile (0 <= q <= 1) of a non-empty sample; reorders the sample. */
template <class T>
T Percentile(std::vector<T>& sample, double q) {
    const size_t k =
        std::min(sample.size() - 1, static_cast<size_t>(q * static_cast<double>(sample.size())));
    std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(k), sample.end());
    return sample[k];
}

}  // namespace korvanti_bench

#endif
