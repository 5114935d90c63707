#include "zeitgeist/fileserver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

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
    std::string path;
    if (!Locate(name, path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    content.swap(text);
    return true;
}

}  // namespace zeitgeist
