// Placeholder until the Ruby interpreter is embedded: variables only.
#include "zeitgeist/scriptserver.h"

#include <map>

#include "zeitgeist/logserver.h"

namespace zeitgeist {

struct ScriptServer::Impl {
    std::map<std::string, GCValue> vars;
};

ScriptServer::ScriptServer() : Leaf("script"), mImpl(new Impl) {}
ScriptServer::~ScriptServer() { delete mImpl; }

bool ScriptServer::Run(const std::string& fileName) {
    GetLog()->Error() << "(ScriptServer) ERROR: cannot run '" << fileName << "'\n";
    return false;
}

bool ScriptServer::Eval(const std::string& code) {
    GCValue v;
    return Eval(code, v);
}

bool ScriptServer::Eval(const std::string& code, GCValue& result) {
    (void)result;
    GetLog()->Error() << "(ScriptServer) ERROR: cannot evaluate '" << code << "'\n";
    return false;
}

bool ScriptServer::GetVariable(const std::string& name, int& value) {
    auto it = mImpl->vars.find(name);
    return it != mImpl->vars.end() && it->second.GetInt(value);
}
bool ScriptServer::GetVariable(const std::string& name, float& value) {
    auto it = mImpl->vars.find(name);
    return it != mImpl->vars.end() && it->second.GetFloat(value);
}
bool ScriptServer::GetVariable(const std::string& name, bool& value) {
    auto it = mImpl->vars.find(name);
    return it != mImpl->vars.end() && it->second.GetBool(value);
}
bool ScriptServer::GetVariable(const std::string& name, std::string& value) {
    auto it = mImpl->vars.find(name);
    return it != mImpl->vars.end() && it->second.GetString(value);
}

void ScriptServer::SetVariable(const std::string& name, int value) { mImpl->vars[name] = GCValue(value); }
void ScriptServer::SetVariable(const std::string& name, float value) { mImpl->vars[name] = GCValue(value); }
void ScriptServer::SetVariable(const std::string& name, bool value) { mImpl->vars[name] = GCValue(value); }
void ScriptServer::SetVariable(const std::string& name, const std::string& value) {
    mImpl->vars[name] = GCValue(value);
}

}  // namespace zeitgeist
