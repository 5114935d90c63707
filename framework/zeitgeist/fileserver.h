#ifndef ZEITGEIST_FILESERVER_H
#define ZEITGEIST_FILESERVER_H

#include <cstddef>
#include <functional>
#include <string>

#include "zeitgeist/leaf.h"

namespace zeitgeist {

/**
 * Opens script and scene files by name below the resource prefix. A relative prefix is taken
 * relative to the directory of the running executable ("../../" from <build>/bin is the
 * repository root); a name is searched in the prefix directory, then in its
 * "framework/scripts/" directory. Names come from the program's own scripts, so they are not
 * confined to the prefix.
 */
class FileServer : public Leaf {
public:
    FileServer();

    /** The prefix, relative to the directory of the running executable (e.g. "../../"), or an
        absolute directory. */
    void SetResourcePrefix(const std::string& prefix) { mPrefix = prefix; }
    const std::string& GetResourcePrefix() const { return mPrefix; }
    /** The prefix as a directory path ending with "/". */
    std::string GetResourceDirectory() const;

    /** The path of an existing file of that name (absolute names as they are); false if none. */
    bool Locate(const std::string& name, std::string& path) const;
    /** The whole content of the file of that name. */
    bool ReadFile(const std::string& name, std::string& content) const;

    enum class ReadResult { kRead, kNotRead, kTooBig, kStopped };
    /** The whole content of the file of that name when it holds at most maxBytes bytes; the size
        is checked before anything is read, so a huge file costs neither time nor memory. A file
        whose size is not known ahead (under /proc) is read up to the limit. A long read asks
        stop (when given) now and then, at least once every kReadPieceBytes bytes: true ends
        it, with content unchanged. */
    ReadResult ReadFile(const std::string& name, std::string& content, std::size_t maxBytes,
                        const std::function<bool()>& stop = {}) const;

    /** A read asks its stop check again after this many bytes. */
    static constexpr std::size_t kReadPieceBytes = std::size_t(16) << 20;

private:
    std::string mPrefix;
};

}  // namespace zeitgeist

#endif
