#ifndef KORVANTI_TESTS_SUPPORT_SERVERFRAMES_H
#define KORVANTI_TESTS_SUPPORT_SERVERFRAMES_H

#include <fstream>
#include <string>
#include <vector>

// Header only: the benchmarks and fuzz targets read the real server session too, without gtest.
namespace korvanti_test {

/** The shared folder beside the repository: as the build names it, else found from this file. */
inline std::string SharedDir() {
#ifdef KORVANTI_SHARED_DIR
    return KORVANTI_SHARED_DIR;
#else
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/')) + "/../../../shared";
#endif
}

/** The path of a file of the shared folder (specification, real server traffic). */
inline std::string SharedPath(const std::string& relative) {
    return SharedDir() + "/" + relative;
}

/** Every non-empty line of protocol/server-frames.txt, one perception each; empty without the file.
 */
inline const std::vector<std::string>& ServerFrames() {
    static const std::vector<std::string> frames = [] {
        std::vector<std::string> out;
        std::ifstream in(SharedPath("protocol/server-frames.txt"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }();
    return frames;
}

}  // namespace korvanti_test

#endif
