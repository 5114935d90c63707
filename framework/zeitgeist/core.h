#ifndef ZEITGEIST_CORE_H
#define ZEITGEIST_CORE_H

#include <string>
#include <vector>

#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

namespace zeitgeist {

class LogServer;
class ScriptServer;
class FileServer;

/**
 * The core: the object tree with its root, the class registry under "/classes/", and the core
 * servers at "/sys/server/log", "/sys/server/script" and "/sys/server/file".
 */
class Core : public boost::enable_shared_from_this<Core> {
public:
    /** A new core with its root, registry and servers (and the zeitgeist classes registered). */
    static boost::shared_ptr<Core> Create();
    ~Core();

    boost::shared_ptr<Node> GetRoot() const { return mRoot; }

    /** The node at an absolute path ("/a/b", a trailing "/" and empty elements are ignored;
        "." and ".." step in place and up), or null. */
    boost::shared_ptr<Leaf> Get(const std::string& path) const;
    /** Like Get, a relative path starting at base. */
    boost::shared_ptr<Leaf> Get(const std::string& path, const boost::shared_ptr<Leaf>& base) const;
    bool Test(const std::string& path) const { return Get(path) != nullptr; }

    /** What a node may be called: one element of a path, and one that a path does not read as
        the node itself (".") or its parent (".."). */
    static bool IsNodeName(const std::string& name);
    /** The elements of a path, without the empty ones. */
    static void SplitPath(const std::string& path, std::vector<std::string>& parts);

    /** The directory node at an absolute path, creating missing zeitgeist::Node directories;
        null when a leaf is in the way or the path climbs above the root. */
    boost::shared_ptr<Node> GetOrCreateDir(const std::string& path);

    /** A new instance of the class registered as "/classes/" + className; null, with an error
        line on the log, when the class is unknown; null without a message when it is abstract. */
    boost::shared_ptr<Object> New(const std::string& className);
    /** Names the leaf after the path's last element and installs it below the path's directory
        (created as needed), replacing a node of the same name; the leaf's OnLink runs at once.
        False, with an error line, when the last element is "." or ".." (no name for a node) or
        the directory cannot be had (see GetOrCreateDir). */
    bool Install(const boost::shared_ptr<Leaf>& leaf, const std::string& path);
    /** New + Install: the installed node, or null when the class yields no leaf. */
    boost::shared_ptr<Leaf> CreateNode(const std::string& className, const std::string& path);

    /** Registers a class object at "/classes/" + directory + its name ("/" is the root). */
    bool RegisterClassObject(const boost::shared_ptr<Class>& cls, const std::string& directory);
    /** The class registered under that name (with its directory, e.g. "oxygen/Joint"), or null. */
    boost::shared_ptr<Class> GetClass(const std::string& name) const;

    boost::shared_ptr<LogServer> GetLogServer() const { return mLogServer; }
    boost::shared_ptr<ScriptServer> GetScriptServer() const { return mScriptServer; }
    boost::shared_ptr<FileServer> GetFileServer() const { return mFileServer; }

    /** Unlinks the whole tree, deepest nodes first, so nodes release the partners they hold. */
    void Shutdown();

private:
    Core() = default;
    void Init();

    boost::shared_ptr<Node> mRoot;
    boost::shared_ptr<LogServer> mLogServer;
    boost::shared_ptr<ScriptServer> mScriptServer;
    boost::shared_ptr<FileServer> mFileServer;
};

}  // namespace zeitgeist

#endif
