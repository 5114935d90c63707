#ifndef KORVANTI_TESTS_FRAMEWORK_TEMPDIR_H
#define KORVANTI_TESTS_FRAMEWORK_TEMPDIR_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace korvanti_test {

/** A temporary directory, removed with its content at the end of the scope. */
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvfw-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        mPath = pattern + "/";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /** The directory, ending with "/". */
    const std::string& Path() const { return mPath; }

    /** Writes a file (creating its directories) and returns its path. */
    std::string Write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = std::filesystem::path(mPath) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

private:
    std::string mPath;
};

}  // namespace korvanti_test

#endif
