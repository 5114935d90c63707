#ifndef ZEITGEIST_FILESERVER_H
#define ZEITGEIST_FILESERVER_H

#include <string>

#include "zeitgeist/leaf.h"

namespace zeitgeist {

/** Opens script and scene files by name below the resource prefix. */
class FileServer : public Leaf {
public:
    FileServer();

    /** The prefix, relative to the directory of the running executable (e.g. "../../"). */
    void SetResourcePrefix(const std::string& prefix) { mPrefix = prefix; }
    const std::string& GetResourcePrefix() const { return mPrefix; }

    /** The path of an existing file of that name (absolute names as they are); false if none. */
    bool Locate(const std::string& name, std::string& path) const;
    /** The whole content of the file of that name. */
    bool ReadFile(const std::string& name, std::string& content) const;

private:
    std::string mPrefix;
};

}  // namespace zeitgeist

#endif
