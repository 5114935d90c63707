/*
 * Builds the object tree, finds and creates nodes in it by path, and makes objects by class name.
 * The class registry is simply the part of the tree below "/classes/", so finding a class is a
 * path lookup and registering one is an install. Creating a node runs from the class lookup
 * through the new instance to Install, which makes the directories and links the leaf. Failures
 * are reported through the log server, which therefore has to exist before the first install.
 */
#include "zeitgeist/core.h"

#include <iostream>
#include <vector>

#include "zeitgeist/fileserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace zeitgeist {

DECLARE_CLASS(Leaf)
DECLARE_CLASS(Node)

bool Core::IsNodeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Scene files name the nodes they create.
FUNCTION(Leaf, setName) {
    std::string name;
    // The count is tested first, so in.begin() is read only when there is a value.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), name) || !Core::IsNodeName(name))
        return false;
    obj->SetName(name);
    return true;
}

void CLASS(Leaf)::DefineClass() {
    DEFINE_FUNCTION(Leaf, setName);
}
void CLASS(Node)::DefineClass() {
    // Lets a Node answer setName, which only Leaf defines.
    AddBaseClass("zeitgeist/Leaf");
}

// Appends to parts without clearing it: "/a//b/" adds "a" and "b", while "." and ".." are kept as
// elements.
void Core::SplitPath(const std::string& path, std::vector<std::string>& parts) {
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
}

boost::shared_ptr<Core> Core::Create() {
    boost::shared_ptr<Core> core(new Core());
    // Init calls shared_from_this, which needs the shared_ptr made above; the constructor could
    // not do this work.
    core->Init();
    return core;
}

void Core::Init() {
    mRoot.reset(new Node(""));
    // Nodes linked without a core take their parent's, so the root needs one first.
    mRoot->SetCore(shared_from_this());

    mLogServer.reset(new LogServer());
    // Until a script says otherwise, everything but debug output goes to standard error.
    mLogServer->AddStream(&std::cerr, LogServer::eNormal | LogServer::eWarning | LogServer::eError);
    Install(mLogServer, "/sys/server/log");

    RegisterClassObject(boost::shared_ptr<Class>(new CLASS(Leaf)), "zeitgeist/");
    RegisterClassObject(boost::shared_ptr<Class>(new CLASS(Node)), "zeitgeist/");

    mFileServer.reset(new FileServer());
    Install(mFileServer, "/sys/server/file");
    mScriptServer.reset(new ScriptServer());
    Install(mScriptServer, "/sys/server/script");
}

Core::~Core() {
    Shutdown();
}

void Core::Shutdown() {
    // A second call, such as the destructor's after an explicit Shutdown, finds no children and
    // does nothing.
    if (mRoot) mRoot->UnlinkChildren();
}

boost::shared_ptr<Leaf> Core::Get(const std::string& path) const {
    return Get(path, boost::shared_ptr<Leaf>());
}

boost::shared_ptr<Leaf> Core::Get(const std::string& path,
                                  const boost::shared_ptr<Leaf>& base) const {
    // An empty path yields base itself, or the root when there is no base.
    boost::shared_ptr<Leaf> current =
        (!path.empty() && path[0] == '/') || !base ? boost::shared_ptr<Leaf>(mRoot) : base;
    std::vector<std::string> parts;
    Core::SplitPath(path, parts);
    for (const std::string& p : parts) {
        if (!current) break;
        current = current->GetChild(p);
    }
    return current;
}

boost::shared_ptr<Node> Core::GetOrCreateDir(const std::string& path) {
    std::vector<std::string> parts;
    Core::SplitPath(path, parts);
    boost::shared_ptr<Node> current = mRoot;
    for (const std::string& p : parts) {
        boost::shared_ptr<Leaf> child = current->GetChild(p);
        boost::shared_ptr<Node> node = boost::dynamic_pointer_cast<Node>(child);
        // A ".." at the root also arrives here, with no child and a name that no node may have.
        // Directories made for earlier elements stay in place.
        if (!node) {
            // A leaf is in the way, or the path climbs above the root.
            if (child || !IsNodeName(p)) return boost::shared_ptr<Node>();
            node.reset(new Node(p));
            node->SetClass(GetClass("zeitgeist/Node"));
            current->AddChildReference(node);
        }
        current = node;
    }
    return current;
}

boost::shared_ptr<Object> Core::New(const std::string& className) {
    boost::shared_ptr<Class> cls = GetClass(className);
    if (!cls) {
        mLogServer->Error() << "(Core) ERROR: unknown class '" << className << "'\n";
        return boost::shared_ptr<Object>();
    }
    return cls->Create();
}

bool Core::Install(const boost::shared_ptr<Leaf>& leaf, const std::string& path) {
    if (!leaf) return false;
    std::vector<std::string> parts;
    Core::SplitPath(path, parts);
    if (parts.empty()) return false;
    const std::string name = parts.back();
    parts.pop_back();
    std::string dir = "/";
    for (const std::string& p : parts) dir += p + "/";
    // The name is tested first, so a bad one creates no directories. For "/sys/server/log", name
    // is "log" and dir is "/sys/server/".
    boost::shared_ptr<Node> parent = IsNodeName(name) ? GetOrCreateDir(dir) : nullptr;
    if (!parent) {
        mLogServer->Error() << "(Core) ERROR: cannot install at '" << path << "'\n";
        return false;
    }
    boost::shared_ptr<Leaf> old = parent->GetChild(name);
    if (old && old != leaf) parent->RemoveChildReference(old);
    // Named and given a core before it is linked, because OnLink runs inside AddChildReference and
    // may rely on both.
    leaf->SetName(name);
    if (!leaf->GetCore()) leaf->SetCore(shared_from_this());
    return parent->AddChildReference(leaf);
}

boost::shared_ptr<Leaf> Core::CreateNode(const std::string& className, const std::string& path) {
    boost::shared_ptr<Leaf> leaf = boost::dynamic_pointer_cast<Leaf>(New(className));
    if (!leaf || !Install(leaf, path)) return boost::shared_ptr<Leaf>();
    return leaf;
}

bool Core::RegisterClassObject(const boost::shared_ptr<Class>& cls, const std::string& directory) {
    if (!cls) return false;
    cls->SetCore(shared_from_this());
    // The doubled slash in "/classes/zeitgeist//Leaf" is harmless, as SplitPath drops empty
    // elements.
    return Install(cls, "/classes/" + directory + "/" + cls->GetName());
}

boost::shared_ptr<Class> Core::GetClass(const std::string& name) const {
    if (name.empty()) return boost::shared_ptr<Class>();
    // The cast turns a directory such as "zeitgeist" into null.
    return boost::dynamic_pointer_cast<Class>(Get("/classes/" + name));
}

}  // namespace zeitgeist
