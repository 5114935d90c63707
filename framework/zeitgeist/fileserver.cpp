// Placeholder: names relative to the working directory.
#include "zeitgeist/fileserver.h"

#include <fstream>
#include <sstream>

namespace zeitgeist {

FileServer::FileServer() : Leaf("file") {}

bool FileServer::Locate(const std::string& name, std::string& path) const {
    std::ifstream f(name);
    if (!f) return false;
    path = name;
    return true;
}

bool FileServer::ReadFile(const std::string& name, std::string& content) const {
    std::string path;
    if (!Locate(name, path)) return false;
    std::ifstream f(path, std::ios::binary);
    std::ostringstream os;
    os << f.rdbuf();
    content = os.str();
    return true;
}

}  // namespace zeitgeist
