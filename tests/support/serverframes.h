#ifndef KORVANTI_TESTS_SUPPORT_SERVERFRAMES_H
#define KORVANTI_TESTS_SUPPORT_SERVERFRAMES_H

#include <fstream>
#include <string>
#include <vector>

// Header only: the benchmarks and fuzz targets read the real server session too, without gtest.
namespace korvanti_test {

/** The repository's test data folder: as the build names it, else found from this file. */
inline std::string TestDataDir() {
#ifdef KORVANTI_TEST_DATA_DIR
    return KORVANTI_TEST_DATA_DIR;
#else
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/')) + "/../data";
#endif
}

/** Every non-empty line of the recorded session, one perception each; empty without the file. */
inline const std::vector<std::string>& ServerFrames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        std::ifstream in(TestDataDir() + "/server-frames.txt");
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }();
    return frames;
}

}  // namespace korvanti_test

#endif
