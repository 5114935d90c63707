/*
 * Runs script code for one server and keeps that server's variables. File and string runs meet in
 * Evaluate, which makes this server the script API's target, hands the code to the shared
 * interpreter and turns a failure into an error log line and false. Variables bypass the
 * interpreter: typed setters store through SetVariableValue, typed getters read through
 * FindVariable and convert on the way out.
 */
#include "zeitgeist/scriptserver.h"

#include "zeitgeist/fileserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/parameterlist.h"
#include "zeitgeist/rubyinterpreter.h"

namespace zeitgeist {

ScriptServer::ScriptServer() : Leaf("script") {
    ruby::EnsureStarted();
}

ScriptServer::~ScriptServer() = default;

bool ScriptServer::Run(const std::string& fileName) {
    boost::shared_ptr<FileServer> files = GetFile();
    std::string path;
    std::string code;
    // The order matters: Locate fills path, which ReadFile then opens, and a missing file server
    // stops the chain before either call. From here on path, not fileName, names the script in
    // error reports.
    if (!files || !files->Locate(fileName, path) || !files->ReadFile(path, code)) {
        GetLog()->Error() << "(ScriptServer) ERROR: cannot find script '" << fileName << "'\n";
        return false;
    }
    GCValue ignored;
    return Evaluate(code, path, ignored);
}

bool ScriptServer::Eval(const std::string& code) {
    GCValue ignored;
    return Eval(code, ignored);
}

bool ScriptServer::Eval(const std::string& code, GCValue& result) {
    return Evaluate(code, "(eval)", result);
}

bool ScriptServer::EvalToText(const std::string& code, GCValue& result) {
    return Evaluate(code, "(eval)", result, true);
}

void ScriptServer::Finish() {
    // The exit blocks run inside ruby::Finish, so this scope must enclose it for their getVar or
    // setVar to reach this server.
    ruby::ActiveScope scope(this);
    ruby::Finish();
}

bool ScriptServer::InterruptPending() const {
    return ruby::InterruptPending();
}

bool ScriptServer::Evaluate(const std::string& code, const std::string& fileName, GCValue& result,
                            bool exactText) {
    ruby::ActiveScope scope(this);
    std::string error;
    if (ruby::Eval(code, fileName, result, error, exactText)) return true;
    GetLog()->Error() << "(ScriptServer) ERROR: Ruby error in '" << fileName << "': " << error
                      << '\n';
    return false;
}

template <class T>
bool ScriptServer::ReadVariable(const std::string& name, T& value) const {
    const Value* stored = FindVariable(name);
    if (stored == nullptr) return false;
    // A one-element list borrows ParameterList's conversions: a stored 3 read as float gives 3.0,
    // while 2.5 read as int gives false.
    ParameterList list;
    list.AddValue(*stored);
    return list.GetValue(list.begin(), value);
}

bool ScriptServer::GetVariable(const std::string& name, int& value) {
    return ReadVariable(name, value);
}
bool ScriptServer::GetVariable(const std::string& name, float& value) {
    return ReadVariable(name, value);
}
bool ScriptServer::GetVariable(const std::string& name, bool& value) {
    return ReadVariable(name, value);
}
bool ScriptServer::GetVariable(const std::string& name, std::string& value) {
    return ReadVariable(name, value);
}

void ScriptServer::SetVariable(const std::string& name, int value) {
    SetVariableValue(name, value);
}
void ScriptServer::SetVariable(const std::string& name, float value) {
    SetVariableValue(name, value);
}
void ScriptServer::SetVariable(const std::string& name, bool value) {
    SetVariableValue(name, value);
}
void ScriptServer::SetVariable(const std::string& name, const std::string& value) {
    SetVariableValue(name, value);
}

void ScriptServer::SetVariableValue(const std::string& name, const Value& value) {
    // Setting a name again replaces both value and type.
    mVariables[name] = value;
}

const Value* ScriptServer::FindVariable(const std::string& name) const {
    auto it = mVariables.find(name);
    // The pointer leads into the map itself, so a later set of the same name changes what it
    // shows.
    return it == mVariables.end() ? nullptr : &it->second;
}

}  // namespace zeitgeist
