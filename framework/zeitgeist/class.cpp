/*
 * Makes instances of a class and answers questions about it by name: which function a name calls
 * and whether the class is of a given kind. Both searches go depth first through the declared
 * bases, in the order they were added, and look each one up in the core's registry anew, so a base
 * registered later is found from then on.
 */
#include "zeitgeist/class.h"

#include "zeitgeist/core.h"

namespace zeitgeist {

namespace {
// Guards against a base-class cycle declared by mistake.
const int kMaxBaseDepth = 32;
}

boost::shared_ptr<Object> Class::Create() {
    boost::shared_ptr<Object> obj = CreateInstance();
    if (!obj) return obj;
    obj->SetClass(boost::static_pointer_cast<Class>(shared_from_this()));
    obj->SetCore(GetCore());
    return obj;
}

// A name added again keeps its place in the list and gets the new function, so names stay unique.
void Class::AddFunction(const std::string& name, TCmdProc proc) {
    for (auto& f : mFunctions) {
        if (f.first == name) {
            f.second = proc;
            return;
        }
    }
    mFunctions.emplace_back(name, proc);
}

std::vector<std::string> Class::GetFunctionNames() const {
    std::vector<std::string> names;
    for (const auto& f : mFunctions) names.push_back(f.first);
    return names;
}

boost::shared_ptr<Class> Class::FindBase(const std::string& name) const {
    boost::shared_ptr<Core> core = GetCore();
    if (!core) return boost::shared_ptr<Class>();
    boost::shared_ptr<Class> base = core->GetClass(name);
    if (base || name.find('/') != std::string::npos) return base;
    // a base named without a directory may live in the declaring class's own directory
    // ("Action" for the skills registered under "korvan/")
    const std::string own = GetRegistryName();
    // For "korvan/WalkTo" with the base "Action" this looks up "korvan/Action".
    const std::string::size_type slash = own.rfind('/');
    if (slash == std::string::npos) return base;
    return core->GetClass(own.substr(0, slash + 1) + name);
}

Class::TCmdProc Class::FindCmdProc(const std::string& name, int depth) const {
    for (const auto& f : mFunctions)
        if (f.first == name) return f.second;
    // At depth 32 a class still offers its own functions, but its bases are not entered, which
    // ends a cycle.
    if (depth >= kMaxBaseDepth) return nullptr;
    for (const auto& b : mBaseClasses) {
        boost::shared_ptr<Class> base = FindBase(b);
        if (!base) continue;
        TCmdProc p = base->FindCmdProc(name, depth + 1);
        if (p) return p;
    }
    return nullptr;
}

Class::TCmdProc Class::GetCmdProc(const std::string& name) const { return FindCmdProc(name, 0); }

bool Class::Invoke(Object* obj, const std::string& name, const ParameterList& in,
                   GCValue& out) const {
    // The thunks made by FUNCTION cast obj unchecked, so it must be an instance of this class.
    TCmdProc p = GetCmdProc(name);
    if (!p) return false;
    out = p(obj, in);
    return true;
}

std::string Class::GetRegistryName() const {
    std::string path = GetFullPath();
    const std::string prefix = "/classes/";
    // A class outside the tree has the path "/" and falls back to its plain name.
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    return GetName();
}

bool Class::SupportsClassRec(const std::string& name, int depth) const {
    if (name == GetName() || name == GetRegistryName()) return true;
    if (depth >= kMaxBaseDepth) return false;
    for (const auto& b : mBaseClasses) {
        // The name as declared counts even when no such class is registered.
        if (b == name) return true;
        boost::shared_ptr<Class> base = FindBase(b);
        if (base && base->SupportsClassRec(name, depth + 1)) return true;
    }
    return false;
}

bool Class::SupportsClass(const std::string& name) const { return SupportsClassRec(name, 0); }

}  // namespace zeitgeist
