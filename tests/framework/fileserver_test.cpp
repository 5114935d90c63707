/*
 * Checks how the file server finds and reads files: in which directories a name is looked up, what
 * counts as not found, and how a read with a size limit or a stop function ends. Most tests write
 * files to a temporary directory and make it the resource prefix before they ask for a name.
 * Strings preset to "untouched" show that a call without success leaves its output alone.
 */
#include "zeitgeist/fileserver.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/logcapture.h"
#include "tempdir.h"

using korvanti_test::TempDir;
using zeitgeist::FileServer;

namespace {

// Compares the files themselves and not the spelling of their paths, since a located path may
// still contain "../". With the error code a missing file gives false instead of an exception.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

TEST(FileServerTest, ARelativePrefixStartsAtTheExecutablesDirectory) {
    // Test executables live in <build>/bin, so "../../" is the source tree.
    FileServer files;
    files.SetResourcePrefix("../../");
    std::string path;
    ASSERT_TRUE(files.Locate("CMakeLists.txt", path));
    EXPECT_TRUE(SameFile(path, std::string(KORVANTI_SOURCE_DIR) + "/CMakeLists.txt")) << path;
    // Found in framework/scripts below the prefix, although the name mentions no directory.
    ASSERT_TRUE(files.Locate("zeitgeist.rb", path));
    EXPECT_TRUE(
        SameFile(path, std::string(KORVANTI_SOURCE_DIR) + "/framework/scripts/zeitgeist.rb"))
        << path;
}

TEST(FileServerTest, ThePrefixDirectoryComesBeforeItsScriptDirectory) {
    TempDir dir;
    const std::string top = dir.Write("x.rb", "top");
    const std::string lib = dir.Write("framework/scripts/x.rb", "lib");
    // Exists in the script directory alone, so reading it shows the second place is tried when the
    // first has nothing.
    dir.Write("framework/scripts/only.rb", "only");
    FileServer files;
    files.SetResourcePrefix(dir.Path());

    std::string path;
    ASSERT_TRUE(files.Locate("x.rb", path));
    EXPECT_EQ(path, top);
    std::string content;
    ASSERT_TRUE(files.ReadFile("only.rb", content));
    EXPECT_EQ(content, "only");
    ASSERT_TRUE(files.ReadFile(lib, content));  // an absolute name as it is
    EXPECT_EQ(content, "lib");
}

TEST(FileServerTest, MissingFilesAndDirectoriesAreNotFound) {
    TempDir dir;
    dir.Write("sub/file.txt", "x");
    FileServer files;
    files.SetResourcePrefix(dir.Path().substr(0, dir.Path().size() - 1));  // without the slash
    // The slash cut off above is put back; without it a name would be joined directly to the
    // directory's own name.
    EXPECT_EQ(files.GetResourceDirectory(), dir.Path());

    std::string path = "untouched";
    std::string content = "untouched";
    EXPECT_FALSE(files.Locate("nothing.rb", path));
    // "sub" exists but is a directory, and the empty name would lead to the prefix directory
    // itself. Neither counts as a file.
    EXPECT_FALSE(files.Locate("sub", path));
    EXPECT_FALSE(files.Locate("", path));
    EXPECT_FALSE(files.Locate(dir.Path() + "nothing.rb", path));
    EXPECT_FALSE(files.ReadFile("nothing.rb", content));
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(content, "untouched");
}

TEST(FileServerTest, ReadsTheWholeFileByteForByte) {
    TempDir dir;
    // The length is given because the text contains a zero byte, at which a string made from the
    // bare literal would end: 6 bytes before it, 7 after it.
    const std::string bytes("line\r\n\0binary\xff", 14);
    dir.Write("data.bin", bytes);
    FileServer files;
    files.SetResourcePrefix(dir.Path());
    std::string content;
    ASSERT_TRUE(files.ReadFile("data.bin", content));
    EXPECT_EQ(content, bytes);
}

TEST(FileServerTest, AReadWithALimitRefusesALargerFileAndLeavesTheContent) {
    TempDir dir;
    dir.Write("ten.txt", "0123456789");
    FileServer files;
    files.SetResourcePrefix(dir.Path());
    std::string content = "untouched";
    // The limit is the largest size still accepted: the 10 bytes are refused at 9 and read at 10.
    EXPECT_EQ(files.ReadFile("ten.txt", content, 9), FileServer::ReadResult::kTooBig);
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(files.ReadFile("none.txt", content, 9), FileServer::ReadResult::kNotRead);
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(files.ReadFile("ten.txt", content, 10), FileServer::ReadResult::kRead);
    EXPECT_EQ(content, "0123456789");
}

// Files under /proc have no size until they are read: seeking to their end fails or gives 0.
TEST(FileServerTest, AFileWithoutAKnownSizeIsReadUpToTheLimit) {
    std::ifstream direct("/proc/version", std::ios::binary);
    const std::string version((std::istreambuf_iterator<char>(direct)),
                              std::istreambuf_iterator<char>());
    ASSERT_FALSE(version.empty());
    FileServer files;
    std::string content = "untouched";
    // One byte less than the file holds. As no size is known beforehand, the excess shows only
    // while reading, and even then the content must stay as it was.
    EXPECT_EQ(files.ReadFile("/proc/version", content, version.size() - 1),
              FileServer::ReadResult::kTooBig);
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(files.ReadFile("/proc/version", content, version.size()),
              FileServer::ReadResult::kRead);
    EXPECT_EQ(content, version);
}

TEST(FileServerTest, ALongReadAsksItsStopNowAndThenAndEndsWhenTold) {
    // Sparse: no disk space taken. Three pieces and a byte.
    TempDir dir;
    const std::string path = dir.Write("long.bin", "");
    // The extra byte makes a fourth piece, so the count of questions below has to cover a last
    // piece that is not full.
    const std::size_t size = 3 * FileServer::kReadPieceBytes + 1;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
    FileServer files;
    files.SetResourcePrefix(dir.Path());

    int asked = 0;
    std::string content = "untouched";
    // Answers true at the second question. The count staying at 2 shows that nothing is asked
    // after that, and what was read so far is not handed out.
    EXPECT_EQ(files.ReadFile("long.bin", content, size, [&asked] { return ++asked == 2; }),
              FileServer::ReadResult::kStopped);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(content, "untouched");

    asked = 0;
    // Never answers true, it merely counts: four pieces need at least four questions.
    EXPECT_EQ(files.ReadFile("long.bin", content, size, [&asked] { return ++asked < 0; }),
              FileServer::ReadResult::kRead);
    EXPECT_GE(asked, 4);
    EXPECT_EQ(content.size(), size);
}

}  // namespace
