#ifndef ZEITGEIST_RUBYINTERPRETER_H
#define ZEITGEIST_RUBYINTERPRETER_H

// The process's one embedded Ruby interpreter. Internal to the script server: nothing outside
// framework/zeitgeist includes this header or ruby.h.

#include <ruby.h>
#include <signal.h>

#include <string>

#include "zeitgeist/gcvalue.h"
#include "zeitgeist/parameterlist.h"

namespace zeitgeist {

class ScriptServer;

namespace ruby {

/** Starts the interpreter and defines the script API on first use; later calls do nothing
    (Ruby cannot be started twice in one process). Must first run on the main thread, whose
    stack Ruby scans for its values. The dispositions of the signals the process keeps for
    itself (SIGINT, SIGTERM and the others that Ruby would take) are left as they were, and such
    a signal that arrives while Ruby starts reaches them once they are back. */
void EnsureStarted();

/** Evaluates code at top level (fileName names it in backtraces); what it wrote is written out
    at its end, however it ends (FlushOutput). Ruby errors never escape:
    on failure false is returned with the error's place, message and class in error (one line).
    With exactText, the result is a text that keeps the value exactly (ScriptServer::EvalToText)
    instead of the value converted by ToGCValue. */
bool Eval(const std::string& code, const std::string& fileName, GCValue& result, std::string& error,
          bool exactText);

/** Writes out what Ruby's streams hold back of the scripts' output: to a file or pipe they write
    only once their buffer is full, and the interpreter is ended only when the process ends. Covers
    $stdout, $stderr and the standard output and error they may have replaced, but no stream a
    script closed. Raises as a write does (Interrupt on Ctrl-C, a write error): to be run under
    rb_protect. */
VALUE FlushOutput(VALUE);

/** Ends the interpreter, once, at the end of the process: runs the scripts' at_exit and END blocks
    and EXIT traps, writes out their output (FlushOutput) and finalizes Ruby's objects; no script
    may run afterwards. While the blocks run, Ctrl-C raises Interrupt in the one that runs, as in a
    script (an INT trap of a script is gone); Ruby reports a block's error or exit and goes on with
    the next. Nothing else changes: the process's exit status stays the caller's, and its SIGINT
    disposition is the one it found (a Ctrl-C after the blocks, while Ruby finalizes, is ignored).
    The in-process tests, which run many cores in one process, never call it. */
void Finish();

/** Makes server the target of the script API (new, get, setVar, getVar) while it runs code;
    the previous target is restored at the end of the scope, so nested runs work. */
class ActiveScope {
public:
    explicit ActiveScope(ScriptServer* server);
    ~ActiveScope();
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    ScriptServer* mPrevious;
};

/** The script server whose code is running, or null. */
ScriptServer* Active();

/** The scope of a call from a script into C++ code: a SIGINT that arrives in it is counted for
    InterruptPending on its way to Ruby's handler, which raises Interrupt once the script runs on.
    Scopes nest; Ruby's handler is back when the outermost one ends. */
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    // Whether this scope put the counting handler in place of mFound.
    bool mCounting = false;
    // The SIGINT disposition the scope found (Ruby's handler while a script runs), put back at
    // its end.
    struct sigaction mFound {};
    // The handler the counting one passed SIGINT to before this scope, put back at its end.
    struct sigaction mOuterTarget {};
};

/** Whether a script is running and Ruby holds a Ctrl-C for it that it has not acted on yet: a
    SIGINT that arrived in a CallScope (a child's exit, which Ruby queues too, is none). */
bool InterruptPending();

/** To be called after an rb_protect that caught a raise. Ruby unwinds with __builtin_longjmp,
    which the address sanitizer does not intercept: the frames it skipped keep their guard marks
    below the caller and would be reported as overflows by the next calls. Nothing otherwise. */
void ForgetUnwoundFrames();
/** To be called by our own code right before it raises a Ruby error, for the same reason: a
    script's rescue may catch it without any rb_protect of ours. */
void PrepareToRaise();

/** The bytes of a Ruby String. */
std::string ToString(VALUE str);

/** What ToValue says of a value of a type it does not take, or of an Integer beyond the int
    range. */
extern const char* const kNotAValue;
/** Ruby to framework value without raising: Integer (int range), Float (float range or
    infinite), true/false, String and Symbol always; an Array as a nested ParameterList when
    lists is set, unless it holds itself or nests Arrays deeper than 64 levels. Null on success,
    else why the value was refused ("is ..."). */
const char* ToValue(VALUE value, bool lists, Value& out);
/** The framework value as Ruby value; a type other than int, float, bool or text gives nil. */
VALUE FromValue(const Value& value);
/** Ruby to GCValue: Integer (float when outside the int range), Float, true/false, String and
    Symbol; anything else is nil. A number beyond the float range becomes an infinity. May run
    Ruby code (the warning of a huge Integer), so it runs protected. */
GCValue ToGCValue(VALUE value);
VALUE FromGCValue(const GCValue& value);

/** Defines the Ruby side of the script API (rubybridge.cpp). */
void DefineBridge();

}  // namespace ruby
}  // namespace zeitgeist

#endif
