#ifndef ZEITGEIST_SCRIPTSERVER_H
#define ZEITGEIST_SCRIPTSERVER_H

#include <string>

#include "zeitgeist/gcvalue.h"
#include "zeitgeist/leaf.h"

namespace zeitgeist {

/**
 * The script server: runs Ruby scripts and expressions and holds the script variables named
 * "Group.Name". Getters return false and leave the output untouched when the variable is
 * missing or does not convert (an int variable reads as a float, a float not as an int).
 */
class ScriptServer : public Leaf {
public:
    ScriptServer();
    ~ScriptServer() override;

    /** Runs a script file located by the file server; a missing or failing script is reported
        on the error log and false is returned. */
    bool Run(const std::string& fileName);
    /** Evaluates Ruby code; a failure is reported on the error log. */
    bool Eval(const std::string& code);
    bool Eval(const std::string& code, GCValue& result);

    bool GetVariable(const std::string& name, int& value);
    bool GetVariable(const std::string& name, float& value);
    bool GetVariable(const std::string& name, bool& value);
    bool GetVariable(const std::string& name, std::string& value);

    void SetVariable(const std::string& name, int value);
    void SetVariable(const std::string& name, float value);
    void SetVariable(const std::string& name, bool value);
    void SetVariable(const std::string& name, const std::string& value);

private:
    struct Impl;
    Impl* mImpl;
};

}  // namespace zeitgeist

#endif
