#ifndef ZEITGEIST_SCRIPTSERVER_H
#define ZEITGEIST_SCRIPTSERVER_H

#include <map>
#include <string>

#include "zeitgeist/gcvalue.h"
#include "zeitgeist/leaf.h"
#include "zeitgeist/parameterlist.h"

namespace zeitgeist {

/**
 * The script server: runs Ruby scripts and expressions in the process's one embedded Ruby
 * interpreter and holds the script variables named "Group.Name". Scripts reach the framework
 * through new(className, path), get(path), setVar(name, value), getVar(name) and the script
 * functions of the nodes they get. Getters return false and leave the output untouched when the
 * variable is missing or does not convert (the reading rules of ParameterList: an int variable
 * reads as a float, a float not as an int). What a script writes to Ruby's $stdout and $stderr is
 * written out when it calls C++ code and when it ends, however it ends, so that a file or pipe
 * gets it in its place among the program's own output.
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
    /** As Eval; result receives the value of the code (nil for a Ruby type without equivalent). */
    bool Eval(const std::string& code, GCValue& result);
    /** As Eval; result receives the value as exact text: a String or Symbol its text, an Integer
        its decimal digits (of any size), a Float the shortest text that reads back to the same
        double ("0.1", "1e+20", "nan"); any other value gives nil. */
    bool EvalToText(const std::string& code, GCValue& result);

    /** Ends the process's interpreter at the program's end, with this server as the target of
        the script API: the scripts' at_exit blocks run and their output is written out
        (ruby::Finish has the details). Once, while the program's own SIGINT handling is still in
        place; no script runs afterwards. */
    void Finish();

    /** Whether Ctrl-C arrived while C++ code called by a running script works: the script ends
        with Interrupt once it runs on, so long work on its behalf may stop early. Other signals
        (a child's exit) are none. False when no script runs (then the program's own SIGINT
        handler has the signal). */
    bool InterruptPending() const;

    bool GetVariable(const std::string& name, int& value);
    bool GetVariable(const std::string& name, float& value);
    bool GetVariable(const std::string& name, bool& value);
    bool GetVariable(const std::string& name, std::string& value);

    void SetVariable(const std::string& name, int value);
    void SetVariable(const std::string& name, float value);
    void SetVariable(const std::string& name, bool value);
    void SetVariable(const std::string& name, const std::string& value);

    /** Stores an int, float, bool or text value (the form setVar stores). */
    void SetVariableValue(const std::string& name, const Value& value);
    /** The stored value, or null when the variable is not set. */
    const Value* FindVariable(const std::string& name) const;

private:
    bool Evaluate(const std::string& code, const std::string& fileName, GCValue& result,
                  bool exactText = false);
    template <class T>
    bool ReadVariable(const std::string& name, T& value) const;

    // Variables of this server (each core has its own set, though the interpreter is shared).
    std::map<std::string, Value> mVariables;
};

}  // namespace zeitgeist

#endif
