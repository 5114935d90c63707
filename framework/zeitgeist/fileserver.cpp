#include "zeitgeist/fileserver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>

namespace zeitgeist {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The directory of the running executable, as it was started (hard links and symlinked trees
// keep their own location), ending with "/".
std::string ExecutableDirectory() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

}  // namespace

FileServer::FileServer() : Leaf("file") {}

std::string FileServer::GetResourceDirectory() const {
    std::string dir =
        !mPrefix.empty() && mPrefix[0] == '/' ? mPrefix : ExecutableDirectory() + mPrefix;
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool FileServer::Locate(const std::string& name, std::string& path) const {
    if (name.empty()) return false;
    if (name[0] == '/') {
        if (!IsRegularFile(name)) return false;
        path = name;
        return true;
    }
    const std::string dir = GetResourceDirectory();
    for (const std::string& candidate : {dir + name, dir + "framework/scripts/" + name}) {
        if (IsRegularFile(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool FileServer::ReadFile(const std::string& name, std::string& content) const {
    return ReadFile(name, content, std::numeric_limits<std::size_t>::max()) == ReadResult::kRead;
}

FileServer::ReadResult FileServer::ReadFile(const std::string& name, std::string& content,
                                            std::size_t maxBytes,
                                            const std::function<bool()>& stop) const {
    std::string path;
    if (!Locate(name, path)) return ReadResult::kNotRead;
    // Not opened at the end: a file that cannot seek there would not open at all.
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::kNotRead;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) {
        // Its size is not known ahead (a file under /proc); the failed seek left it at its start,
        // and it is all read below.
        in.clear();
        size = 0;
    } else {
        if (static_cast<unsigned long long>(size) > maxBytes) return ReadResult::kTooBig;
        in.seekg(0);
    }
    // In pieces, so that a stop is asked for now and then: a file near the limit takes seconds.
    std::string text(static_cast<std::size_t>(size), '\0');
    std::size_t read = 0;
    while (read < text.size()) {
        if (stop && stop()) return ReadResult::kStopped;
        const std::size_t piece = std::min(kReadPieceBytes, text.size() - read);
        in.read(text.data() + read, static_cast<std::streamsize>(piece));
        read += static_cast<std::size_t>(in.gcount());
        if (static_cast<std::size_t>(in.gcount()) < piece) break;
    }
    text.resize(read);
    // A file may hold more than its size said (it grew, or it is one whose size is not known
    // ahead): the rest is read as far as the limit allows.
    char chunk[65536];
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got > maxBytes - text.size()) return ReadResult::kTooBig;
        text.append(chunk, got);
        if (stop && stop()) return ReadResult::kStopped;
    }
    if (in.bad()) return ReadResult::kNotRead;
    content.swap(text);
    return ReadResult::kRead;
}

}  // namespace zeitgeist
