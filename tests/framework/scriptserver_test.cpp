/*
 * Drives the Ruby script server of a Core from C++: code is run from files or evaluated from
 * strings, and its effects are read back through script variables, node state, evaluation results
 * and expected error lines. Two small node classes are registered with the core, so that scripts
 * can create nodes and call C++ functions on them. Variables belong to a core, while the Ruby
 * interpreter is shared by the whole process, so tests that change Ruby globals or signal handlers
 * put them back before they end. Error lines are named before the call that logs them. The last
 * tests build the complete Zeitgeist object instead of the fixture.
 */
#include "zeitgeist/scriptserver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <limits>
#include <list>
#include <stdexcept>
#include <thread>

#include "support/logcapture.h"
#include "support/signals.h"
#include "tempdir.h"
#include "zeitgeist/core.h"
#include "zeitgeist/fileserver.h"
#include "zeitgeist/zeitgeist.h"

using namespace zeitgeist;
using korvanti_test::CoreFixture;
using korvanti_test::TempDir;

namespace {

// The node that scripts act on. Its one field serves as a plain number for setValue and getValue,
// and as a 0 or 1 answer for the two signal functions.
class Counter : public Node {
public:
    int value = 0;
};

// Has no script functions of its own, so a script call on such a node succeeds only when the
// lookup goes on to the base class.
class DerivedCounter : public Counter {};

// These declare the class objects whose DefineClass follows below and which the fixture registers
// with the core.
DECLARE_CLASS(Counter)
DECLARE_CLASS(DerivedCounter)

FUNCTION(Counter, setValue) {
    int v = 0;
    // Takes exactly one argument that reads as an int. Otherwise it returns false and value keeps
    // its number: after setValue(41), setValue(2.5) gives false and leaves 41.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), v)) return false;
    obj->value = v;
    return true;
}

FUNCTION(Counter, getValue) {
    return obj->value;
}

// Describes the types and values of its arguments: "i:3 f:2.5 b:1 s:x l:2".
FUNCTION(Counter, describe) {
    (void)obj;
    std::string out;
    for (auto it = in.begin(); it != in.end(); ++it) {
        if (!out.empty()) out += " ";
        // The typed checks look at what the argument holds, without conversion, so 3 is reported
        // as an int and 2.5 as a float.
        if (const int* i = it->As<int>()) {
            out += "i:" + std::to_string(*i);
        } else if (it->As<float>() != nullptr) {
            std::string s;
            // The text comes from the parameter list's own conversion, which gives "2.5" where
            // std::to_string would give "2.500000".
            in.GetValue(it, s);
            out += "f:" + s;
        } else if (const bool* b = it->As<bool>()) {
            out += std::string("b:") + (*b ? "1" : "0");
        } else if (const std::string* s = it->As<std::string>()) {
            out += "s:" + *s;
        } else if (const ParameterList* l = in.GetList(it)) {
            // Counts the outermost elements only: [1, [2]] gives "l:2".
            out += "l:" + std::to_string(l->GetSize());
        }
    }
    return out;
}

// Runs Ruby code through the script server from inside a script function.
FUNCTION(Counter, evalInner) {
    std::string code;
    // The result is false both when the argument is no text and when the inner code fails. The
    // inner Eval runs while the outer one is still on the stack.
    return in.GetValue(in.begin(), code) && obj->GetScript()->Eval(code);
}

FUNCTION(Counter, fail) {
    (void)obj;
    // Leaves the function as a C++ exception, which the caller has to turn into a Ruby error with
    // this text.
    throw std::runtime_error("counter broke");
}

// Ends the child process of the given id and waits for it, so that its exit signal arrives while
// C++ code called by the script runs; then value is 1 when the script server reports an
// interrupt, else 0.
FUNCTION(Counter, endChild) {
    int pid = 0;
    int status = 0;
    // The order matters: the id is read first, then the child is killed, then it is waited for.
    // The first step that fails returns false and leaves value as it was. SIGKILL cannot be
    // caught, so the wait does not last as long as the child's own sleep.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), pid) || kill(pid, SIGKILL) != 0 ||
        waitpid(pid, &status, 0) != pid)
        return false;
    // Asked only after waitpid has returned, when the child is known to have ended.
    obj->value = obj->GetScript()->InterruptPending() ? 1 : 0;
    return true;
}

// Ctrl-C while C++ code called by the script runs; value as for endChild.
FUNCTION(Counter, pressCtrlC) {
    // raise returns only after the signal's handler has run, so the question on the next line
    // already sees its effect.
    raise(SIGINT);
    obj->value = obj->GetScript()->InterruptPending() ? 1 : 0;
    return true;
}

// Names the base class and the functions that scripts may call on a Counter. A new FUNCTION above
// needs its entry here as well.
void CLASS(Counter)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(Counter, setValue);
    DEFINE_FUNCTION(Counter, getValue);
    DEFINE_FUNCTION(Counter, describe);
    DEFINE_FUNCTION(Counter, evalInner);
    DEFINE_FUNCTION(Counter, fail);
    DEFINE_FUNCTION(Counter, endChild);
    DEFINE_FUNCTION(Counter, pressCtrlC);
}

void CLASS(DerivedCounter)::DefineClass() {
    // The name includes the "test/" prefix under which the fixture registers Counter; the two must
    // agree.
    AddBaseClass("test/Counter");
}

class ScriptServerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        mScript = mCore->GetScriptServer();
        // Script files are looked up below this prefix, so the files a test writes into its
        // temporary directory are the ones that Run finds.
        mCore->GetFileServer()->SetResourcePrefix(mDir.Path());
        // Counter goes in before the class that names it as its base. The prefixes make the names
        // "test/Counter" and plain "DerivedCounter", which is how the scripts below ask for them.
        mCore->RegisterClassObject(boost::shared_ptr<Class>(new CLASS(Counter)), "test/");
        mCore->RegisterClassObject(boost::shared_ptr<Class>(new CLASS(DerivedCounter)), "/");
    }

    bool Eval(const std::string& code) { return mScript->Eval(code); }

    // Gives the fallback when the variable is missing or does not convert, since GetVariable then
    // leaves its argument alone. To prove that a script set a variable, pass a fallback that
    // differs from the expected value; to prove that it did not, expect the fallback.
    template <class T>
    T Var(const std::string& name, T fallback) {
        mScript->GetVariable(name, fallback);
        return fallback;
    }

    TempDir mDir;
    boost::shared_ptr<ScriptServer> mScript;
};

TEST_F(ScriptServerTest, RunsAScriptFromThePrefixAndFromItsScriptDirectory) {
    // One file lies directly below the prefix and the other in framework/scripts, yet both are run
    // by their bare names.
    mDir.Write("top.rb", "setVar('Top.Ran', 1)\n");
    mDir.Write("framework/scripts/lib.rb", "setVar('Lib.Ran', 2)\n");

    EXPECT_TRUE(mScript->Run("top.rb"));
    EXPECT_TRUE(mScript->Run("lib.rb"));
    EXPECT_EQ(Var("Top.Ran", 0), 1);
    EXPECT_EQ(Var("Lib.Ran", 0), 2);
}

TEST_F(ScriptServerTest, AMissingScriptIsReportedAndTheServerGoesOn) {
    ExpectErrorLine("cannot find script 'nowhere.rb'");

    EXPECT_FALSE(mScript->Run("nowhere.rb"));
    EXPECT_TRUE(Eval("setVar('After.Missing', true)"));
    EXPECT_TRUE(Var("After.Missing", false));
}

// One script that must fail, with a piece of the error text that the log has to show.
struct FailingScript {
    const char* name;
    const char* code;
    const char* errorPiece;
    bool runsBefore;  // a syntax error stops the whole file before it starts
};

class FailingScriptTest : public ScriptServerTest,
                          public ::testing::WithParamInterface<FailingScript> {};

TEST_P(FailingScriptTest, IsReportedWithItsErrorAndTheServerGoesOn) {
    const FailingScript& p = GetParam();
    // The good line comes first, so whether Before.Error is set tells a file that failed while
    // running from one that was never started.
    const std::string path =
        mDir.Write("bad.rb", std::string("setVar('Before.Error', 5)\n") + p.code);
    ExpectErrorLine("(ScriptServer) ERROR: Ruby error in '" + path + "'");
    ExpectErrorLine(p.errorPiece);

    EXPECT_FALSE(mScript->Run("bad.rb"));
    // Flushed first, so that the captured text read next holds the error line.
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mErrors->Contains(p.errorPiece)) << mErrors->Text();
    // What ran before the error stays done, and the interpreter still works.
    EXPECT_EQ(Var("Before.Error", 0), p.runsBefore ? 5 : 0);
    EXPECT_TRUE(Eval("setVar('After.Error', 6)"));
    EXPECT_EQ(Var("After.Error", 0), 6);
}

// Exit matters most here: Ruby's exit raises SystemExit, and the server has to report it as a
// failed script instead of letting it end the test program. The names become parts of test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FailingScriptTest,
    ::testing::Values(FailingScript{"Raise", "raise 'boom here'\n", "boom here", true},
                      FailingScript{"SyntaxError", "def broken(\n", "syntax error", false},
                      FailingScript{"NameError", "undefinedThing.call\n", "undefinedThing", true},
                      FailingScript{"Exit", "exit 3\n", "exit", true}),
    [](const ::testing::TestParamInfo<FailingScript>& info) { return info.param.name; });

// One variable set by a script and then read from C++ as a given type.
struct VariableCase {
    const char* name;
    const char* value;  // Ruby literal
    const char* type;   // "int", "float", "bool", "string"
    bool found;
    const char* expected;  // the value read, as text
};

class VariableTest : public ScriptServerTest, public ::testing::WithParamInterface<VariableCase> {};

TEST_P(VariableTest, ReadsWithTheParameterListRules) {
    const VariableCase& p = GetParam();
    ASSERT_TRUE(Eval(std::string("setVar('Group.Name', ") + p.value + ")"));
    std::string read = "untouched";
    bool found = false;
    if (std::string(p.type) == "int") {
        // A value that none of the int cases expects, so a failed read that still wrote to the
        // variable would show.
        int v = -7;
        found = mScript->GetVariable("Group.Name", v);
        if (found)
            read = std::to_string(v);
        else
            EXPECT_EQ(v, -7);
    } else if (std::string(p.type) == "float") {
        float v = -7.0f;
        found = mScript->GetVariable("Group.Name", v);
        if (found)
            read = std::to_string(v);
        else
            EXPECT_EQ(v, -7.0f);
    } else if (std::string(p.type) == "bool") {
        bool v = false;
        found = mScript->GetVariable("Group.Name", v);
        if (found) read = v ? "true" : "false";
    } else {
        // Copied to read whether or not the variable was found; a failed read would leave the
        // starting text.
        std::string v = "untouched";
        found = mScript->GetVariable("Group.Name", v);
        read = v;
    }
    EXPECT_EQ(found, p.found);
    // For a failed read the expected text is empty and is not compared.
    if (p.found) {
        EXPECT_EQ(read, p.expected);
    }
}

// Reading converts where nothing is lost: the Integer 3100 reads as a float, which std::to_string
// prints as "3100.000000", and the text '42' reads as the int 42. The float 2.5 and the value true
// are refused as ints.
INSTANTIATE_TEST_SUITE_P(
    Types, VariableTest,
    ::testing::Values(VariableCase{"IntAsInt", "3100", "int", true, "3100"},
                      VariableCase{"IntAsFloat", "3100", "float", true, "3100.000000"},
                      VariableCase{"FloatAsFloat", "30.5", "float", true, "30.500000"},
                      VariableCase{"FloatIsNoInt", "2.5", "int", false, ""},
                      VariableCase{"BoolAsBool", "true", "bool", true, "true"},
                      VariableCase{"BoolIsNoInt", "true", "int", false, ""},
                      VariableCase{"TextAsText", "'korvan'", "string", true, "korvan"},
                      VariableCase{"NumericTextAsInt", "'42'", "int", true, "42"},
                      VariableCase{"IntAsText", "12", "string", true, "12"},
                      VariableCase{"NegativeInt", "-3", "int", true, "-3"}),
    [](const ::testing::TestParamInfo<VariableCase>& info) { return info.param.name; });

TEST_F(ScriptServerTest, AMissingVariableLeavesTheValueUntouched) {
    // None of these starting values is zero, false or empty, so a read that reset its argument on
    // failure would be noticed.
    int i = 3100;
    float f = 1.5f;
    bool b = true;
    std::string s = "keep";
    EXPECT_FALSE(mScript->GetVariable("Agent.Missing", i));
    EXPECT_FALSE(mScript->GetVariable("Agent.Missing", f));
    EXPECT_FALSE(mScript->GetVariable("Agent.Missing", b));
    EXPECT_FALSE(mScript->GetVariable("Agent.Missing", s));
    EXPECT_EQ(i, 3100);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "keep");
}

TEST_F(ScriptServerTest, VariablesSetInCppAreSeenByScripts) {
    mScript->SetVariable("Agent.Port", 3200);
    mScript->SetVariable("Agent.Host", std::string("127.0.0.1"));
    // The addition works only if the port arrives as a Ruby number: 3200 + 1 gives 3201. The next
    // line does the same for text with a string concatenation, and the one after shows that an
    // unset variable reads as nil and raises nothing.
    ASSERT_TRUE(Eval("setVar('Check.Port', getVar('Agent.Port') + 1)"));
    ASSERT_TRUE(Eval("setVar('Check.Host', getVar('Agent.Host') + '!')"));
    ASSERT_TRUE(Eval("setVar('Check.Nil', getVar('Agent.Unset').nil?)"));
    EXPECT_EQ(Var("Check.Port", 0), 3201);
    EXPECT_EQ(Var("Check.Host", std::string()), "127.0.0.1!");
    EXPECT_TRUE(Var("Check.Nil", false));
}

TEST_F(ScriptServerTest, EachCoreHasItsOwnVariables) {
    boost::shared_ptr<Core> other = Core::Create();
    other->GetLogServer()->RemoveAllStreams();
    // Both cores run their code in the same Ruby interpreter, yet the variable goes to the core
    // whose script server evaluated it.
    ASSERT_TRUE(other->GetScriptServer()->Eval("setVar('Other.Only', 1)"));
    int v = 0;
    EXPECT_FALSE(mScript->GetVariable("Other.Only", v));
    EXPECT_TRUE(other->GetScriptServer()->GetVariable("Other.Only", v));
    other->Shutdown();
}

TEST_F(ScriptServerTest, SetVarRefusesBadNamesAndValues) {
    ExpectErrorLine("not of the form Group.Name");
    ExpectErrorLine("takes an Integer, Float, true, false or String");
    ExpectErrorLine("Ruby error");

    EXPECT_FALSE(Eval("setVar('NoGroup', 1)"));
    EXPECT_FALSE(Eval("setVar('Group.List', [1, 2])"));
    // 2**40 is 1099511627776, more than a 32-bit int holds. It is refused, not cut down.
    EXPECT_FALSE(Eval("setVar('Group.Big', 2**40)"));
    // A refused setVar leaves no entry behind, not even an empty one.
    const zeitgeist::Value* none = mScript->FindVariable("Group.List");
    EXPECT_EQ(none, nullptr);
}

// Ruby code with the type and the text that its last value must have in C++.
struct EvalCase {
    const char* name;
    const char* code;
    GCValue::EType type;
    const char* text;  // value as text
};

class EvalTest : public ScriptServerTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(EvalTest, GivesTheValueOfTheCode) {
    const EvalCase& p = GetParam();
    GCValue result;
    ASSERT_TRUE(mScript->Eval(p.code, result));
    ASSERT_EQ(result.GetType(), p.type);
    std::string text;
    int i = 0;
    float f = 0.0f;
    bool b = false;
    // The first getter that succeeds supplies the text; a string needs no further conversion,
    // hence the empty branch. Nil satisfies none of them and leaves the text empty, as the nil
    // cases expect.
    if (result.GetString(text)) {
    } else if (result.GetInt(i)) {
        text = std::to_string(i);
    } else if (result.GetFloat(f)) {
        text = std::to_string(f);
    } else if (result.GetBool(b)) {
        text = b ? "true" : "false";
    }
    EXPECT_EQ(text, p.text);
}

// 2**31 is one more than the largest 32-bit int, 2147483647, so it comes back as a float; being a
// power of two, it is held exactly. An array has no counterpart among the result types and comes
// back as nil, while the Eval still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Values, EvalTest,
    ::testing::Values(EvalCase{"Int", "1 + 2", GCValue::eInt, "3"},
                      EvalCase{"Float", "1.25 * 2", GCValue::eFloat, "2.500000"},
                      EvalCase{"Text", "'kor' + 'van'", GCValue::eString, "korvan"},
                      EvalCase{"Symbol", ":abc", GCValue::eString, "abc"},
                      EvalCase{"Bool", "3 > 2", GCValue::eBool, "true"},
                      EvalCase{"Nil", "nil", GCValue::eNil, ""},
                      EvalCase{"BigIntIsFloat", "2**31", GCValue::eFloat, "2147483648.000000"},
                      EvalCase{"ArrayIsNil", "[1, 2]", GCValue::eNil, ""}),
    [](const ::testing::TestParamInfo<EvalCase>& info) { return info.param.name; });

TEST_F(ScriptServerTest, AFailingEvalIsReportedAndLeavesTheResult) {
    ExpectErrorLine("(ScriptServer) ERROR: Ruby error in '(eval)'");
    ExpectErrorLine("ZeroDivisionError");
    // Holds a value beforehand to show that a failed Eval does not write to its result.
    GCValue result(7);
    EXPECT_FALSE(mScript->Eval("1 / 0", result));
    int i = 0;
    EXPECT_TRUE(result.GetInt(i));
    EXPECT_EQ(i, 7);
}

TEST_F(ScriptServerTest, ScriptsCreateNodesAndCallFunctionsOfTheirBaseClasses) {
    // The value goes through both lookups: setValue(41) is called on the new node, getValue on the
    // node found by its path, and 41 + 1 gives 42. The last call passes 2.5, which setValue
    // refuses, so the script receives false and the node keeps 41.
    ASSERT_TRUE(
        Eval("n = new('DerivedCounter', '/usr/things/c1')\n"
             "n.setValue(41)\n"
             "setVar('Test.Value', get('/usr/things/c1').getValue + 1)\n"
             "setVar('Test.Set', n.setValue(2.5))\n"));
    boost::shared_ptr<DerivedCounter> node =
        boost::dynamic_pointer_cast<DerivedCounter>(mCore->Get("/usr/things/c1"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->value, 41);
    EXPECT_EQ(Var("Test.Value", 0), 42);
    EXPECT_FALSE(Var("Test.Set", true));
}

TEST_F(ScriptServerTest, FunctionArgumentsKeepTheirTypes) {
    // A symbol arrives as a string, and the nested array counts as two elements.
    ASSERT_TRUE(
        Eval("setVar('Test.Args', new('test/Counter', '/c').describe(3, 2.5, true, 'x', "
             ":sym, [1, [2]]))"));
    EXPECT_EQ(Var("Test.Args", std::string()), "i:3 f:2.5 b:1 s:x s:sym l:2");
}

TEST_F(ScriptServerTest, LookupsOfMissingNodesAndClassesGiveNil) {
    // Only the unknown class is logged. Looking up a missing node is an ordinary question,
    // answered with nil.
    ExpectErrorLine("unknown class 'NoSuchClass'");
    ASSERT_TRUE(
        Eval("setVar('Test.Get', get('/no/such/node').nil?)\n"
             "setVar('Test.New', new('NoSuchClass', '/x/y').nil?)\n"));
    EXPECT_TRUE(Var("Test.Get", false));
    EXPECT_TRUE(Var("Test.New", false));
    EXPECT_FALSE(mCore->Get("/x/y"));
}

// A path reads "." as the node itself and ".." as its parent: no script gives a node either name.
struct RefusedName {
    const char* name;
    const char* code;       // true when the script's renaming or new node was taken
    const char* errorLine;  // "" for none
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it, the struct
// would be printed as raw bytes, whose pointers can differ from run to run.
void PrintTo(const RefusedName& c, std::ostream* os) {
    *os << c.name;
}

class RefusedNameTest : public ScriptServerTest,
                        public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedNameTest, TheNodeKeepsItsNameAndNoNodeGetsIt) {
    const RefusedName& c = GetParam();
    if (*c.errorLine != '\0') ExpectErrorLine(c.errorLine);
    ASSERT_TRUE(Eval("new('test/Counter', '/usr/c')"));
    const boost::shared_ptr<Leaf> node = mCore->Get("/usr/c");
    ASSERT_TRUE(node);
    // Each case's code gives false when the name was refused, and the fallback true below makes
    // sure that this false really came from the script.
    ASSERT_TRUE(Eval(std::string("setVar('Test.Done', ") + c.code + ")"));
    EXPECT_FALSE(Var("Test.Done", true));
    EXPECT_EQ(node->GetFullPath(), "/usr/c/");
    // The same node must still be at its old path, neither moved nor replaced.
    EXPECT_EQ(mCore->Get("/usr/c"), node);
    std::list<boost::shared_ptr<Leaf>> all;
    mCore->GetRoot()->ListChildrenSupportingClass<Leaf>(all);
    for (const auto& leaf : all)
        EXPECT_TRUE(leaf->GetName() != "." && leaf->GetName() != "..") << leaf->GetFullPath();
    if (*c.errorLine != '\0') {
        EXPECT_TRUE(mErrors->Contains(c.errorLine));
    }
}

// new gives nil when it cannot install the node, so "nil != new(...)" is false for a refusal. A
// refused setName only returns false, so those cases expect no error line.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedNameTest,
    ::testing::Values(
        RefusedName{"RenameToItself", "get('/usr/c').setName('.')", ""},
        RefusedName{"RenameToItsParent", "get('/usr/c').setName('..')", ""},
        RefusedName{"NewNamedAsItsDirectory", "nil != new('test/Counter', '/usr/c/.')",
                    "(Core) ERROR: cannot install at '/usr/c/.'"},
        RefusedName{"NewNamedAsTheParentOfItsDirectory", "nil != new('test/Counter', '/usr/c/..')",
                    "(Core) ERROR: cannot install at '/usr/c/..'"},
        RefusedName{"NewInADirectoryAboveTheRoot", "nil != new('test/Counter', '/../c')",
                    "(Core) ERROR: cannot install at '/../c'"}),
    [](const ::testing::TestParamInfo<RefusedName>& info) { return info.param.name; });

TEST_F(ScriptServerTest, ScriptFunctionErrorsBecomeRubyErrors) {
    ExpectErrorLine("Ruby error");
    ExpectErrorLine("no script function 'nope' for /c/ (class test/Counter)");
    ExpectErrorLine("argument 1 of 'setValue'");
    ExpectErrorLine("C++ exception: counter broke");

    // The node is created before the unknown call raises, and it stays in the tree, so the next
    // lines can fetch it with get.
    EXPECT_FALSE(Eval("new('test/Counter', '/c').nope(1)"));
    // nil is refused as an argument, with an error that gives its position, instead of reaching
    // C++ as some default value.
    EXPECT_FALSE(Eval("get('/c').setValue(nil)"));
    EXPECT_FALSE(Eval("get('/c').fail"));
    // A script can rescue them like any Ruby error.
    EXPECT_TRUE(
        Eval("begin; get('/c').nope; rescue NoMethodError; setVar('Test.Rescued', 1); end"));
    EXPECT_EQ(Var("Test.Rescued", 0), 1);
}

// Values handed to C++ whose conversion must stop with a Ruby error instead of overflowing the
// stack or narrowing a double that no float holds.
struct RefusedArgument {
    const char* name;
    const char* code;  // defines v
    const char* errorPiece;
};

class RefusedArgumentTest : public ScriptServerTest,
                            public ::testing::WithParamInterface<RefusedArgument> {};

TEST_P(RefusedArgumentTest, RaisesATypeErrorTheScriptCanRescue) {
    // The script rescues the error itself, so the Eval succeeds and the message is handed over in
    // a variable. The rescue names TypeError, so an error of an unrelated class would make the
    // Eval fail.
    ASSERT_TRUE(Eval(std::string(GetParam().code) +
                     "\nbegin\n  new('test/Counter', '/c').describe(v)\n"
                     "rescue TypeError => e\n  setVar('Test.Error', e.message)\nend"));
    EXPECT_NE(Var("Test.Error", std::string()).find(GetParam().errorPiece), std::string::npos)
        << Var("Test.Error", std::string());
}

// 65 wraps make an array one level deeper than the bound of 64. The case with 300000 levels would
// exhaust the stack if the conversion followed it to the end. 1e300 is a valid Ruby Float but far
// above the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedArgumentTest,
    ::testing::Values(
        RefusedArgument{"OneLevelTooDeep", "v = 1; 65.times { v = [v] }", "deeper than 64"},
        RefusedArgument{"VeryDeep", "v = 1; 300000.times { v = [v] }", "deeper than 64"},
        RefusedArgument{"HoldsItself", "v = [1]; v << v", "holds itself"},
        RefusedArgument{"HoldsItselfFurtherDown", "v = [[1]]; v[0] << v", "holds itself"},
        RefusedArgument{"BeyondTheFloatRange", "v = 1e300", "beyond the float range"}),
    [](const ::testing::TestParamInfo<RefusedArgument>& info) { return info.param.name; });

TEST_F(ScriptServerTest, ArraysUpToTheDepthBoundAndSharedOnesAreTaken) {
    // The counterpart of the refused cases: exactly 64 levels pass, an array that appears twice
    // side by side is no cycle, 3.4e38 still fits below the float maximum, and infinity is a value
    // that a float has.
    ASSERT_TRUE(
        Eval("v = 1; 64.times { v = [v] }\nshared = [2]\n"
             "setVar('Test.Args', new('test/Counter', '/c').describe(v, [shared, shared], "
             "3.4e38, Float::INFINITY))"));
    EXPECT_EQ(Var("Test.Args", std::string()), "l:1 l:2 f:3.4e+38 f:inf");
}

TEST_F(ScriptServerTest, AVariableBeyondTheFloatRangeIsRefused) {
    ExpectErrorLine("Ruby error");
    ExpectErrorLine("beyond the float range");
    ASSERT_TRUE(Eval("setVar('Agent.ThinkingTime', 20.0)"));
    // The refusal comes before anything is stored, so the variable keeps the 20.0 from the line
    // above.
    EXPECT_FALSE(Eval("setVar('Agent.ThinkingTime', 1e300)"));
    EXPECT_FLOAT_EQ(Var("Agent.ThinkingTime", 0.0f), 20.0f);
}

TEST_F(ScriptServerTest, AResultWhoseConversionRaisesIsAFailedEval) {
    // A huge Integer warns through Ruby while it is converted; here the warning raises.
    ExpectErrorLine("(ScriptServer) ERROR: Ruby error in '(eval)'");
    ExpectErrorLine("warned");
    GCValue result(7);
    // 10**400 is beyond the range of a double, so converting it warns, and the redefined
    // Warning.warn turns that into an exception. The code itself has finished by then: the error
    // arises while its result is being converted, and it must still count as a failure and leave
    // the 7 in place.
    EXPECT_FALSE(
        mScript->Eval("$VERBOSE = true\ndef Warning.warn(*) = raise('warned')\n10**400", result));
    // Takes the override away again, since it would otherwise stay in the interpreter for later
    // tests. The same number then converts to infinity.
    ASSERT_TRUE(Eval("$VERBOSE = false\nclass << Warning; remove_method :warn; end"));
    int i = 0;
    EXPECT_TRUE(result.GetInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(mScript->Eval("10**400", result));
    float f = 0.0f;
    EXPECT_TRUE(result.GetFloat(f));
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
}

// Counts the SIGINTs that reach the program's own handler. volatile sig_atomic_t is the type that
// the C standard lets a signal handler write to.
volatile std::sig_atomic_t gSigInts = 0;

extern "C" void CountSigInt(int) {
    gSigInts = gSigInts + 1;
}

// Ctrl-C belongs to the program: it ends a looping script and reaches the program's own handler,
// and a script's INT trap ends with the script.
TEST_F(ScriptServerTest, CtrlCEndsALoopingScriptAndStaysTheProgramsAfterATrap) {
    ExpectErrorLine("Ruby error");
    ExpectErrorLine("Interrupt");
    struct sigaction count {};
    count.sa_handler = CountSigInt;
    sigemptyset(&count.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGINT, &count, &previous), 0);
    gSigInts = 0;

    // The signal has to go to the thread that runs the script, so its id is taken here and not in
    // the helper thread.
    const pthread_t main = pthread_self();
    std::thread ctrlC([main] {
        // Gives the endless loop time to start.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pthread_kill(main, SIGINT);
    });
    EXPECT_FALSE(Eval("loop { }"));
    ctrlC.join();
    // One Ctrl-C does both: it ended the script and was counted by the program's handler.
    EXPECT_EQ(gSigInts, 1);

    ASSERT_TRUE(Eval("trap('INT') { setVar('Test.Trapped', 1) }"));
    // The script that set the trap is over, so this signal goes to the program's handler and the
    // count rises to 2. The next Eval would give a trap still waiting in Ruby its chance to run;
    // Test.Trapped stays 0.
    pthread_kill(main, SIGINT);
    EXPECT_EQ(gSigInts, 2);
    EXPECT_TRUE(Eval("setVar('Test.After', 1)"));
    EXPECT_EQ(Var("Test.Trapped", 0), 0);
    EXPECT_EQ(Var("Test.After", 0), 1);
    sigaction(SIGINT, &previous, nullptr);
}

// The end of a script writes out what Ruby holds of its output; a Ctrl-C ends that write when a
// full pipe holds it up, even after the script failed: the program acts on the Ctrl-C, and the
// error line names it rather than the script's error.
TEST_F(ScriptServerTest, CtrlCEndsTheWriteOfTheOutputThatAFullPipeHoldsUp) {
    ExpectErrorLine("Interrupt");
    korvanti_test::ScopedSignalHandler program(SIGINT, CountSigInt);
    ASSERT_TRUE(program.Installed());
    gSigInts = 0;
    int fds[2];
    // With both ends non-blocking, the script can fill the pipe until a write would block, and the
    // reads here return at once when the pipe is empty.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    // Passes the write end to Ruby as a plain number, from which the script makes its $stdout.
    mScript->SetVariable("Test.Pipe", fds[1]);

    const pthread_t main = pthread_self();
    std::atomic<bool> ended{false};
    std::thread ctrlC([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Skipped if the Eval has already returned, as the signal would then interrupt nothing.
        if (!ended) pthread_kill(main, SIGINT);
        // Should the Ctrl-C not end the write, the pipe is drained so that the test ends.
        const auto drainAt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        char buffer[4096];
        while (!ended) {
            // The time is tested first, so nothing is read from the pipe during the first five
            // seconds. An earlier read would make room and let the held write finish without the
            // Ctrl-C.
            if (std::chrono::steady_clock::now() < drainAt ||
                read(fds[0], buffer, sizeof(buffer)) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The loop fills the pipe, so the text printed next stays in Ruby's buffer, and raise makes
    // the script fail. The write at the script's end then waits for the full pipe until the signal
    // arrives.
    EXPECT_FALSE(
        Eval("$stdout = IO.for_fd(getVar('Test.Pipe'))\n"
             "loop { $stdout.write_nonblock('x' * 4096) } rescue IO::WaitWritable\n"
             "print 'held back'\n"
             "raise 'broken'"));
    ended = true;
    ctrlC.join();
    EXPECT_EQ(gSigInts, 1);

    char buffer[4096];
    // Empties the pipe, because closing $stdout writes out what Ruby still buffers and would
    // otherwise be held up again.
    while (read(fds[0], buffer, sizeof(buffer)) > 0) {
    }
    // Closing the Ruby object also closes the write end, so only the read end is left to close
    // here. $stdout is put back for the tests that follow.
    EXPECT_TRUE(Eval("$stdout.close\n$stdout = STDOUT"));
    close(fds[0]);
}

// Ruby queues a child's exit with the signals it traps; only Ctrl-C is an interrupt for the C++
// code a script calls, and only until the script that it ends is over.
TEST_F(ScriptServerTest, OnlyCtrlCIsAnInterruptForTheCodeAScriptCalls) {
    korvanti_test::ScopedSignalHandler program(SIGINT, CountSigInt);
    ASSERT_TRUE(program.Installed());
    gSigInts = 0;
    // A global keeps the reference from one Eval to the next. spawn returns the child's process
    // id, which endChild takes as its argument.
    ASSERT_TRUE(Eval("$c = new('test/Counter', '/c')\n$c.endChild(spawn('sleep', '60'))"));
    // The node tree keeps the node alive, so this reference stays valid and shows each later
    // change of value.
    const Counter& counter = static_cast<const Counter&>(*mCore->Get("/c"));
    EXPECT_EQ(counter.value, 0);

    ExpectErrorLine("Ruby error");
    ExpectErrorLine("Interrupt");
    // The function itself finishes and stores 1; the interrupt then ends the script that called
    // it, so the Eval fails.
    EXPECT_FALSE(Eval("$c.pressCtrlC"));
    EXPECT_EQ(counter.value, 1);
    EXPECT_EQ(gSigInts, 1);

    // value goes from 1 back to 0, which shows that the earlier Ctrl-C did not stay pending for
    // the next script.
    ASSERT_TRUE(Eval("$c.endChild(spawn('sleep', '60'))"));
    EXPECT_EQ(counter.value, 0);
    ASSERT_TRUE(Eval("$c = nil"));
}

TEST_F(ScriptServerTest, AReferenceToARemovedNodeFailsCleanly) {
    ExpectErrorLine("Ruby error");
    ExpectErrorLine("called on a node that is gone");
    ASSERT_TRUE(Eval("$kept = new('test/Counter', '/gone/c')"));
    // The script's reference does not keep the node alive: once it is unlinked, it is gone, and
    // the next call through $kept raises an error.
    mCore->Get("/gone/c")->Unlink();
    EXPECT_FALSE(Eval("$kept.getValue"));
    ASSERT_TRUE(Eval("$kept = nil"));
}

TEST_F(ScriptServerTest, ScriptFunctionsMayRunScriptsThemselves) {
    // The second statement shows that the outer script goes on after the nested Eval has returned.
    ASSERT_TRUE(
        Eval("new('test/Counter', '/c').evalInner(\"setVar('Inner.Ran', 1)\")\n"
             "setVar('Outer.Ran', 2)"));
    EXPECT_EQ(Var("Inner.Ran", 0), 1);
    EXPECT_EQ(Var("Outer.Ran", 0), 2);
}

TEST(ZeitgeistTest, BuildsTheCoreServersAndRunsTheBootstrapScript) {
    // The path is relative, so what it refers to depends on the directory the test is run from.
    Zeitgeist zg("../../");
    boost::shared_ptr<Core> core = zg.GetCore();
    EXPECT_TRUE(boost::dynamic_pointer_cast<LogServer>(core->Get("/sys/server/log")));
    EXPECT_TRUE(boost::dynamic_pointer_cast<ScriptServer>(core->Get("/sys/server/script")));
    EXPECT_TRUE(boost::dynamic_pointer_cast<FileServer>(core->Get("/sys/server/file")));
    EXPECT_TRUE(core->GetClass("zeitgeist/Node"));

    // The bootstrap script defines the soccer-variable helper.
    ASSERT_TRUE(core->GetScriptServer()->Eval("addSoccerVar('FieldLength', 30.0)"));
    float length = 0.0f;
    // The script gave only 'FieldLength'; the helper puts it in the Soccer group.
    EXPECT_TRUE(core->GetScriptServer()->GetVariable("Soccer.FieldLength", length));
    EXPECT_EQ(length, 30.0f);
}

// The interpreter's start puts Ruby's signal handlers in place for a moment; a signal that comes
// then is still the process's. Here SIGINT waits blocked from the process's start and arrives
// when the interpreter's start unblocks every signal.
TEST(ZeitgeistTest, ASignalWhileTheInterpreterStartsReachesTheProcess) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child runs the test program afresh, so the interpreter really starts
    // inside it. A plain fork would inherit one that earlier tests had already started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SIGINT has its default action and is blocked before it is raised, so it stays pending until
    // the constructor unblocks it, and then it must kill the child. If the signal were lost, the
    // child would reach exit(0) and the check would fail.
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_DFL);
            sigset_t intOnly;
            sigemptyset(&intOnly);
            sigaddset(&intOnly, SIGINT);
            pthread_sigmask(SIG_BLOCK, &intOnly, nullptr);
            raise(SIGINT);
            Zeitgeist zg("../../");
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
    // The flag is global to GoogleTest, so the former style is put back for other tests.
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(ZeitgeistTest, RepeatedConstructionsShareOneInterpreter) {
    for (int i = 0; i < 3; ++i) {
        // Destroyed at the end of each round, so the second and third rounds show that scripts
        // still work after an earlier object has gone. The sums are 6, 7 and 8.
        Zeitgeist zg("../../");
        GCValue v;
        ASSERT_TRUE(
            zg.GetCore()->GetScriptServer()->Eval("[1, 2, 3].sum + " + std::to_string(i), v));
        int sum = 0;
        EXPECT_TRUE(v.GetInt(sum));
        EXPECT_EQ(sum, 6 + i);
    }
}

}  // namespace
