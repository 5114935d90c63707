/*
 * Checks how scene text becomes a tree of nodes below "/usr/root", which method calls it makes,
 * which log lines it writes, and how the reading ends on errors, bounds and interrupts. The base
 * fixture registers two test classes and adds functions to the Transform class; the recording ones
 * write each call to a global list, so that a test can compare tree, calls and error lines with
 * what it expects. Functions of the Transform class run while the text is read, those that only a
 * Recorder has run after it, and the order of the list shows the difference. Expected error lines
 * are announced before the import and looked for in TearDown. The call list and the interrupt flag
 * are global, so the fixtures reset them between tests.
 */
#include "plugin/rubysceneimporter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/tempdir.h"
#include "oxygen/basenode.h"
#include "oxygen/oxygen.h"
#include "oxygen/sceneserver.h"
#include "oxygen/simulationserver.h"
#include "oxygen/transform.h"
#include "sexp/sexp.h"
#include "support/logcapture.h"
#include "support/signals.h"
#include "zeitgeist/fileserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

using korvanti_test::LogCapture;
using korvanti_test::TempDir;
using zeitgeist::ParameterList;

// Every recorded call, in the order the calls ran: "<node name> <function> <arguments>".
std::vector<std::string> gCalls;

// Writes one line per call, for example "t mark 1 2 3" for (mark 1 2 3) on a node named t. The
// cast needs obj to be a Leaf, which holds for the nodes whose functions are registered here.
void Record(zeitgeist::Object* obj, const std::string& function, const ParameterList& in) {
    std::string line = static_cast<zeitgeist::Leaf*>(obj)->GetName() + " " + function;
    for (auto it = in.begin(); it != in.end(); ++it) {
        // Declared inside the loop, so that an argument starts from an empty string and cannot
        // show the text of the one before it. An empty argument still adds its blank: (note (join
        // a $x b) (join) ...) gives two blanks in a row.
        std::string text;
        in.GetValue(it, text);
        line += " " + text;
    }
    gCalls.push_back(line);
}

// A function that records its calls under its name and answers true.
template <const char* kName>
zeitgeist::GCValue Records(zeitgeist::Object* obj, const ParameterList& in) {
    // The answer is true whatever the arguments are, so a call recorded this way does not count as
    // refused by the importer.
    Record(obj, kName, in);
    return true;
}
// The names are arrays with a place of their own because a string literal cannot be a template
// argument; Records takes the array's address as kName.
const char kMark[] = "mark";
const char kNote[] = "note";
// the expansions of the abbreviated method names
const char kAttach[] = "attach";
// The Transform family has a function of this name too, but on a Recorder the recording one is
// found, so the abbreviation test can see the expanded name in the call list.
const char kSetLocalTransform[] = "setLocalTransform";
const char kSetScale[] = "setScale";
const char kSetMaterial[] = "setMaterial";

// Functions of the Transform family that the fixture adds ("mark" too): they run at once.
zeitgeist::GCValue ThrowNow(zeitgeist::Object*, const ParameterList&) {
    // The exception has to pass through the lists and imports that are open at the time; the test
    // of failed imports expects it to reach the caller as a std::runtime_error.
    throw std::runtime_error("thrown by a scene's call");
}
zeitgeist::GCValue Interrupt(zeitgeist::Object*, const ParameterList&) {
    // Sets the interrupt flag without a real signal, so the effect is there when the call returns
    // and the importer's next check can see it.
    oxygen::SimulationServer::QuitFromSignal();
    return true;
}
zeitgeist::GCValue RaiseSigInt(zeitgeist::Object*, const ParameterList&) {
    // A real signal, for the tests in which Ruby handles SIGINT. raise() returns only after the
    // handler has run, so the signal has arrived before the importer reads on.
    raise(SIGINT);
    return true;
}
zeitgeist::GCValue UnlinkItself(zeitgeist::Object* obj, const ParameterList&) {
    // Takes the node out of its parent while a delta scene is still walking that parent's
    // children, which shifts the later children down by one.
    static_cast<zeitgeist::Leaf*>(obj)->Unlink();
    return true;
}
// Answers false for a node without children, which the importer would report as a failed call; the
// scenes here therefore call it only on nodes that have a child.
zeitgeist::GCValue DropFirstChild(zeitgeist::Object* obj, const ParameterList&) {
    auto* node = dynamic_cast<zeitgeist::Node*>(obj);
    if (node == nullptr || node->GetNumberOfChildren() == 0) return false;
    // A copy of the pointer, not a reference into the list: the child stays alive, and the
    // argument stays valid, while the parent drops its own reference.
    const boost::shared_ptr<zeitgeist::Leaf> first = *node->begin();
    return node->RemoveChildReference(first);
}
// Ends the child process whose id a script put in "Test.Child" and waits for it, so that its
// exit signal arrives during the import.
zeitgeist::GCValue EndChild(zeitgeist::Object* obj, const ParameterList&) {
    // Stays 0 if the variable cannot be read. The order of the conditions below matters then,
    // since kill() with 0 would signal the whole process group of the test.
    int pid = 0;
    int status = 0;
    // Waiting for the child makes sure that it has ended, and that its exit was signalled, before
    // the import goes on. A failure of one of the three steps makes the call a refused one.
    return obj->GetScript()->GetVariable("Test.Child", pid) && kill(pid, SIGKILL) == 0 &&
           waitpid(pid, &status, 0) == pid;
}

// A scene node whose functions the Transform family lacks (but "setLocalTransform"): their calls
// wait for the end of the import.
class Recorder : public oxygen::BaseNode {};
DECLARE_CLASS(Recorder)
FUNCTION(Recorder, refuse) {
    // The call is recorded before it is refused, so a test can tell a call that was made and
    // failed from one that was never made.
    Record(obj, "refuse", in);
    return false;
}
// Refuses with a line of its own, as a setter that names the value it refuses.
FUNCTION(Recorder, complain) {
    Record(obj, "complain", in);
    // The importer must not add its own "method ... failed" line after this one; the case
    // ACallThatSaysWhyItIsRefusedIsNotReportedAgain relies on it.
    obj->GetLog()->Error() << "(Recorder) ERROR: '" << obj->GetFullPath() << "' complains\n";
    return false;
}
FUNCTION(Recorder, nothing) {
    // An empty value is no refusal: the case with refused calls expects an error line for "refuse"
    // but none for "nothing".
    Record(obj, "nothing", in);
    return zeitgeist::GCValue();
}
// Ctrl-C, from a call that waits for the end of the read.
FUNCTION(Recorder, stop) {
    // Recorded before the flag is set, so the list ends with "r stop" when the importer drops the
    // calls queued behind it.
    Record(obj, "stop", in);
    oxygen::SimulationServer::QuitFromSignal();
    return true;
}
// The base class gives a Recorder the functions of a scene node that the scenes use, such as
// setName and importScene; the functions added here are the ones a test can watch.
void CLASS(Recorder)::DefineClass() {
    AddBaseClass("oxygen/BaseNode");
    // The instances of Records share one function type, so the pairs have one type and the braces
    // can form a list to loop over.
    for (const auto& function :
         {std::make_pair(kNote, &Records<kNote>), std::make_pair(kAttach, &Records<kAttach>),
          std::make_pair(kSetLocalTransform, &Records<kSetLocalTransform>),
          std::make_pair(kSetScale, &Records<kSetScale>),
          std::make_pair(kSetMaterial, &Records<kSetMaterial>)})
        AddFunction(function.first, function.second);
    DEFINE_FUNCTION(Recorder, refuse);
    DEFINE_FUNCTION(Recorder, complain);
    DEFINE_FUNCTION(Recorder, nothing);
    DEFINE_FUNCTION(Recorder, stop);
}

// A node that is no scene node.
class Plain : public zeitgeist::Leaf {};
DECLARE_CLASS(Plain)
void CLASS(Plain)::DefineClass() {
    // Leaf is the base and not BaseNode, so the class can be found and created by name but the
    // importer has to turn the object down.
    AddBaseClass("zeitgeist/Leaf");
}

// C is the class object, as CLASS(Recorder), not the node type. Registering at "/" lets the tests
// name the class without a directory, as in CreateNode("Recorder", ...).
template <class C>
void Register(zeitgeist::Core& core) {
    core.RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new C()), "/");
}

// Common ground of the tests: a core with the scene server, the importer below it, an empty
// temporary directory for scene files, and a Recorder as the root that scenes are imported under.
class RubySceneImporterTest : public korvanti_test::CoreFixture {
protected:
    // The order counts: the oxygen classes come before the Recorder that derives from one of them
    // and before the Transform class is looked up, and the importer's class is registered before
    // the scene server is asked to create it.
    void SetUp() override {
        CoreFixture::SetUp();
        oxygen::Oxygen classes(mCore);
        Register<CLASS(RubySceneImporter)>(*mCore);
        Register<CLASS(Recorder)>(*mCore);
        Register<CLASS(Plain)>(*mCore);
        // The functions go into the class object, so nodes of the class created later by a scene
        // have them as well as their own.
        const auto transform = mCore->GetClass("oxygen/Transform");
        transform->AddFunction(kMark, &Records<kMark>);
        transform->AddFunction("throwNow", &ThrowNow);
        transform->AddFunction("interrupt", &Interrupt);
        transform->AddFunction("raiseSigInt", &RaiseSigInt);
        transform->AddFunction("dropFirstChild", &DropFirstChild);
        transform->AddFunction("endChild", &EndChild);
        transform->AddFunction("unlinkItself", &UnlinkItself);
        // Lets scenes and tests name files relative to the temporary directory. The path ends in a
        // separator, as the tests build full names by appending the file name to it.
        mCore->GetFileServer()->SetResourcePrefix(mDir.Path());
        mScene = boost::dynamic_pointer_cast<oxygen::SceneServer>(
            mCore->CreateNode("oxygen/SceneServer", "/sys/server/scene"));
        // Creates the importer as a child of the scene server under its class name, which is the
        // path the next statement looks it up by.
        ASSERT_TRUE(mScene && mScene->InitSceneImporter("RubySceneImporter"));
        mImporter = boost::dynamic_pointer_cast<RubySceneImporter>(
            mCore->Get("/sys/server/scene/RubySceneImporter"));
        // The root is a Recorder itself, so calls at the top level of a scene are seen too: (note
        // x) there is recorded as "root note x".
        mRoot = boost::dynamic_pointer_cast<oxygen::BaseNode>(
            mCore->CreateNode("Recorder", "/usr/root"));
        ASSERT_TRUE(mImporter && mRoot);
        // The list is global and would otherwise still hold the calls of the test before.
        gCalls.clear();
    }

    void TearDown() override {
        // The lines have to reach the capture before it is searched, and the search has to come
        // before the base fixture ends the core. The checks do not return early, so the base's
        // TearDown runs even when a line was not found.
        mCore->GetLogServer()->Flush();
        for (const std::string& piece : mLogged)
            EXPECT_TRUE(mErrors->Contains(piece)) << "not logged: " << piece;
        CoreFixture::TearDown();
    }

    /** An error line that must appear (and may). */
    void ExpectLogged(const std::string& piece) {
        // The base fixture is told that the line is allowed, and the list remembers that it is
        // required. Call it before the import that writes the line.
        ExpectErrorLine(piece);
        mLogged.push_back(piece);
    }

    // Hands the text to the importer directly, without the scene server, so a text that is refused
    // gets no "(SceneServer)" line. A list passed in is the one the scene works on and may hold
    // more values afterwards.
    bool Parse(const std::string& text,
               boost::shared_ptr<ParameterList> params = boost::shared_ptr<ParameterList>()) {
        if (!params) params.reset(new ParameterList());
        // The length is passed along with the text, and no file name is, which is why messages
        // about such scenes say '<from string>'.
        return mImporter->ParseScene(text.data(), static_cast<int>(text.size()), mRoot, params);
    }

    /** The nodes below node: class[:name](children) per child, blank-separated; unnamed nodes
        show their class only. */
    static std::string Tree(const zeitgeist::Node& node) {
        // Works from the inside out: a Transform named t that holds an unnamed Recorder, followed
        // by another Recorder, gives "Transform:t(Recorder) Recorder". A node without children
        // gets no parentheses, and an empty root gives "".
        std::string out;
        for (const auto& child : node) {
            if (!out.empty()) out += " ";
            // An object without a class object shows as "?" instead of being dereferenced.
            out += child->GetClass() ? child->GetClass()->GetName() : "?";
            if (child->GetName() != "<unnamed>") out += ":" + child->GetName();
            auto inner = boost::dynamic_pointer_cast<zeitgeist::Node>(child);
            // A child that is a plain Leaf cannot have children; the cast gives null for it and
            // the walk stops there.
            if (inner && inner->GetNumberOfChildren() > 0) out += "(" + Tree(*inner) + ")";
        }
        return out;
    }
    std::string Tree() const { return Tree(*mRoot); }

    /** The levels of nodes below the root, following every node's first child. */
    int TreeDepth() const {
        // Counts one level for each step down, so an empty root gives 0 and a single Transform
        // gives 1. Only first children are followed: the result is the full depth for chains, not
        // for trees that are deeper elsewhere.
        int depth = 0;
        for (auto node = boost::dynamic_pointer_cast<zeitgeist::Node>(mRoot);
             node && node->GetNumberOfChildren() > 0;
             node = boost::dynamic_pointer_cast<zeitgeist::Node>(*node->begin()))
            ++depth;
        return depth;
    }

    /** Imports a file below the root through the scene server, as a scene's "importScene". */
    bool Import(const std::string& name) {
        // Goes the way a scene file takes in the program: the name is looked up below the resource
        // prefix, and the scene server reports files that it cannot find or that no importer
        // reads. The null list stands for an import without parameters.
        return mRoot->ImportScene(name, boost::shared_ptr<ParameterList>());
    }

    // Each call makes a new list, since an import may add values to the list it is given.
    static boost::shared_ptr<ParameterList> Values(std::initializer_list<zeitgeist::Value> values) {
        boost::shared_ptr<ParameterList> list(new ParameterList());
        for (const auto& v : values) list->AddValue(v);
        return list;
    }

    // Holds the scene files; its path is the resource prefix of the core.
    TempDir mDir;
    boost::shared_ptr<oxygen::SceneServer> mScene;
    boost::shared_ptr<RubySceneImporter> mImporter;
    // The node that scenes are imported under, "/usr/root". Its name is the start of the paths in
    // error lines, as in '/usr/root/t/'.
    boost::shared_ptr<oxygen::BaseNode> mRoot;
    // Pieces of text that TearDown must find among the error lines; filled by ExpectLogged.
    std::vector<std::string> mLogged;
};

// --- statements of full scenes, parameters, expressions and switches

struct SceneCase {
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters and digits.
    const char* name;
    /** the graph; the header "(RubySceneGraph 0 1)" goes before it */
    const char* graph;
    // What ParseScene must return. A refused or unknown method leaves it true; a statement that
    // cannot be read makes it false.
    bool ok;
    // The tree in the form of Tree(). After a failure it shows the nodes that were created before
    // the reading stopped, since they are kept.
    const char* tree;
    // The whole list in the order in which the calls ran, not the order in the text; empty means
    // that no recorded call may run.
    std::vector<std::string> calls;
    /** pieces of the error lines the import must write */
    std::vector<std::string> errors;
    /** the caller's values */
    std::vector<zeitgeist::Value> values;
};

// GoogleTest prints a parameter with this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const SceneCase& c) {
    return os << c.name;
}

class SceneCaseTest : public RubySceneImporterTest,
                      public ::testing::WithParamInterface<SceneCase> {};

// One body for the whole table: the result, the tree and the complete call list are compared,
// while TearDown looks for the error lines. A case with an empty call list thus also proves that
// nothing after its failure was called.
TEST_P(SceneCaseTest, BuildsTheTreeAndMakesTheCalls) {
    const SceneCase& c = GetParam();
    for (const std::string& piece : c.errors) ExpectLogged(piece);
    boost::shared_ptr<ParameterList> params(new ParameterList());
    for (const auto& v : c.values) params->AddValue(v);

    EXPECT_EQ(Parse(std::string("(RubySceneGraph 0 1)\n") + c.graph, params), c.ok);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(gCalls, c.calls);
}

// The start of the importer's messages about a scene that was given as text, for tests that call
// Parse.
const std::string kIn = "(RubySceneImporter) ERROR: in file '<from string>': ";

// Each row is one rule of the scene language. Calls: in OtherCallsWaitForTheEndOfTheFile the
// Recorder a comes first in the text, yet "b mark second" runs before "a note first". Failures: an
// unknown class ends the reading and its enclosing lists but keeps the nodes built so far; a
// refused call only adds a line. Parameters: with one value for "(template $a $b)", $a is 1 and a
// use of $b fails unless a define gives it a value. Switch: only the matching case is read, so the
// unknown classes in the others do no harm.
INSTANTIATE_TEST_SUITE_P(
    Statements, SceneCaseTest,
    ::testing::Values(
        SceneCase{"TransformCallsRunAtOnce",
                  "((node Transform (setName t) (mark 1 2 3)))",
                  true,
                  "Transform:t",
                  {"t mark 1 2 3"},
                  {},
                  {}},
        SceneCase{"AbbreviationsStandForTheirWords",
                  "((nd TRF (setName t) (nd Recorder (setName r))))",
                  true,
                  "Transform:t(Recorder:r)",
                  {},
                  {},
                  {}},
        SceneCase{"NodeAfterNodeNests",
                  "((node Transform node Recorder (setName r) (note)))",
                  true,
                  "Transform(Recorder:r)",
                  {"r note"},
                  {},
                  {}},
        SceneCase{"SubListsKeepTheCurrentNode",
                  "((node Transform (node Recorder)) (node Recorder) (note x))",
                  true,
                  "Transform(Recorder) Recorder",
                  {"root note x"},
                  {},
                  {}},
        SceneCase{"OtherCallsWaitForTheEndOfTheFile",
                  "((node Recorder (setName a) (note first)) (node Transform (setName b) (mark "
                  "second)))",
                  true,
                  "Recorder:a Transform:b",
                  {"b mark second", "a note first"},
                  {},
                  {}},
        SceneCase{"UnknownClassEndsTheReadingAndKeepsWhatWasBuilt",
                  "((node Transform) (node Foo) (node Recorder))",
                  false,
                  "Transform",
                  {},
                  {kIn + "unknown class 'Foo'"},
                  {}},
        SceneCase{"FailureInASubListEndsTheEnclosingLists",
                  "((node Transform (node Foo) (mark no)) (node Recorder))",
                  false,
                  "Transform",
                  {},
                  {kIn + "unknown class 'Foo'"},
                  {}},
        SceneCase{"ClassThatIsNoSceneNode",
                  "((node Plain))",
                  false,
                  "",
                  {},
                  {"(RubySceneImporter) ERROR: in file '<from string>Plain': is not derived "
                   "from BaseNode'"},
                  {}},
        SceneCase{"NodeWithoutClassName", "((node))", false, "", {}, {}, {}},
        SceneCase{"NodeWithAListForClassName",
                  "((node (Transform)))",
                  false,
                  "",
                  {},
                  {kIn + "class name expected after 'node'"},
                  {}},
        SceneCase{"SelectMakesAChildCurrent",
                  "((node Transform (setName a)) (select a (node Recorder)))",
                  true,
                  "Transform:a(Recorder)",
                  {},
                  {},
                  {}},
        SceneCase{"SelectOfAMissingChild",
                  "((select nope) (node Recorder))",
                  false,
                  "",
                  {},
                  {"ERROR: Select: nope not found"},
                  {}},
        SceneCase{"SelectWithoutName",
                  "((select))",
                  false,
                  "",
                  {},
                  {kIn + "child name expected after 'select'"},
                  {}},
        SceneCase{"UnknownMethodIsLoggedAndTheImportGoesOn",
                  "((node Recorder (setName r) (bogus 1)) (node Transform))",
                  true,
                  "Recorder:r Transform",
                  {},
                  {kIn + "unknown method name 'bogus' for node '/usr/root/r/' (a Recorder)"},
                  {}},
        SceneCase{"RefusedCallsAreLoggedAndTheImportGoesOn",
                  "((node Transform (setName t) (setLocalPos 1 2 1e39) (setLocalPos 1 2) (mark "
                  "1)) (node Recorder (setName r) (refuse a b) (nothing) (note)))",
                  true,
                  "Transform:t Recorder:r",
                  {"t mark 1", "r refuse a b", "r nothing", "r note"},
                  {kIn + "method 'setLocalPos' failed for node '/usr/root/t/' (a Transform) with "
                         "the arguments (1 2 1e39)",
                   kIn + "method 'setLocalPos' failed for node '/usr/root/t/' (a Transform) with "
                         "the arguments (1 2)",
                   kIn + "method 'refuse' failed for node '/usr/root/r/' (a Recorder) with the "
                         "arguments (a b)"},
                  {}},
        // A path reads "." as the node itself and ".." as its parent: neither names a node.
        SceneCase{"ANameThatReadsAsTheNodeItselfIsRefused",
                  "((node Transform (setName t) (setName .) (mark 1)))",
                  true,
                  "Transform:t",
                  {"t mark 1"},
                  {kIn + "method 'setName' failed for node '/usr/root/t/' (a Transform) with "
                         "the arguments (.)"},
                  {}},
        SceneCase{"ANameThatReadsAsTheParentIsRefused",
                  "((node Recorder (setName r) (setName ..) (note)))",
                  true,
                  "Recorder:r",
                  {"r note"},
                  {kIn + "method 'setName' failed for node '/usr/root/r/' (a Recorder) with the "
                         "arguments (..)"},
                  {}},
        SceneCase{"ACallThatSaysWhyItIsRefusedIsNotReportedAgain",
                  "((node Recorder (setName r) (complain 1) (note)))",
                  true,
                  "Recorder:r",
                  {"r complain 1", "r note"},
                  {"(Recorder) ERROR: '/usr/root/r/' complains"},
                  {}},
        SceneCase{"TemplateNamesTheCallersValues",
                  "((template $a $b) (node Recorder (setName r) (note $a $b $a)))",
                  true,
                  "Recorder:r",
                  {"r note 1 2 1"},
                  {},
                  {1, std::string("2")}},
        SceneCase{"TemplateValueNotSupplied",
                  "((template $a $b) (node Recorder (note $a) (note $b)))",
                  false,
                  "Recorder",
                  {"<unnamed> note 1"},
                  {kIn + "parameter value 'b' not supplied"},
                  {1}},
        SceneCase{"UnknownParameter",
                  "((node Recorder (note $x)))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "unknown parameter 'x'"},
                  {}},
        SceneCase{"DuplicateTemplateName",
                  "((template $a $a))",
                  false,
                  "",
                  {},
                  {kIn + "duplicate template parameter name 'a'"},
                  {}},
        SceneCase{"TemplateNameWithoutDollar",
                  "((template a))",
                  false,
                  "",
                  {},
                  {kIn + "template parameter name expected"},
                  {}},
        SceneCase{"TemplateNameTooShort",
                  "((template $))",
                  false,
                  "",
                  {},
                  {kIn + "template parameter name expected"},
                  {}},
        SceneCase{"RedefinitionReplaces",
                  "((define $x 5) (define $x 6) (node Recorder (setName r) (note $x)))",
                  true,
                  "Recorder:r",
                  {"r note 6"},
                  {},
                  {}},
        SceneCase{"DefineWithoutName",
                  "((define x 5))",
                  false,
                  "",
                  {},
                  {kIn + "parameter name expected"},
                  {}},
        SceneCase{"DefineWithoutValue",
                  "((define $x))",
                  false,
                  "",
                  {},
                  {kIn + "define without value"},
                  {}},
        SceneCase{"DefinedNameAfterMoreValuesThanNames",
                  "((template $a) (define $d 9) (node Recorder (setName r) (note $a $d)))",
                  true,
                  "Recorder:r",
                  {"r note 1 9"},
                  {},
                  {1, 2, 3}},
        SceneCase{"DefinedNameAfterFewerValuesThanNames",
                  "((template $a $b $c) (define $d 9) (node Recorder (setName r) (note $a $d) "
                  "(note $b)))",
                  false,
                  "Recorder:r",
                  {"r note 1 9"},
                  {kIn + "parameter value 'b' not supplied"},
                  {1}},
        SceneCase{"DefineGivesATemplateNameWithoutValueItsValue",
                  "((template $a $b) (define $b 7) (node Recorder (setName r) (note $a $b)))",
                  true,
                  "Recorder:r",
                  {"r note 1 7"},
                  {},
                  {1}},
        SceneCase{"DefineOfAValueTheCallerDidNotSupply",
                  "((template $a $b) (define $c (join x $b)) (node Recorder))",
                  false,
                  "",
                  {},
                  {kIn + "parameter value 'b' not supplied"},
                  {1}},
        SceneCase{"DefineOfAValueTheCallerDidNotSupplyAfterAnotherDefine",
                  "((template $a $b) (define $d 9) (define $c $b) (node Recorder))",
                  false,
                  "",
                  {},
                  {kIn + "parameter value 'b' not supplied"},
                  {1}},
        SceneCase{"TemplateAfterDefineTakesTheNextCallersValue",
                  "((define $d 9) (template $a $b) (node Recorder (setName r) (note $d $a) "
                  "(note $b)))",
                  false,
                  "Recorder:r",
                  {"r note 9 1"},
                  {kIn + "parameter value 'b' not supplied"},
                  {1}},
        SceneCase{"JoinConcatenates",
                  "((define $x 1) (node Recorder (setName r) (note (join a $x b) (join) "
                  "(join (join p q) r))))",
                  true,
                  "Recorder:r",
                  {"r note a1b  pqr"},
                  {},
                  {}},
        SceneCase{"EvalRunsRuby",
                  "((define $x 3) (node Recorder (setName r) (note (eval 1 + 2) (eval $x * 2) "
                  "(eval 1.5 / 2) (eval \"'a' + 'b'\"))))",
                  true,
                  "Recorder:r",
                  {"r note 3 6 0.75 ab"},
                  {},
                  {}},
        SceneCase{"DefineTakesAnExpression",
                  "((template $len) (define $half (eval $len / 2.0)) (node Recorder (setName r) "
                  "(note $half)))",
                  true,
                  "Recorder:r",
                  {"r note 0.25"},
                  {},
                  {0.5f}},
        SceneCase{"EmptyEval",
                  "((node Recorder (note (eval))))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "empty eval expression in parameter list"},
                  {}},
        SceneCase{"RaisingEvalFailsItsStatementOnly",
                  "((node Recorder (note (eval raise 'boom'))) (node Transform))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "failed to eval expression raise 'boom' ", "(ScriptServer) ERROR"},
                  {}},
        SceneCase{"EvalThatExitsFailsItsStatementOnly",
                  "((node Recorder (note (eval exit))))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "failed to eval expression exit ", "(ScriptServer) ERROR"},
                  {}},
        SceneCase{"EvalOfNil",
                  "((node Recorder (note (eval nil))))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "failed to get string result form expresion result"},
                  {}},
        SceneCase{"UnknownExpressionType",
                  "((node Recorder (note (foo 1 2))))",
                  false,
                  "Recorder",
                  {},
                  {kIn + "unknown expression type 'foo' in parameter list"},
                  {}},
        SceneCase{"SwitchReadsOnlyTheMatchingCase",
                  "((define $v b) (switch $v (a (node Foo)) (b (node Recorder (setName r) "
                  "(note b))) ($never (node Bar))))",
                  true,
                  "Recorder:r",
                  {"r note b"},
                  {},
                  {}},
        SceneCase{"SwitchSucceedsWhenItsCaseFails",
                  "((switch a (a (node Foo))) (node Recorder))",
                  true,
                  "Recorder",
                  {},
                  {kIn + "unknown class 'Foo'"},
                  {}},
        SceneCase{
            "SwitchWithoutCases", "((switch a) (node Recorder))", true, "Recorder", {}, {}, {}},
        SceneCase{"SwitchWithoutMatch",
                  "((switch a (b (node Recorder))) (node Recorder))",
                  false,
                  "",
                  {},
                  {},
                  {}},
        SceneCase{
            "SwitchCaseWithoutSentence", "((switch a (a)) (node Recorder))", false, "", {}, {}, {}},
        SceneCase{"SwitchCasesBuildUnderItsNode",
                  "((node Transform (switch x (x (node Recorder)))))",
                  true,
                  "Transform(Recorder)",
                  {},
                  {},
                  {}},
        SceneCase{"CommentsAndQuotes",
                  "; a comment\n((node Recorder (setName r) ; another\n (note \"two words\")))",
                  true,
                  "Recorder:r",
                  {"r note two words"},
                  {},
                  {}}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// --- the abbreviation table

TEST_F(RubySceneImporterTest, EveryAbbreviationStandsForItsExpansion) {
    // A row is a whole scene in which the abbreviation stands where its full word could. The tree
    // or the recorded call then shows what it was expanded to.
    const struct {
        // Only labels a failure through SCOPED_TRACE; the scene holds the abbreviation itself.
        const char* abbreviation;
        /** the whole scene text, header included */
        const char* scene;
        const char* tree;
        std::vector<std::string> calls;
        std::vector<std::string> errors;
        // Lines expected on the debug stream; of the rows only "pwd" has one.
        std::vector<std::string> debug;
    } cases[] = {
        {"nd", "(RSG 0 1) ((nd Recorder))", "Recorder", {}, {}, {}},
        {"sel",
         "(RSG 0 1) ((node Recorder (setName a)) (sel a (node Transform)))",
         "Recorder:a(Transform)",
         {},
         {},
         {}},
        {"pwd",
         "(RSG 0 1) ((node Transform (setName t) pwd))",
         "Transform:t",
         {},
         {},
         {"DEBUG: pwd: /usr/root/t/"}},
        {"templ",
         "(RSG 0 1) ((templ $a) (node Recorder (setName r) (note $a)))",
         "Recorder:r",
         {"r note v"},
         {},
         {}},
        {"def",
         "(RSG 0 1) ((def $x 5) (node Recorder (setName r) (note $x)))",
         "Recorder:r",
         {"r note 5"},
         {},
         {}},
        {"att",
         "(RSG 0 1) ((node Recorder (setName r) (att a b)))",
         "Recorder:r",
         {"r attach a b"},
         {},
         {}},
        {"RDS", "(RDS 0 1) ((note d))", "", {"root note d"}, {}, {}},
        {"RSG", "(RSG 0 1) ((node Recorder))", "Recorder", {}, {}, {}},
        {"SLT",
         "(RSG 0 1) ((node Recorder (setName r) (SLT 1 2)))",
         "Recorder:r",
         {"r setLocalTransform 1 2"},
         {},
         {}},
        {"sSc",
         "(RSG 0 1) ((node Recorder (setName r) (sSc 2)))",
         "Recorder:r",
         {"r setScale 2"},
         {},
         {}},
        {"sMat",
         "(RSG 0 1) ((node Recorder (setName r) (sMat red)))",
         "Recorder:r",
         {"r setMaterial red"},
         {},
         {}},
        {"BN", "(RSG 0 1) ((node BN))", "BaseNode", {}, {}, {}},
        // No class of that name is compiled in: the message names the expansion.
        {"SMN", "(RSG 0 1) ((node SMN))", "", {}, {kIn + "unknown class 'SingleMatNode'"}, {}},
        {"TRF", "(RSG 0 1) ((node TRF))", "Transform", {}, {}, {}},
    };
    // Opened once for the whole loop, so it has to be cleared for each row.
    LogCapture debug(mCore->GetLogServer(), zeitgeist::LogServer::eDebug);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abbreviation);
        for (const std::string& piece : c.errors) ExpectLogged(piece);
        // The rows share one root. Without this the nodes of earlier rows would show in the tree,
        // and a delta scene would find children to walk.
        mRoot->UnlinkChildren();
        gCalls.clear();
        debug.Clear();
        // The result is not compared, since the row of the unknown class is meant to fail. Every
        // row gets the value "v", which only the scene with "templ" gives a name to.
        Parse(c.scene, Values({std::string("v")}));
        // Debug lines have to be written out before the capture is read.
        mCore->GetLogServer()->Flush();
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(debug.Lines(), c.debug);
    }
}

// --- exact "eval" results

TEST_F(RubySceneImporterTest, EvalResultsKeepTheirValueExactly) {
    // The code runs in Ruby and its result arrives as text. Large integers keep their digits where
    // 32 or 64 bits would not hold them, and a float gets as many digits as it takes to read it
    // back: 0.1 + 0.2 gives 17 of them, 1.0 / 3 gives 16, and 100.0 just "100". A string result
    // such as '1.50' is not read as a number, so its last zero stays.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"2**40", "1099511627776"},
        {"-7", "-7"},
        {"2**100", "1267650600228229401496703205376"},
        {"123456.789", "123456.789"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"1.0 / 3", "0.3333333333333333"},
        {"100.0", "100"},
        {"1e20", "1e+20"},
        {"2.5e-7", "2.5e-07"},
        {":sym", "sym"},
        {"'1.50'", "1.50"},
    };
    // The node r is made once; the loop then selects it in each scene, so no case depends on a new
    // node.
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Recorder (setName r)))"));
    for (const auto& c : cases) {
        gCalls.clear();
        // Code with blanks, such as 0.1 + 0.2, is split into several atoms by the reader and put
        // together again by "eval".
        EXPECT_TRUE(Parse(std::string("(RSG 0 1) ((select r (note (eval ") + c.code + "))))"))
            << c.code;
        EXPECT_EQ(gCalls, std::vector<std::string>{std::string("r note ") + c.text}) << c.code;
    }
}

// --- headers and unreadable graphs

class HeaderTest : public RubySceneImporterTest,
                   public ::testing::WithParamInterface<const char*> {};

// The graph behind the header is a good one, so a wrong header that got through would show as a
// Transform in the tree.
TEST_P(HeaderTest, OnlyVersionZeroOneOfTheTwoKindsIsRead) {
    EXPECT_FALSE(Parse(std::string(GetParam()) + " ((node Transform))"));
    EXPECT_EQ(Tree(), "");
}

// Beside wrong versions and kinds, the values cover a missing number, lists in place of atoms, a
// bare word, an empty list and an empty text. 4294967297 is 2 to the power 32 plus 1: cut down to
// 32 bits it would read as 1 and be accepted.
INSTANTIATE_TEST_SUITE_P(Refused, HeaderTest,
                         ::testing::Values("(RubySceneGraph 0 2)", "(RubySceneGraph 1 1)",
                                           "(RubySceneGraph 0 -1)", "(RubySceneGraph 0)",
                                           "(RubySceneGraph 0 (1))", "(SceneGraph 0 1)",
                                           "((RubySceneGraph) 0 1)", "RubySceneGraph",
                                           "(RubySceneGraph 0 4294967297)", "()", ""));

// "00" reads as 0 and "1abc" as 1, and what follows the two numbers is ignored, so this header
// counts as version 0 1 of a full scene.
TEST_F(RubySceneImporterTest, HeaderVersionsReadTheirLeadingDigits) {
    EXPECT_TRUE(Parse("(RSG 00 1abc extra) ((node Transform))"));
    EXPECT_FALSE(mImporter->IsDeltaScene());
    EXPECT_EQ(mImporter->GetFormatMinor(), 1);
    EXPECT_EQ(Tree(), "Transform");
}

// Covers a text that ends after its header and one whose graph is never closed. Neither may add to
// or remove from the tree that the first scene built.
TEST_F(RubySceneImporterTest, AMissingGraphFailsAndLeavesTheTreeAsItWas) {
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform))"));
    ExpectLogged("(RubySceneImporter) ERROR: failed to parse S-Expressions. Last read line was 1");
    ExpectLogged("Last read line was 3");

    EXPECT_FALSE(Parse("(RSG 0 1)"));
    EXPECT_FALSE(Parse("(RSG 0 1)\n\n((node Recorder)"));  // never closed
    // The Recorder in the unclosed graph was not created, so no statement runs before its whole
    // graph has been read.
    EXPECT_EQ(Tree(), "Transform");
}

// With the flag set, a full scene removes the nodes of the full scene before it; the Transform is
// gone after the second Parse. A delta scene must leave them alone, as it has nothing to work on
// without them.
TEST_F(RubySceneImporterTest, UnlinkOnCompleteScenesReplacesWhatAFullSceneBuilt) {
    const auto cls = mCore->GetClass("RubySceneImporter");
    zeitgeist::GCValue result;
    // Invoke calls the function by its name, as a script would, so its registration and its
    // argument check are tested as well.
    ASSERT_TRUE(cls->Invoke(mImporter.get(), "setUnlinkOnCompleteScenes", *Values({true}), result));
    // Starts as false, so the check fails if no bool comes back and also if the bool is false.
    bool set = false;
    EXPECT_TRUE(result.GetBool(set) && set);

    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform))"));
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Recorder (setName r)))"));
    EXPECT_EQ(Tree(), "Recorder:r");
    // In a delta scene "node" stands for the first child that is already there, so the call goes
    // to r and no Recorder is added.
    ASSERT_TRUE(Parse("(RDS 0 1) ((node Recorder (note delta)))"));
    EXPECT_EQ(Tree(), "Recorder:r");
    EXPECT_EQ(gCalls, std::vector<std::string>{"r note delta"});
}

// Wrong arguments must be answered with false and must leave the flags as they are; the two scenes
// at the end show this for the unlinking.
TEST_F(RubySceneImporterTest, TheFlagFunctionsTakeExactlyOneBool) {
    const auto cls = mCore->GetClass("RubySceneImporter");
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"oxygen/SceneImporter"});
    for (const char* function : {"setUnlinkOnCompleteScenes", "enableSceneDictionary"}) {
        // No value, two bools, a string and an integer. The integer 1 is refused too: it is not
        // taken for true.
        for (const auto& args :
             {Values({}), Values({true, true}), Values({std::string("yes")}), Values({1})}) {
            zeitgeist::GCValue result;
            // Invoke itself succeeds because the function exists and ran; its refusal is the bool
            // in result.
            ASSERT_TRUE(cls->Invoke(mImporter.get(), function, *args, result));
            // Starts as true, so that only a false that really came back passes the check.
            bool ok = true;
            EXPECT_TRUE(result.GetBool(ok) && !ok) << function;
        }
    }
    // nothing was set: a second full scene adds to the first
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform))"));
    // If one of the refused calls had set the unlink flag, this scene would have removed the first
    // Transform.
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform))"));
    EXPECT_EQ(Tree(), "Transform Transform");
}

// "pwd" is a bare word in the list and takes no list of its own. The statement after it is still
// read, as the Recorder below t shows.
TEST_F(RubySceneImporterTest, PwdWritesThePathOnTheDebugStream) {
    LogCapture debug(mCore->GetLogServer(), zeitgeist::LogServer::eDebug);
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform (setName t) pwd (node Recorder)))"));
    mCore->GetLogServer()->Flush();
    // The whole text of the stream is compared, so a second line would fail the test. The path of
    // a node ends in a slash.
    EXPECT_EQ(debug.Text(), "DEBUG: pwd: /usr/root/t/\n");
    EXPECT_EQ(Tree(), "Transform:t(Recorder)");
}

// A switch that finds nothing to run says so only on the debug stream. Without cases it still
// succeeds; a missing match or a matching case without statements makes it fail.
TEST_F(RubySceneImporterTest, SwitchMessagesGoToTheDebugStream) {
    LogCapture debug(mCore->GetLogServer(), zeitgeist::LogServer::eDebug);
    EXPECT_TRUE(Parse("(RSG 0 1) ((switch a))"));
    EXPECT_FALSE(Parse("(RSG 0 1) ((switch a (b (node Transform))))"));
    EXPECT_FALSE(Parse("(RSG 0 1) ((switch a (a)))"));
    mCore->GetLogServer()->Flush();
    // The messages carry the word ERROR although they are debug lines, so the stream they appear
    // on is what tells them apart.
    const std::string in = "(RubySceneImporter) ERROR: in file '<from string>': ";
    EXPECT_EQ(debug.Lines(), (std::vector<std::string>{in + "no case sentences of switch 'a'",
                                                       in + "no switch case equal to 'a'",
                                                       in + "no execute sentences in case 'a'"}));
}

// The list passed in is changed in place. $a names the place of the value 1, the define puts 4
// there, and $b gets a new place at the end, so the list is "4", "x".
TEST_F(RubySceneImporterTest, TheCallerSeesWhatTheSceneDefines) {
    boost::shared_ptr<ParameterList> params = Values({1});
    ASSERT_TRUE(Parse("(RSG 0 1) ((template $a) (define $a 4) (define $b x))", params));
    // Has to hold before the places are read below; the size also shows that the define of $a
    // replaced a value and did not append one.
    ASSERT_EQ(params->GetSize(), 2u);
    std::string a, b;
    EXPECT_TRUE(params->GetValue(params->begin(), a));
    EXPECT_TRUE(params->GetValue(params->begin() + 1, b));
    EXPECT_EQ(a + b, "4x");
}

// The lookup by name must follow each change of the child list and of the names while one scene
// runs. The scene removes, renames and adds children called x between the selects, with a
// different first x each time.
TEST_F(RubySceneImporterTest, SelectFindsTheFirstChildOfTheNameAsTheTreeIsThen) {
    // Enough other children that the lookup is not a short walk; the first of them is an "x".
    std::string children;
    // The same nodes in the form of Tree(), built along with the scene text so that the two cannot
    // differ.
    std::string others;
    // Twice kIndexedChildren nodes, so that t has more children than that constant when the
    // selects begin.
    for (int i = 0; i < 2 * static_cast<int>(zeitgeist::Node::kIndexedChildren); ++i) {
        children += " (node Transform (setName f" + std::to_string(i) + "))";
        others += " Transform:f" + std::to_string(i);
    }
    // Below t stand an x, the many f nodes, y, an x that holds x2 and an x that holds x3. The
    // inner names show in the final tree which x was renamed.
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform (setName t) (node Transform (setName x))" +
                      children +
                      " (node Transform (setName y)) (node Transform (setName x) (node Transform "
                      "(setName x2))) (node Transform (setName x) (node Transform (setName "
                      "x3)))))"));
    // The last select comes after every x has been renamed, so it fails, and the whole scene with
    // it.
    ExpectLogged("ERROR: Select: x not found");

    // The first "x" unlinked, then the first "x" renamed each time: the next one, a child before
    // the last one that took the name, the last one, and a new one.
    EXPECT_FALSE(
        Parse("(RSG 0 1) ((select t (dropFirstChild)) (select t (select x (setName a)))"
              " (select t (select y (setName x))) (select t (select x (setName b)))"
              " (select t (select x (setName c))) (select t (node Transform (setName x)))"
              " (select t (select x (setName d))) (select t (select x)))"));
    // After the first x is dropped, the x with x2 becomes a. Then y is renamed to x and stands
    // before the remaining x, so it is found next and becomes b; the x with x3 becomes c, and the
    // new one at the end becomes d. substr(1) drops the leading blank of the text.
    EXPECT_EQ(Tree(), "Transform:t(" + others.substr(1) +
                          " Transform:b Transform:a(Transform:x2) Transform:c(Transform:x3) "
                          "Transform:d)");
}

// Stresses the places that names get in the parameter list when the two statements alternate. With
// 40 values, $d0 goes to place 40 and $t0 to 0, up to $d39 at 79 and $t39 at 39. From then on $d40
// takes 80, $t40 takes 81, $d41 takes 82 and so on.
TEST_F(RubySceneImporterTest, InterleavedTemplatesAndDefinesKeepTheirPlaces) {
    // Each define goes past every value and name, each template name into the first place left:
    // the template names take the caller's values in order while there are any, and every later
    // one lands between defined values, where no value is.
    const int pairs = 300;
    // Fewer values than template names, so the names from $t40 on have a place but no value.
    const int supplied = 40;
    boost::shared_ptr<ParameterList> params(new ParameterList());
    // The caller's values v0 to v39 fill places 0 to 39 before the scene starts.
    for (int i = 0; i < supplied; ++i) params->AddValue(std::string("v") + std::to_string(i));
    std::string scene = "(RSG 0 1)\n(";
    std::string uses;
    std::string expected = "t mark";
    for (int i = 0; i < pairs; ++i) {
        const std::string n = std::to_string(i);
        scene += "(define $d" + n + " x" + n + ") (template $t" + n + ")\n";
        // The call uses the defined names first and the supplied template names after them, and
        // the expected text is built in the same order.
        uses += " $d" + n;
        expected += " x" + n;
    }
    for (int i = 0; i < supplied; ++i) {
        // Only the names with a value are used here; one more would make the whole call fail.
        uses += " $t" + std::to_string(i);
        expected += " v" + std::to_string(i);
    }
    scene += "(node Transform (setName t) (mark" + uses + "))\n";
    // A separate node for the first name without a value, so that the failure comes after the big
    // call was recorded.
    scene += "(node Transform (setName u) (mark $t" + std::to_string(supplied) + ")))";
    ExpectLogged(kIn + "parameter value 't" + std::to_string(supplied) + "' not supplied");

    // The node u was created and named before its call failed, so it is in the tree, and its
    // "mark" is not in the list.
    EXPECT_FALSE(Parse(scene, params));
    EXPECT_EQ(Tree(), "Transform:t Transform:u");
    EXPECT_EQ(gCalls, std::vector<std::string>{expected});
    // The caller's values, then the defined ones, with an empty place for each template name
    // past them.
    ASSERT_EQ(params->GetSize(),
              static_cast<std::size_t>(supplied + pairs + (pairs - supplied - 1)));
    // The last place is that of $d299, at 598. $t299 comes after it, but a name without a value
    // does not make the list longer, so the size is 40 + 300 + 259 = 599.
    std::string last;
    EXPECT_TRUE(params->GetValue(params->end() - 1, last));
    EXPECT_EQ(last, "x" + std::to_string(pairs - 1));
    // Place 81, the one of $t40: the next define went past it and left it empty.
    EXPECT_TRUE((*params)[static_cast<std::size_t>(2 * supplied + 1)].IsEmpty());
}

// The inner file reads its parameters in the middle of the outer one, between two templates. If
// the two shared a counter, $b would not get the value 2.
TEST_F(RubySceneImporterTest, EachImportPlacesItsNamesFromItsOwnStart) {
    // The inner file's names take no place from the outer file's, nor the other way round.
    mDir.Write("outer.rsg",
               "(RSG 0 1)\n"
               "((template $a)\n"
               " (node Transform (setName t) (importScene inner.rsg 5 6))\n"
               " (template $b) (define $d 9)\n"
               " (node Transform (setName o) (mark $a $b $d)))\n");
    mDir.Write("inner.rsg",
               "(RSG 0 1)\n"
               "((template $x $y $z) (define $w 3)\n"
               " (node Transform (setName i) (mark $x $y $w)))\n");
    // $a takes 1, and $b takes 2 after the inner import is done; $d then goes behind them to the
    // third place.
    boost::shared_ptr<ParameterList> params = Values({1, 2});

    EXPECT_TRUE(mRoot->ImportScene("outer.rsg", params));
    EXPECT_EQ(Tree(), "Transform:t(Transform:i) Transform:o");
    // "mark" runs at once, so the inner call comes first. Its $w is 3, placed after $z, which has
    // no value.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"i mark 5 6 3", "o mark 1 2 9"}));
    // The values 5 and 6 and the inner define went into a list of their own, or the size would be
    // greater than 3.
    EXPECT_EQ(params->GetSize(), 3u);
}

// --- delta scenes

class DeltaSceneTest : public RubySceneImporterTest {
protected:
    // A delta scene needs a tree to work on: a with its child a1, and b beside it.
    void SetUp() override {
        RubySceneImporterTest::SetUp();
        ASSERT_TRUE(
            Parse("(RSG 0 1) ((node Recorder (setName a) (node Recorder (setName a1))) "
                  "(node Recorder (setName b)))"));
        gCalls.clear();
    }
};

// The word after "node" is not looked up as a class, so X, Y and Z do no harm. Entries are counted
// per level: the first one means a, the entry inside it means a1, and the second one on the outer
// level means b.
TEST_F(DeltaSceneTest, TheNthNodeEntryStandsForTheNthChild) {
    EXPECT_TRUE(Parse("(RDS 0 1) ((node X (note 1) (node Y (note 2))) (nd Z (note 3)) (note 0))"));
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"a note 1", "a1 note 2", "b note 3", "root note 0"}));
    EXPECT_TRUE(mImporter->IsDeltaScene());
    EXPECT_EQ(Tree(), "Recorder:a(Recorder:a1) Recorder:b");
}

// The class name can be left out as well. The third entry has no child and ends the reading, so
// (note 4) is not queued, but the calls that were queued before it still run.
TEST_F(DeltaSceneTest, AnEntryWithoutChildFailsAfterTheEarlierEntriesCalls) {
    EXPECT_FALSE(Parse("(RDS 0 1) ((node (note 1)) (node (note 2)) (node (note 3)) (note 4))"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a note 1", "b note 2"}));
    EXPECT_EQ(Tree(), "Recorder:a(Recorder:a1) Recorder:b");
}

// An entry is found by its count, not by a position kept from before. The children are a b c d;
// after a is dropped they are b c d, so the second entry is c and the third is d. The import then
// adds e at the end, which is the fourth.
TEST_F(RubySceneImporterTest, DeltaEntriesCountTheChildrenAsTheyAreWhenTheyAreRead) {
    // A call between entries takes away the first child or adds one at the end: the next entry
    // still stands for the child at its count in the list as it is then.
    mDir.Write("more.rsg", "(RSG 0 1) ((node Transform (setName e)))");
    ASSERT_TRUE(
        Parse("(RSG 0 1) ((node Transform (setName t) (node Transform (setName a)) (node Transform "
              "(setName b)) (node Transform (setName c)) (node Transform (setName d))))"));

    EXPECT_TRUE(
        Parse("(RDS 0 1) ((node (node (mark 1)) (dropFirstChild) (node (mark 2)) (node (mark 3)) "
              "(importScene more.rsg) (node (mark 4))))"));
    // b gets no call: it moved to the first place after the first entry had been read.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a mark 1", "c mark 2", "d mark 3", "e mark 4"}));
    EXPECT_EQ(Tree(), "Transform:t(Transform:b Transform:c Transform:d Transform:e)");

    // Past the last child an entry has no node, also after calls changed the list.
    gCalls.clear();
    // Now the children are b c d e. With b dropped only three are left, so the entries reach d and
    // e and the fourth has no node.
    EXPECT_FALSE(Parse(
        "(RDS 0 1) ((node (node (mark 1)) (dropFirstChild) (node (mark 2)) (node (mark 3)) (node "
        "(mark 4))))"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b mark 1", "d mark 2", "e mark 3"}));
}

// Here a walk is disturbed by a child that unlinks itself and by another walk over the same list.
// After a is gone, the second entry is c. The inner scene starts its own count at b, drops it and
// finds d as its second. The outer count goes on with the third of c d e f g, which is e.
TEST_F(RubySceneImporterTest, DeltaEntriesCountTheChildrenAsTheyAreAfterUnlinksAndNestedWalks) {
    // An entry's node unlinks itself; a nested delta import walks the same children and takes
    // the first away; the outer entries go on at their counts in the list as it is then.
    mDir.Write("inner.rds", "(RDS 0 1) ((node (mark i1)) (dropFirstChild) (node (mark i2)))");
    std::string children;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        children += std::string(" (node Transform (setName ") + name + "))";
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform (setName t)" + children + "))"));

    EXPECT_TRUE(
        Parse("(RDS 0 1) ((node (node (mark 1) (unlinkItself)) (node (mark 2)) (importScene "
              "inner.rds) (node (mark 3)) (node (mark 4)) (node (mark 5))))"));
    // Both scenes mark Transforms, so the calls are listed in the order in which the walks reached
    // the nodes.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a mark 1", "c mark 2", "b mark i1", "d mark i2",
                                                "e mark 3", "f mark 4", "g mark 5"}));
    EXPECT_EQ(Tree(), "Transform:t(Transform:c Transform:d Transform:e Transform:f Transform:g)");
}

// A delta scene knows neither "template" nor "select" as a statement. They are looked up as
// methods of the root, which has none of these names, and an unknown method is logged without
// ending the scene.
TEST_F(DeltaSceneTest, StatementKeywordsOfFullScenesAreMethodsHere) {
    ExpectLogged("unknown method name 'template' for node '/usr/root/'");
    ExpectLogged("unknown method name 'select' for node '/usr/root/'");
    // The list around (node ...) has no method name of its own; it is read as a list of statements
    // for the same node, and its entry still counts as the first.
    EXPECT_TRUE(Parse("(RDS 0 1) ((template a) (select a) ((node (note deep))))"));
    EXPECT_EQ(gCalls, std::vector<std::string>{"a note deep"});
}

// --- dictionary and files

TEST_F(RubySceneImporterTest, TheDictionaryRecordsFileAndLineOfEveryCreatedNode) {
    // One dictionary for the whole process, so entries are looked up by node and not counted.
    oxygen::SceneDict& dict = oxygen::SceneDict::GetInstance();
    // Giving the importer a dictionary is not enough: a node created before the next call that
    // enables it has no entry.
    mImporter->SetSceneDic(&dict);
    ASSERT_TRUE(Parse("(RSG 0 1) ((node Transform (setName off)))"));
    EXPECT_FALSE(dict.Lookup(mRoot->GetChild("off")));

    mImporter->EnableSceneDictionary(true);
    // The line noted for t is that of its statement, the second of the text.
    ASSERT_TRUE(Parse("(RSG 0 1)\n((node Transform (setName t)\n  (node\n Recorder)))"));
    const auto* t = dict.Lookup(mRoot->GetChild("t"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->file, "<from string>");
    EXPECT_EQ(t->line, 2u);

    const std::string path =
        mDir.Write("scenes/a.rsg", "(RSG 0 1)\n\n\n((node Recorder (setName f)))");
    ASSERT_TRUE(mRoot->ImportScene("scenes/a.rsg", boost::shared_ptr<ParameterList>()));
    const auto* f = dict.Lookup(mRoot->GetChild("f"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->file, path);
    EXPECT_EQ(f->line, 4u);
}

TEST_F(RubySceneImporterTest, ScenesImportScenesWithTheirOwnParameters) {
    // The arguments after the file name become the inner file's values: 5 and the joined text
    // "aouter" are named $n and $s there. The unknown method at the end shows that the outer
    // file's name is back in the messages after the inner import.
    mDir.Write("outer.rsg",
               "(RSG 0 1)\n"
               "((define $x outer)\n"
               " (node Transform (setName t) (importScene inner.rsg 5 (join a $x)))\n"
               " (node Recorder (setName r) (note $x) (bogus)))\n");
    mDir.Write("inner.rsg",
               "(RSG 0 1)\n"
               "((template $n $s)\n"
               " (node Recorder (setName i) (note $n $s)))\n");
    // Written for the outer file, and no reason for its import to fail.
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "outer.rsg': unknown method name 'bogus'");

    EXPECT_TRUE(mRoot->ImportScene("outer.rsg", boost::shared_ptr<ParameterList>()));
    EXPECT_EQ(Tree(), "Transform:t(Recorder:i) Recorder:r");
    // the inner file's queued calls run before it returns, the outer's at its end
    EXPECT_EQ(gCalls, (std::vector<std::string>{"i note 5 aouter", "r note outer"}));
}

TEST_F(RubySceneImporterTest, AFileThatImportsItselfIsRefusedWithOneLine) {
    // The file is open when it asks for itself. The inner request is refused, while the outer
    // import goes on, keeps its Transform and succeeds.
    mDir.Write("self.rsg", "(RSG 0 1) ((node Transform (importScene self.rsg)))");
    const std::string self = mDir.Path() + "self.rsg";
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + self + "': refused to import '" + self +
                 "', which is already being imported");

    EXPECT_TRUE(Import("self.rsg"));
    EXPECT_EQ(Tree(), "Transform");
    // The refusal explains the failed importScene call, so neither the scene server nor the
    // importer may add a second line.
    EXPECT_EQ(ErrorLineCount(), 1u);
}

TEST_F(RubySceneImporterTest, AFileThatImportsItselfThroughOthersIsRefusedWithOneLine) {
    // Another name of the same file closes the circle.
    mDir.Write("a.rsg", "(RSG 0 1) ((node Transform (importScene b.rsg)))");
    // a.rsg is asked for as ./a.rsg here, so comparing the names as text would miss that it is the
    // same file.
    mDir.Write("b.rsg", "(RSG 0 1) ((node Recorder (importScene ./a.rsg)))");
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "b.rsg': refused to import '" + mDir.Path() +
                 "./a.rsg', which is already being imported");

    EXPECT_TRUE(Import("a.rsg"));
    EXPECT_EQ(Tree(), "Transform(Recorder)");
    // One line for the whole circle, although two imports were open when it was found.
    EXPECT_EQ(ErrorLineCount(), 1u);

    // Files imported one after the other are no circle.
    mDir.Write("twice.rsg",
               "(RSG 0 1) ((node Transform (importScene leaf.rsg)) (node Transform (importScene "
               "leaf.rsg)))");
    // The leaf is imported twice in one import, which is allowed because the first one has ended
    // when the second begins.
    mDir.Write("leaf.rsg", "(RSG 0 1) ((node Recorder))");
    mRoot->UnlinkChildren();
    EXPECT_TRUE(Import("twice.rsg"));
    EXPECT_EQ(Tree(), "Transform(Recorder) Transform(Recorder)");
}

// Three importScene calls fail for three reasons, and each reason is told by one line: the version
// and the missing file by the scene server, the call without arguments by the importer.
TEST_F(RubySceneImporterTest, AFailedImportIsReportedOnceByWhatKnowsWhy) {
    // No importer takes a scene of another version; only the scene server can say so.
    mDir.Write("newer.rsg", "(RSG 0 2) ((node Recorder))");
    mDir.Write("outer.rsg",
               "(RSG 0 1) ((node Transform (setName a) (importScene newer.rsg))\n"
               "(node Transform (setName b) (importScene missing.rsg))\n"
               "(node Transform (setName c) (importScene)))");
    ExpectLogged("(SceneServer) ERROR: no scene importer could read 'newer.rsg'");
    ExpectLogged("(SceneServer) ERROR: cannot find scene 'missing.rsg'");
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "outer.rsg': method 'importScene' failed for node '/usr/root/c/' (a Transform) "
                 "with the arguments ()");

    // The import of the outer file succeeds: a failed importScene is a failed call, and those do
    // not end the reading.
    EXPECT_TRUE(Import("outer.rsg"));
    EXPECT_EQ(Tree(), "Transform:a Transform:b Transform:c");
    EXPECT_EQ(ErrorLineCount(), 3u);
}

// The unknown method already wrote a line, but it did not end the reading. The empty list in place
// of a number does, without a message of its own, so the import has to add one that says that the
// scene could not be read.
TEST_F(RubySceneImporterTest, AReadThatEndsWithoutAReasonSaysSoThoughCallsFailedToo) {
    // The failed call is no reason for the read's end: an empty expression is.
    mDir.Write("silent.rsg",
               "(RSG 0 1) ((node Recorder (setName a) (bogus 1))\n"
               "(node Transform (setName b) (setLocalPos () 0 0)))");
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "silent.rsg': unknown method name 'bogus' for node '/usr/root/a/' (a Recorder)");
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "silent.rsg': the scene could not be read");

    EXPECT_FALSE(Import("silent.rsg"));
    // One line for the method and one for the end of the reading.
    EXPECT_EQ(ErrorLineCount(), 2u);
}

TEST_F(RubySceneImporterTest, ImportsOfOtherFilesStopAtTheImportBound) {
    // Each file imports the next one, one level down.
    const int files = static_cast<int>(RubySceneImporter::kMaxImportDepth) + 4;
    // Four files more than the bound, so the chain does not end by itself before the bound is
    // reached.
    for (int i = 0; i < files; ++i)
        mDir.Write(
            "chain" + std::to_string(i) + ".rsg",
            "(RSG 0 1) ((node Transform (importScene chain" + std::to_string(i + 1) + ".rsg)))");
    ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() +
                 "chain16.rsg': imports nested deeper than 16 levels");

    EXPECT_TRUE(Import("chain0.rsg"));
    // chain0 to chain15 are read and make one Transform each, 16 levels in all. chain16 would be
    // the 17th file open at the same time and is refused.
    EXPECT_EQ(TreeDepth(), static_cast<int>(RubySceneImporter::kMaxImportDepth));
    EXPECT_EQ(ErrorLineCount(), 1u);
}

// Open lists, open imports and the names of the files being read must all be given up when an
// exception passes. Were the names kept, the second round would be refused as a circle and not
// throw.
TEST_F(RubySceneImporterTest, FailedImportsLeaveNothingBehind) {
    // A call that throws leaves every list and import of the file at once.
    mDir.Write("scene.rsg",
               "(RSG 0 1) ((node Transform ((((node Recorder (importScene inner.rsg)))))))");
    mDir.Write("inner.rsg", "(RSG 0 1) (((((node Transform (throwNow))))))");
    // Twenty rounds with two imports each would go past the bound of 16 nested imports if the
    // depth were not counted back.
    for (int i = 0; i < 20; ++i) EXPECT_THROW(Import("scene.rsg"), std::runtime_error) << i;
    EXPECT_THROW(Parse("(RSG 0 1) ((node Transform ((((throwNow))))))"), std::runtime_error);

    mRoot->UnlinkChildren();
    // The same nesting without the throw, so the last import fails only if something was left over
    // from the rounds before.
    mDir.Write("inner.rsg", "(RSG 0 1) (((((node Transform (setName t) (mark done))))))");
    EXPECT_TRUE(Import("scene.rsg"));
    EXPECT_EQ(Tree(), "Transform(Recorder(Transform:t))");
    EXPECT_EQ(gCalls, std::vector<std::string>{"t mark done"});
}

TEST_F(RubySceneImporterTest, NodesDeeperThanTheTreeBoundAreNotCreated) {
    // The root lies two levels below the tree's root.
    const int room = RubySceneImporter::kMaxTreeDepth - 2;
    std::string chain = "(RSG 0 1)\n((";
    // Node after node in one list nests them, so a long chain needs no more open lists and the
    // bound on lists is not reached first.
    for (int i = 0; i < room; ++i) chain += "nd TRF ";
    ASSERT_TRUE(Parse(chain + "))"));
    EXPECT_EQ(TreeDepth(), room);

    mRoot->UnlinkChildren();
    ExpectLogged(kIn + "nodes nested deeper than 1000 levels at line 2");
    // One node more than there is room for. It is not created, and the calls after it are not made
    // for the node above it: neither its name nor "mark" may take effect.
    EXPECT_FALSE(Parse(chain + "nd TRF (setName deepest) (mark no)))"));
    EXPECT_EQ(TreeDepth(), room);
    EXPECT_TRUE(gCalls.empty());

    // Counted over nested imports: each file builds half of the room and imports the next.
    std::string half = "(RSG 0 1) ((";
    // With the bound of 1000 there is room for 998 levels, so each file has 500 nodes. Alone
    // either would fit; together they are two too many.
    for (int i = 0; i < room / 2 + 1; ++i) half += "nd TRF ";
    mDir.Write("half1.rsg", half + "(importScene half2.rsg)))");
    mDir.Write("half2.rsg", half + "))");
    ExpectLogged("half2.rsg': nodes nested deeper than 1000 levels at line 1");
    mRoot->UnlinkChildren();
    // The first file succeeds, as the failure belongs to the import inside it. The tree is filled
    // exactly up to the bound.
    EXPECT_TRUE(Import("half1.rsg"));
    EXPECT_EQ(TreeDepth(), room);
}

// The type that a signal handler may write; volatile makes the test read the value again after the
// signal.
volatile std::sig_atomic_t gSigInts = 0;

// Has C linkage because it is called through the C signal interface, and does nothing but count,
// since little else is allowed in a handler.
extern "C" void CountSigInt(int) {
    gSigInts = gSigInts + 1;
}

// Ctrl-C in the program's run loop or start-up sets the simulation server's interrupt flag; while
// a script runs, Ruby has it.
class InterruptTest : public RubySceneImporterTest {
protected:
    // The flag belongs to the process, not to the core. If it stayed set, the imports of the next
    // test would stop at once, so it is taken back and checked before the base fixture ends the
    // core.
    void TearDown() override {
        mCounting.reset();
        korvanti_test::ConsumeRunInterrupt();
        EXPECT_FALSE(oxygen::SimulationServer::Interrupted());
        RubySceneImporterTest::TearDown();
    }

    /** SIGINT reaching the program (outside Ruby) is counted in gSigInts from now on. */
    void CountSigInts() {
        // Set to zero before the handler is installed, so that no signal can be lost in between.
        gSigInts = 0;
        mCounting.emplace(SIGINT, CountSigInt);
        // The assertion only leaves this function; the test itself goes on, marked as failed.
        ASSERT_TRUE(mCounting->Installed());
    }

    /** Runs a script that imports the file below the root, then sets "Test.After"; whether the
        script ran to its end. */
    bool ScriptImports(const std::string& name) {
        // The second line of the script runs only if the import did not end the script, so the
        // variable shows how far it came.
        zeitgeist::ScriptServer& script = *mCore->GetScriptServer();
        const bool ok =
            script.Eval("get('/usr/root').importScene('" + name + "')\nsetVar('Test.After', 1)");
        int after = 0;
        // For a script that failed the variable must not exist, so a test should not expect a
        // failure after an earlier script in it has set the variable.
        EXPECT_EQ(ok, script.GetVariable("Test.After", after));
        return ok;
    }

    // Empty in tests that do not count signals. Resetting it takes the handler out again.
    std::optional<korvanti_test::ScopedSignalHandler> mCounting;
};

// The flag is set while the inner file is read. The node that set it is there, the Transform after
// it is not, and the outer file does not go on to its Recorder. Only the innermost import, which
// noticed the interrupt, writes a line.
TEST_F(InterruptTest, AnInterruptStopsEveryImportInProgressWithOneLine) {
    mDir.Write("outer.rsg",
               "(RSG 0 1) ((node Transform (importScene inner.rsg)) (node Recorder (note no)))");
    mDir.Write(
        "inner.rsg",
        "(RSG 0 1) ((node Recorder (setName r) (note yes)) (node Transform (interrupt)) (node "
        "Transform))");
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '" + mDir.Path() +
                 "inner.rsg'");

    EXPECT_FALSE(Import("outer.rsg"));
    EXPECT_EQ(Tree(), "Transform(Recorder:r Transform)");
    // Ctrl-C ends the run: not even the calls queued before it are made.
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(ErrorLineCount(), 1u);
}

TEST_F(InterruptTest, CtrlCStopsTheQueuedCallsOfAnImport) {
    // The calls of nodes outside the Transform family wait for the end of the read; a Ctrl-C
    // among them stops the rest.
    std::string scene = "(RSG 0 1) ((node Recorder (setName r) (stop)";
    // A thousand calls behind "stop" in the queue, each of which would show in the call list.
    for (int i = 0; i < 1000; ++i) scene += " (note " + std::to_string(i) + ")";
    scene += ") (node Transform (setName t)))";
    mDir.Write("queued.rsg", scene);
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '" + mDir.Path() +
                 "queued.rsg'");

    EXPECT_FALSE(Import("queued.rsg"));
    // Unlike an interrupt during the reading, this one finds the tree complete: t was created
    // before the first queued call ran.
    EXPECT_EQ(Tree(), "Recorder:r Transform:t");
    EXPECT_EQ(gCalls, std::vector<std::string>{"r stop"});
    EXPECT_EQ(ErrorLineCount(), 1u);
}

// The signal goes to Ruby first. The importer has to see that it is waiting there and stop, and
// only afterwards does Ruby end the script with an error and pass the signal on.
TEST_F(InterruptTest, CtrlCWhileAScriptImportsStopsTheImportAndTheScript) {
    CountSigInts();
    mDir.Write("long.rsg",
               "(RSG 0 1) ((node Transform (raiseSigInt)) (node Transform) (node Transform))");
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '" + mDir.Path() +
                 "long.rsg'");
    ExpectLogged("(ScriptServer) ERROR: Ruby error");

    // Ruby has the signal while the script runs; it ends the script when the import returns
    // and then reaches the program's handler.
    EXPECT_FALSE(ScriptImports("long.rsg"));
    EXPECT_EQ(Tree(), "Transform");
    // Exactly one: the signal is neither lost with the script nor delivered twice.
    EXPECT_EQ(gSigInts, 1);
}

// No signal is sent here; the code raises Ruby's Interrupt exception, and that has the effect of a
// Ctrl-C. A plain "raise" in an eval would fail its own statement but leave the importing script
// running.
TEST_F(InterruptTest, CtrlCInAnEvalOfTheSceneEndsTheScriptThatImportsIt) {
    CountSigInts();
    mDir.Write("eval.rsg",
               "(RSG 0 1) ((node Recorder (note (eval raise Interrupt))) (node Transform))");
    ExpectLogged("(ScriptServer) ERROR: Ruby error in '(eval)'");
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '" + mDir.Path() +
                 "eval.rsg'");
    ExpectLogged(
        "(ScriptServer) ERROR: Ruby error in '(eval)': (eval):1:in `method_missing': "
        "Interrupt");

    EXPECT_FALSE(ScriptImports("eval.rsg"));
    // The Recorder was created before its argument was evaluated. The Transform after it is
    // missing, since the import stopped.
    EXPECT_EQ(Tree(), "Recorder");
    EXPECT_EQ(gSigInts, 1);
}

// How often the body of a long scene repeats.
constexpr int kLongCount = 1000;

// A long statement or run of statements after the interrupt: head, then body kLongCount times
// ("#" stands for the count), then tail.
struct LongScene {
    // Used as the last part of the test's name and as the printed form of the case.
    const char* name;
    /** Transforms below the root, for a delta scene */
    int children;
    // Holds the header, the call that interrupts and the opening of what follows.
    const char* head;
    // With "#" replaced, " (define $d# #)" becomes " (define $d7 7)" for the count 7, so the names
    // differ.
    const char* body;
    const char* tail;
};

std::ostream& operator<<(std::ostream& os, const LongScene& c) {
    return os << c.name;
}

class LongSceneInterruptTest : public InterruptTest,
                               public ::testing::WithParamInterface<LongScene> {};

// The three scenes would be valid without the interrupt. What follows it must leave no trace: no
// parameter, no recorded call and no new node.
TEST_P(LongSceneInterruptTest, StopsRightAfterTheInterrupt) {
    const LongScene& c = GetParam();
    std::string children = "(RSG 0 1) (";
    for (int i = 0; i < c.children; ++i) children += "(node Transform)";
    // For a delta scene this makes the children its entries stand for; with no children it is an
    // empty scene that builds nothing.
    ASSERT_TRUE(Parse(children + ")"));
    const std::string before = Tree();
    std::string scene = c.head;
    for (int i = 0; i < kLongCount; ++i) {
        std::string body = c.body;
        // Replaces one mark at a time until none is left; the digits put in contain no "#", so the
        // loop ends.
        for (std::size_t at; (at = body.find('#')) != std::string::npos;)
            body.replace(at, 1, std::to_string(i));
        scene += body;
    }
    scene += c.tail;
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '<from string>'");
    boost::shared_ptr<ParameterList> params(new ParameterList());

    EXPECT_FALSE(Parse(scene, params));
    EXPECT_EQ(ErrorLineCount(), 1u);
    // The scene starts with an empty list, so a single define or template name handled after the
    // interrupt could show here as a value.
    EXPECT_EQ(params->GetSize(), 0u);
    EXPECT_TRUE(gCalls.empty());
    // The scenes without children create t before they are interrupted, so it stays. The delta
    // scene creates nothing, and the tree is as before.
    EXPECT_EQ(Tree(), before + (c.children > 0 ? "" : "Transform:t"));
}

// The cases are one long statement, many short statements, and many entries of a delta scene. The
// last has one child more than the count, one for the interrupting entry and one for each that
// follows, so a missing child cannot be what ends it.
INSTANTIATE_TEST_SUITE_P(
    Statements, LongSceneInterruptTest,
    ::testing::Values(LongScene{"TemplateNames", 0,
                                "(RSG 0 1) ((node Transform (setName t) (interrupt) (template",
                                " $p#", ")))"},
                      LongScene{"Defines", 0, "(RSG 0 1) ((node Transform (setName t) (interrupt))",
                                " (define $d# #)", ")"},
                      LongScene{"DeltaEntries", kLongCount + 1, "(RDS 0 1) ((node (interrupt))",
                                " (note #) (node (mark #))", ")"}),
    [](const ::testing::TestParamInfo<LongScene>& info) { return std::string(info.param.name); });

// Ruby queues a child's exit with the signals it traps; only Ctrl-C stops an import.
TEST_F(InterruptTest, AChildsExitWhileAScriptImportsIsNoInterrupt) {
    // The first node ends the child process during the import; the two after it show that the
    // reading went on.
    mDir.Write("child.rsg",
               "(RSG 0 1) ((node Transform (endChild)) (node Transform) (node Transform))");
    // Starts the process from Ruby and keeps its id where EndChild looks for it. The minute of
    // sleep is far longer than the import takes, so the child ends by the kill and not by itself.
    ASSERT_TRUE(mCore->GetScriptServer()->Eval("setVar('Test.Child', spawn('sleep', '60'))"));
    EXPECT_TRUE(ScriptImports("child.rsg"));
    EXPECT_EQ(Tree(), "Transform Transform Transform");
}

// An import that Ctrl-C stopped gets no line of the scene server: the interrupt's line says why,
// also for the imports that start after it.
TEST_F(InterruptTest, AnImportThatCtrlCStoppedIsNotBlamedOnItsFile) {
    // Needed so that the signal, once Ruby passes it on, sets the interrupt flag that is checked
    // below.
    korvanti_test::CtrlC ctrlC;
    ASSERT_TRUE(ctrlC.Installed());
    // The interrupt comes in a.rsg, two imports deep. The import of b.rsg and the second Transform
    // of the outer file must both be left out.
    mDir.Write("outer.rsg",
               "(RSG 0 1) ((node Transform (importScene a.rsg) (importScene b.rsg)) "
               "(node Transform))");
    mDir.Write("a.rsg", "(RSG 0 1) ((node Transform (raiseSigInt)) (node Transform))");
    mDir.Write("b.rsg", "(RSG 0 1) ((node Transform))");
    const std::string interrupted =
        "(RubySceneImporter) ERROR: interrupted while importing '" + mDir.Path();
    ExpectLogged(interrupted + "a.rsg'");
    ExpectLogged("(ScriptServer) ERROR: Ruby error");

    EXPECT_FALSE(ScriptImports("outer.rsg"));
    // The interrupt's line and the script's end, and no report of the importScene call it
    // stopped.
    EXPECT_EQ(ErrorLineCount(), 2u);
    // The outer Transform and the first one of a.rsg, which raised the signal.
    EXPECT_EQ(Tree(), "Transform(Transform)");
    // The scene server would otherwise say that no importer could read the file, although nothing
    // is wrong with it.
    EXPECT_FALSE(mErrors->Contains("(SceneServer)"));
    ASSERT_TRUE(oxygen::SimulationServer::Interrupted());

    // the rest of the run
    const std::size_t before = ErrorLineCount();
    ExpectLogged(interrupted + "b.rsg'");
    EXPECT_FALSE(Import("b.rsg"));
    // The signal itself is used up by now. The import is refused because of the flag, which does
    // not raise in Ruby, so this script runs to its end.
    EXPECT_TRUE(ScriptImports("b.rsg"));
    // One line for each of the two imports that were refused at their start.
    EXPECT_EQ(ErrorLineCount(), before + 2);
    EXPECT_EQ(Tree(), "Transform(Transform)");
}

// A long text around a run of nodes: head, the nodes, then tail.
struct LongText {
    const char* name;
    const char* head;
    const char* tail;
};

// Keeps the long texts out of the messages of a failing case, which shows its name only.
std::ostream& operator<<(std::ostream& os, const LongText& c) {
    return os << c.name;
}

class LongTextInterruptTest : public InterruptTest,
                              public ::testing::WithParamInterface<LongText> {};

// Reading the text and running its statements are two steps, and this tests the check in the
// first. No statement has run when it stops, so tree and call list are empty.
TEST_P(LongTextInterruptTest, CtrlCStopsTheReadOfTheTextWithTheInterruptLine) {
    // The text is read whole before its first statement. Ctrl-C has come when the read begins:
    // the read stops at its first look, far from the end of the text.
    const LongText& c = GetParam();
    // At least four times the distance between two checks, so there is plenty of text left when
    // the first check stops the reading.
    std::string scene = c.head;
    while (scene.size() < 4 * sexp::Continuation::kStopCheckBytes)
        scene += " (node Transform (setName n) (mark))\n";
    scene += c.tail;
    oxygen::SimulationServer::QuitFromSignal();
    ExpectLogged("(RubySceneImporter) ERROR: interrupted while importing '<from string>'");

    EXPECT_FALSE(Parse(scene));
    // For the unfinished texts this also shows that the interrupt is reported and not the missing
    // parenthesis.
    EXPECT_EQ(ErrorLineCount(), 1u);
    EXPECT_EQ(Tree(), "");
    EXPECT_TRUE(gCalls.empty());
}

// A complete graph, a graph that is never closed, and a header that is never closed and so takes
// in the nodes that follow it.
INSTANTIATE_TEST_SUITE_P(Texts, LongTextInterruptTest,
                         ::testing::Values(LongText{"Graph", "(RSG 0 1) (", ")"},
                                           LongText{"UnfinishedGraph", "(RSG 0 1) (", ""},
                                           LongText{"UnfinishedHeader", "(RSG 0 1", ""}),
                         [](const ::testing::TestParamInfo<LongText>& info) {
                             // The name of the case replaces the running number in the test's
                             // name.
                             return std::string(info.param.name);
                         });

TEST_F(RubySceneImporterTest, AFileOverTheSizeLimitIsRefusedBeforeItIsRead) {
    // Sparse: no disk space taken.
    const std::string path = mDir.Path() + "huge.rsg";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit. Setting the length of an empty file writes no data, so the test is
    // quick although the file looks huge.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(RubySceneImporter::kMaxFileBytes) + 1), 0);
    close(fd);
    ExpectLogged("(RubySceneImporter) ERROR: file '" + path + "' is too big");

    rusage before{};
    // The value is the highest memory use of the process so far and never falls, so the difference
    // is what the import added above that peak. The limit of 256 * 1024 kB is 256 MB.
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(Import("huge.rsg"));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Reading it whole would take 2 GB (the peak is in kB).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
    EXPECT_EQ(Tree(), "");
}

TEST_F(RubySceneImporterTest, AFileThatCannotBeOpened) {
    // The importer is called directly, without the scene server's lookup, so the message is its
    // own and shows the name just as it was given.
    ExpectLogged("(RubySceneImporter) ERROR: cannot open file 'nowhere.rsg'");
    EXPECT_FALSE(mImporter->ImportScene("nowhere.rsg", mRoot, boost::shared_ptr<ParameterList>()));
}

// --- what a small file can multiply

using Files = std::vector<std::pair<std::string, std::string>>;

// Scene files written into the test's directory; the first one is imported.
struct BoundCase {
    const char* name;
    // A function and not the files themselves: the texts of many megabytes are made when a case
    // runs, not all at once when the table is set up. Lambdas without captures convert to it.
    Files (*files)();
    // The result of importing the first file. It can be true although a line was written, when the
    // failure lies in a nested import.
    bool ok;
    /** the one error line, after "(RubySceneImporter) ERROR: in file '" and the directory ("@"
        stands for the directory); empty for none */
    const char* error;
};

// Prints the name only, for the messages of a failing case.
std::ostream& operator<<(std::ostream& os, const BoundCase& c) {
    return os << c.name;
}

// The bound for a single text, 1048576 bytes; the second one is for the texts of a whole import,
// 64 times as much, and the third for the files that one import may read.
constexpr std::size_t kText = RubySceneImporter::kMaxTextBytes;
constexpr std::size_t kImportText = RubySceneImporter::kMaxImportTextBytes;
constexpr std::size_t kFiles = RubySceneImporter::kMaxImportFiles;

// A scene of one line.
std::string Scene(const std::string& statements) {
    return "(RSG 0 1) (" + statements + ")";
}

// value.rsg: a scene of one line.
Files Value(const std::string& statements) {
    return {{"value.rsg", Scene(statements)}};
}

// value.rsg: before, an atom of length bytes, after.
Files Value(const std::string& before, std::size_t length, const std::string& after) {
    // Passes the finished statement on to the function above. The caller chooses length so that
    // the value ends exactly at the bound or one byte past it.
    return Value(before + std::string(length, 'x') + after);
}

// The line is 1 because these scenes are written without a line break.
const char kValueTooLong[] = "value.rsg': text longer than 1048576 bytes at line 1";

// Defines of $<name>0 (32 bytes) to $<name><count - 1>, each the one before joined with itself,
// one a line from line 3 on.
std::string Doubling(const std::string& name, int count) {
    // Doubling("a", 3) defines $a0 with 32 bytes, $a1 with 64 and $a2 with 128. $a15 has 1048576
    // bytes, exactly the text bound, and $a16 would have twice that.
    std::string defines = "(define $" + name + "0 " + std::string(32, 'x') + ")\n";
    for (int i = 1; i < count; ++i) {
        const std::string before = "$" + name + std::to_string(i - 1);
        defines +=
            "(define $" + name + std::to_string(i) + " (join " + before + " " + before + "))\n";
    }
    return defines;
}

// A file that defines $big at the text bound, then copies it n times, and then more.
std::string Copies(std::size_t n, const std::string& more) {
    // $big is written out in the file, and $one is a single byte for going just past the bound on
    // the import. The text in more comes inside the graph, after the copies.
    std::string scene = "(RSG 0 1) ((define $big " + std::string(kText, 'x') + ") (define $one x)";
    for (std::size_t i = 0; i < n; ++i) scene += " (define $c" + std::to_string(i) + " $big)";
    return scene + more + ")";
}

// A file that imports leaf.rsg n times.
Files Imports(std::size_t n) {
    // The file that imports comes first, because the test starts with the first one of the list.
    // It counts as a file as well, so n imports make n + 1 files.
    std::string scene = "(RSG 0 1) ((node Transform";
    for (std::size_t i = 0; i < n; ++i) scene += " (importScene leaf.rsg)";
    return {{"files.rsg", scene + "))"}, {"leaf.rsg", "(RSG 0 1) ((node Transform))"}};
}

class BoundTest : public RubySceneImporterTest, public ::testing::WithParamInterface<BoundCase> {};

// A bound that was hit must end the work with at most one line and must not weigh on what comes
// after. The second import shows that the counts start again for each import.
TEST_P(BoundTest, EndsTheImportWithOneLineAndTheNextImportWorks) {
    const BoundCase& c = GetParam();
    const Files files = c.files();
    // The files are all written before the import, since the first one may name the others.
    for (const auto& file : files) mDir.Write(file.first, file.second);
    std::string error = c.error;
    for (std::size_t at; (at = error.find('@')) != std::string::npos;)
        error.replace(at, 1, mDir.Path());
    // Cases without an error text announce nothing, and then no line may be written at all.
    if (!error.empty()) ExpectLogged("(RubySceneImporter) ERROR: in file '" + mDir.Path() + error);

    EXPECT_EQ(Import(files.front().first), c.ok);
    EXPECT_EQ(ErrorLineCount(), error.empty() ? 0u : 1u);

    // The next import copies a parameter and reads two files.
    const std::size_t lines = ErrorLineCount();
    // Works only if there is room again for a copied parameter and for two more files.
    mDir.Write("later.rsg",
               "(RSG 0 1) ((define $x y) (node Transform (setName later) (importScene "
               "later-leaf.rsg $x)))");
    mDir.Write("later-leaf.rsg", "(RSG 0 1) ((template $v) (node Transform (setName $v)))");
    EXPECT_TRUE(Import("later.rsg"));
    EXPECT_EQ(ErrorLineCount(), lines);
    // The inner node took its name from the value that was handed over, so the path also proves
    // that the parameter arrived.
    EXPECT_TRUE(mCore->Get("/usr/root/later/y"));
}

// The cases come in pairs, one exactly at a bound and one just past it. An eval's code text counts
// the quotes and the blank after each piece: kText - 3 bytes, two quotes and a blank make kText.
// For the arguments of a call, kText - 2 bytes, a blank and "y" do the same, and "yz" is one byte
// too many. Failures in a nested import differ: a text that is too long fails only that file,
// while going over a bound of the whole import ends the outer one too.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BoundTest,
    ::testing::Values(
        // Each define doubles the one before: the 17th reaches 2 MB, 34 would reach 256 GB.
        BoundCase{"DoublingDefines",
                  [] {
                      return Files{{"doubling.rsg",
                                    "(RSG 0 1)\n(\n" + Doubling("a", 34) + "(node Transform))"}};
                  },
                  false, "doubling.rsg': text longer than 1048576 bytes at line 19"},
        // 16 files, each importing the next four times: about a billion imports.
        BoundCase{
            "FanOutImports",
            [] {
                // The chain is 16 files deep, which the bound on nested imports still allows; it
                // is the number of files that has to stop it. Four imports in each of 15 files
                // would read the last one 4 to the power 15 times.
                Files files;
                for (int i = 0; i < 15; ++i) {
                    const std::string next = " (importScene f" + std::to_string(i + 1) + ".rsg)";
                    files.push_back(
                        {"f" + std::to_string(i) + ".rsg",
                         "(RSG 0 1) ((node Transform" + next + next + next + next + "))"});
                }
                files.push_back({"f15.rsg", "(RSG 0 1) ((node Transform))"});
                return files;
            },
            false, "f14.rsg': refused to import '@f15.rsg': more than 1000 files in one import"},
        // Values each within the bound, copied again and again.
        BoundCase{"ManyDefinesAtTheTextBound",
                  [] {
                      // $b15 has just the length that is allowed, so no single copy is too long
                      // and only the sum can end the import.
                      std::string copies;
                      for (int i = 0; i < 100; ++i)
                          copies += "(define $c" + std::to_string(i) + " $b15)\n";
                      return Files{{"many.rsg", "(RSG 0 1)\n(\n" + Doubling("b", 16) + copies +
                                                    "(node Transform))"}};
                  },
                  false, "many.rsg': texts of more than 67108864 bytes in one import at line 79"},
        BoundCase{"DefineAtTheTextBound", [] { return Value("(define $v ", kText, ")"); }, true,
                  ""},
        BoundCase{"DefineOverTheTextBound", [] { return Value("(define $v ", kText + 1, ")"); },
                  false, kValueTooLong},
        BoundCase{"JoinAtTheTextBound",
                  [] { return Value("(define $a ", kText - 1, ") (define $v (join $a y))"); }, true,
                  ""},
        BoundCase{"JoinOverTheTextBound",
                  [] { return Value("(define $a ", kText - 1, ") (define $v (join $a yz))"); },
                  false, kValueTooLong},
        // The code text is the pieces, each followed by a blank.
        BoundCase{"EvalCodeAtTheTextBound",
                  [] { return Value("(define $a '", kText - 3, "') (define $v (eval $a))"); }, true,
                  ""},
        BoundCase{"EvalCodeOverTheTextBound",
                  [] { return Value("(define $a '", kText - 2, "') (define $v (eval $a))"); },
                  false, kValueTooLong},
        BoundCase{
            "EvalResultAtTheTextBound",
            [] { return Value("(define $v (eval \"'x' * " + std::to_string(kText) + "\"))"); },
            true, ""},
        BoundCase{
            "EvalResultOverTheTextBound",
            [] { return Value("(define $v (eval \"'x' * " + std::to_string(kText + 1) + "\"))"); },
            false, kValueTooLong},
        // A refused call's line shows its arguments with a blank between two.
        BoundCase{"ArgumentsAtTheTextBound",
                  [] { return Value("(define $a ", kText - 2, ") (node Recorder (note $a y))"); },
                  true, ""},
        BoundCase{"ArgumentsOverTheTextBound",
                  [] { return Value("(define $a ", kText - 2, ") (node Recorder (note $a yz))"); },
                  false, kValueTooLong},
        BoundCase{"CopiesAtTheImportBound",
                  [] {
                      // 64 copies of 1048576 bytes are 67108864 bytes, all that one import may
                      // have. The text of $big as written in the file does not add to the sum, or
                      // this case would fail.
                      return Files{{"total.rsg", Copies(kImportText / kText, "")}};
                  },
                  true, ""},
        BoundCase{
            "CopiesOverTheImportBound",
            [] {
                // One more byte, copied from $one, is enough to go over the bound.
                return Files{{"total.rsg", Copies(kImportText / kText, " (define $last $one)")}};
            },
            false, "total.rsg': texts of more than 67108864 bytes in one import at line 1"},
        // Counted over nested imports, and the enclosing import stops without a line of its
        // own.
        BoundCase{"CopiesOverTheImportBoundInANestedImport",
                  [] {
                      // Either file alone stays below 64 copies, but 40 and 30 are 70, so the sum
                      // has to be kept across the nested import.
                      return Files{{"outer.rsg", Copies(40,
                                                        " (node Transform (importScene "
                                                        "inner.rsg)) (node Transform)")},
                                   {"inner.rsg", Copies(30, "")}};
                  },
                  false, "inner.rsg': texts of more than 67108864 bytes in one import at line 1"},
        // The enclosing import goes on, as after any import that failed.
        BoundCase{"TextOverTheBoundInANestedImport",
                  [] {
                      // The join is one byte too long and fails the inner file. This bound is for
                      // one text and not for the import, so the outer file reads on and succeeds.
                      return Files{{"outer.rsg",
                                    "(RSG 0 1) ((node Transform (importScene inner.rsg)) (node "
                                    "Transform))"},
                                   {"inner.rsg", Scene("(define $a " + std::string(kText, 'x') +
                                                       ") (define $v (join $a y))")}};
                  },
                  true, "inner.rsg': text longer than 1048576 bytes at line 1"},
        // The importing file counts too.
        BoundCase{"FilesAtTheImportBound", [] { return Imports(kFiles - 1); }, true, ""},
        BoundCase{"FilesOverTheImportBound", [] { return Imports(kFiles); }, false,
                  "files.rsg': refused to import '@leaf.rsg': more than 1000 files in one "
                  "import"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Two different bounds are tested: one for lists the importer walks, at 128 levels, and one for
// what the reader of the text keeps, at 256. Nested expressions in an argument have to fail as
// well.
TEST_F(RubySceneImporterTest, DeepNestingFailsWithALogLine) {
    std::string deep = "(RSG 0 1) (";
    // With the list of the graph this makes 151 levels, which the reader still keeps but the
    // importer does not follow.
    for (int i = 0; i < 150; ++i) deep += "(";
    deep += "node Transform";
    for (int i = 0; i < 151; ++i) deep += ")";
    ExpectLogged("lists nested deeper than 128 levels at line 1");
    EXPECT_FALSE(Parse(deep));

    // deeper than the s-expression reader keeps: the graph is dropped, and the expression after
    // it is not taken for the graph
    std::string deeper = "(RSG 0 1)\n(";
    for (int i = 0; i < 300; ++i) deeper += "(";
    for (int i = 0; i < 301; ++i) deeper += ")";
    // A second, valid graph after the one that is too deep. If it were read in its place, a
    // Transform would be in the tree at the end.
    deeper += "\n\n((node Transform))";
    ExpectLogged("lists nested deeper than 256 levels, read up to line 4");
    EXPECT_FALSE(Parse(deeper));

    std::string deepExpression = "(RSG 0 1) ((node Recorder (note ";
    // The joins have nothing to join; their depth alone must make the call fail.
    for (int i = 0; i < 150; ++i) deepExpression += "(join ";
    for (int i = 0; i < 150; ++i) deepExpression += ")";
    deepExpression += ")))";
    EXPECT_FALSE(Parse(deepExpression));
    // The only node is the Recorder of the last scene, created before its argument was looked at.
    // Its "note" was not called.
    EXPECT_EQ(Tree(), "Recorder");
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace
