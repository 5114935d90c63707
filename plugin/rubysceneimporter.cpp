/*
 * Reads scene graphs written as S-expressions and builds or changes a node tree from them.
 * ImportScene reads a file and hands its text to ParseSceneBuffer, which checks the header, opens
 * a parameter environment and walks the graph as a complete scene or as a delta. Method calls that
 * Transform supports run during the walk; the others wait in the environment until it ends. A call
 * may start another import, so the environments, the files in progress, the budget and the nesting
 * count are shared by all imports running inside one another.
 */
#include "plugin/rubysceneimporter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "oxygen/basenode.h"
#include "sexp/sexp.h"
#include "zeitgeist/core.h"
#include "zeitgeist/fileserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

const char* const kFromString = "<from string>";

std::string TextOf(const sexp::Element* atom) {
    return std::string(atom->Text());
}

// A lone '$' counts as a reference here, though IsParameterName asks for a character after it. Its
// empty name then fails in SubstituteParameter as an unknown parameter.
bool IsReference(const std::string& text) {
    return !text.empty() && text[0] == '$';
}

// The same file under every name it may be given (relative parts, links).
std::string CanonicalPath(const std::string& path) {
    // weakly_canonical also accepts a path whose last parts do not exist, so a missing file still
    // gets a name to compare. Unless scenes is a link, scenes/../a.rsg and a.rsg give the same
    // text.
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

}  // namespace

/** The parameter environment of one import, pushed for the import's life: popped on every way
    out, a call that throws included, so that failed imports never add up to the import bound. */
class RubySceneImporter::ImportScope {
public:
    ImportScope(RubySceneImporter& importer,
                const boost::shared_ptr<zeitgeist::ParameterList>& params)
        : mImporter(importer) {
        mImporter.PushParamEnv(params);
    }
    ~ImportScope() { mImporter.PopParameter(); }
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    RubySceneImporter& mImporter;
};

/** The file of one import while it is read: its name for the messages, and its place among the
    files in progress; the outer file comes back on every way out. */
class RubySceneImporter::FileScope {
public:
    FileScope(RubySceneImporter& importer, const std::string& fileName, std::string canonical)
        : mImporter(importer), mOuterFile(importer.mCurrentFile) {
        // The initializer list has already saved the outer name, which the next line overwrites.
        // Each nested scope keeps its own copy, so the names come back one by one as the imports
        // end.
        mImporter.mFilesInProgress.push_back(std::move(canonical));
        mImporter.mCurrentFile = fileName;
    }
    ~FileScope() {
        mImporter.mCurrentFile = mOuterFile;
        mImporter.mFilesInProgress.pop_back();
    }
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

private:
    RubySceneImporter& mImporter;
    const std::string mOuterFile;
};

RubySceneImporter::RubySceneImporter() {
    FillAbbreviations();
}

void RubySceneImporter::FillAbbreviations() {
    // One table serves keywords, class names and method names, so "nd TRF" means "node Transform".
    // Child names after select, parameter names and arguments are not translated.
    mAbbreviations = {
        {"nd", "node"},
        {"sel", "select"},
        {"pwd", "pwd"},
        {"templ", "template"},
        {"def", "define"},
        {"att", "attach"},
        {"RDS", "RubyDeltaScene"},
        {"RSG", "RubySceneGraph"},
        {"SLT", "setLocalTransform"},
        {"sSc", "setScale"},
        {"sMat", "setMaterial"},
        {"BN", "BaseNode"},
        {"SMN", "SingleMatNode"},
        {"TRF", "Transform"},
    };
}

std::string RubySceneImporter::Translate(const std::string& name) const {
    const auto it = mAbbreviations.find(name);
    return it == mAbbreviations.end() ? name : it->second;
}

std::ostream& RubySceneImporter::FileError() {
    // The line is left open inside the quoted file name: the caller closes the quote, adds the
    // message and ends the line.
    return GetLog()->Error() << "(RubySceneImporter) ERROR: in file '" << mCurrentFile;
}

bool RubySceneImporter::ImportScene(const std::string& fileName,
                                    boost::shared_ptr<oxygen::BaseNode> root,
                                    boost::shared_ptr<zeitgeist::ParameterList> params) {
    // This comes first, so that an outermost import starts with a fresh budget and interrupt flag,
    // while a nested one goes on drawing from the budget of the import around it.
    StartIfOutermost();
    if (StopForInterrupt(fileName)) return false;
    std::string canonical = CanonicalPath(fileName);
    // If a imports b and b imports a, the list holds a and b when a comes up again, and the second
    // a is refused. Importing one file twice in a row is allowed, because FileScope takes it off
    // the list when its import ends.
    if (std::find(mFilesInProgress.begin(), mFilesInProgress.end(), canonical) !=
        mFilesInProgress.end()) {
        // It would import itself again at the same place, without end.
        FileError() << "': refused to import '" << fileName
                    << "', which is already being imported\n";
        return false;
    }
    // The file is counted after the check for cycles and before the read: a refused cycle costs
    // nothing, a file that cannot be opened does count.
    if (!mBudget.TakeFile()) {
        FileError() << "': refused to import '" << fileName << "': more than " << kMaxImportFiles
                    << " files in one import\n";
        return false;
    }
    boost::shared_ptr<zeitgeist::FileServer> files = GetFile();
    std::string text;
    // The callback lets an interrupt end a long read. A missing file server is treated like a file
    // that could not be read.
    const zeitgeist::FileServer::ReadResult read =
        files ? files->ReadFile(fileName, text, kMaxFileBytes,
                                [this, &fileName] { return StopForInterrupt(fileName); })
              : zeitgeist::FileServer::ReadResult::kNotRead;
    // No message is needed here, since the callback has logged the interrupt.
    if (read == zeitgeist::FileServer::ReadResult::kStopped) return false;
    if (read == zeitgeist::FileServer::ReadResult::kTooBig) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: file '" << fileName << "' is too big\n";
        return false;
    }
    if (read != zeitgeist::FileServer::ReadResult::kRead) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: cannot open file '" << fileName << "'\n";
        return false;
    }
    // The scope starts after a successful read, so the refusals above that go through FileError
    // name the importing file. It has to last until the parse returns, because messages and the
    // check for cycles depend on it.
    const FileScope file(*this, fileName, std::move(canonical));
    return ParseSceneBuffer(text.data(), static_cast<int>(text.size()), root, params);
}

bool RubySceneImporter::ParseScene(const char* scene, int size,
                                   boost::shared_ptr<oxygen::BaseNode> root,
                                   boost::shared_ptr<zeitgeist::ParameterList> params) {
    mCurrentFile = kFromString;
    return ParseSceneBuffer(scene, size, root, params);
}

bool RubySceneImporter::ParseSceneBuffer(const char* buffer, int size,
                                         boost::shared_ptr<oxygen::BaseNode> root,
                                         boost::shared_ptr<zeitgeist::ParameterList> params) {
    if (!root || buffer == nullptr || size < 0) return false;
    // For a file this second call changes nothing, as the file is already listed as in progress.
    // It does its work when ParseScene starts an outermost import.
    StartIfOutermost();
    // The stack holds one environment for each import around this one, so kMaxImportDepth of them
    // may be open and the next is refused.
    if (mParamEnvStack.size() >= kMaxImportDepth) {
        FileError() << "': imports nested deeper than " << kMaxImportDepth << " levels\n";
        return false;
    }
    // The environment's value list is used without a null check later on, so an import without
    // parameters gets an empty one.
    if (!params) params.reset(new zeitgeist::ParameterList());

    // On the heap: its arena and open-list stack are large, and imports nest.
    auto reader = std::make_unique<sexp::Continuation>(buffer, static_cast<std::size_t>(size),
                                                       sexp::Continuation::Syntax::kScene);
    // The graph is read whole before its first statement: Ctrl-C stops that read too.
    reader->StopWhen([this] { return StopForInterrupt(mCurrentFile); });
    const sexp::Element* header = reader->Next();
    // The header is checked before an environment is pushed or the tree is touched. Format 0.1 is
    // the one accepted, written for example as (RSG 0 1).
    if (header == nullptr || reader->DroppedDeep() || !ReadSceneHeader(header) ||
        mFormatMajor != 0 || mFormatMinor != 1)
        return false;

    // The scope must outlive InvokeQueued below, which takes its calls from this environment.
    const ImportScope scope(*this, params);
    const sexp::Element* graph = reader->Next();
    if (reader->Stopped()) return false;
    if (reader->DroppedDeep()) {
        // The reader passed over the too deep graph: what it delivers instead is no graph.
        FileError() << "': lists nested deeper than " << sexp::Continuation::kMaxDepth
                    << " levels, read up to line " << reader->Line() << "\n";
        return false;
    }
    if (graph == nullptr) {
        // The tree stays as it was: the root may hold what other files built.
        GetLog()->Error() << "(RubySceneImporter) ERROR: failed to parse S-Expressions. "
                          << "Last read line was " << reader->Line() << "\n";
        return false;
    }

    // Both counts are taken before the walk, so that the end can tell lines logged by method calls
    // from the walk's own. If the error count rises by 2 and the call count by 2, the walk itself
    // said nothing; with 3 against 2 it did.
    const std::size_t errors = GetLog()->ErrorCount();
    const std::size_t callErrors = mCallErrors;
    bool ok;
    // The flag is read before any statement runs, because an import started by a statement
    // overwrites it with its own kind.
    if (mIsDeltaScene) {
        ok = ReadDeltaStatements(graph, root);
    } else {
        // The old children go once the new graph has been read whole, so a text that cannot be
        // parsed leaves them in place. A delta scene keeps them, as it addresses existing nodes.
        if (mUnlinkOnCompleteScenes) root->UnlinkChildren();
        ok = ReadSceneStatements(graph, root);
    }
    // The reader's memory is released before the queued calls run, since these may start imports
    // with readers of their own. The graph's elements must not be used after this line.
    reader.reset();
    // The queue runs even when the walk failed, so calls queued before the failure still take
    // effect. A failing call does not make the result false; an interrupt does.
    if (!InvokeQueued()) ok = false;
    // A spent budget fails every import in progress, also when its last statement spent it.
    if (mBudget.Spent()) ok = false;
    // A read that ended without saying why (an empty list or expression where a statement or
    // value belongs) is left to the scene server, which reports an import that logged no line;
    // the lines of method calls, which never end an import, must not stand in for it. An
    // interrupt or a spent budget was said once, wherever it came.
    const std::size_t callLines = mCallErrors - callErrors;
    if (!ok && !mInterruptLogged && !mBudget.Spent() && callLines > 0 &&
        GetLog()->ErrorCount() - errors == callLines) {
        FileError() << "': the scene could not be read\n";
    }
    return ok;
}

bool RubySceneImporter::ReadSceneHeader(const sexp::Element* header) {
    if (!header->IsList() || header->First() == nullptr || !header->First()->IsAtom()) return false;
    mIsDeltaScene = false;
    const std::string kind = Translate(TextOf(header->First()));
    if (kind == "RubyDeltaScene") {
        mIsDeltaScene = true;
    } else if (kind != "RubySceneGraph") {
        return false;
    }

    int version[2];
    const sexp::Element* element = header->First();
    for (int& v : version) {
        element = element->Next();
        if (element == nullptr || !element->IsAtom() || !ReadVersion(element->Text(), v))
            return false;
    }
    // Both numbers are stored together after both were read, so a bad header leaves the earlier
    // ones. Elements after the second number are ignored.
    mFormatMajor = version[0];
    mFormatMinor = version[1];
    return true;
}

bool RubySceneImporter::ReadVersion(std::string_view text, int& version) {
    // A sign, then the leading decimal digits; a text without digits reads as 0.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The range is tested after each digit, so the value stays below eleven times INT32_MAX
        // and cannot overflow a long long. Reading stops at the first other character: "12abc"
        // gives 12.
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return false;  // not a 32-bit value
    }
    // "-0" passes as 0, "-1" is refused.
    if (negative && value != 0) return false;
    version = static_cast<int>(value);
    return true;
}

bool RubySceneImporter::CheckNesting(const NestingGuard& guard, const sexp::Element* element) {
    // The guard counts in mNesting, which statements, delta statements and expressions share, so a
    // mix of them is held to one bound, across nested imports too. The element supplies the line
    // number, with 0 for a missing one.
    if (!guard.Exceeded()) return true;
    FileError() << "': lists nested deeper than " << kMaxNesting << " levels at line "
                << (element != nullptr ? element->Line() : 0) << "\n";
    return false;
}

bool RubySceneImporter::ReadSceneStatements(const sexp::Element* element,
                                            boost::shared_ptr<oxygen::BaseNode> node) {
    // The depth starts from the node's real place in the tree, not from 0, so scenes imported into
    // one another share the bound on tree depth. A root with three ancestors starts at 3.
    return ReadSceneStatements(element, node, DepthOf(*node));
}

int RubySceneImporter::DepthOf(const oxygen::BaseNode& node) {
    int depth = 0;
    for (auto parent = node.GetParent(); parent; parent = parent->GetParent()) ++depth;
    return depth;
}

void RubySceneImporter::StartIfOutermost() {
    // Both stacks are tested because each covers a case of its own: a file is listed before its
    // environment is pushed, and a scene parsed from a string has an environment but no file.
    if (!mFilesInProgress.empty() || !mParamEnvStack.empty()) return;
    mInterruptLogged = false;
    mBudget = ImportBudget();
}

bool RubySceneImporter::StopReading() {
    // A spent budget ends the reading without a line here, since the step that spent it has logged
    // one.
    return mBudget.Spent() || StopForInterrupt(mCurrentFile);
}

bool RubySceneImporter::StopForInterrupt(const std::string& fileName) {
    if (!oxygen::SceneImporter::ImportsInterrupted(*this)) return false;
    // Once: every import in progress stops at its next element or file.
    if (!mInterruptLogged) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: interrupted while importing '" << fileName
                          << "'\n";
        mInterruptLogged = true;
    }
    return true;
}

bool RubySceneImporter::ReadSceneStatements(const sexp::Element* element,
                                            boost::shared_ptr<oxygen::BaseNode> node, int depth) {
    // The node is passed by value, so "node" and "select" move the position for the rest of their
    // own list, and the enclosing list gets its position back when that list ends. In (nd A (nd B)
    // (nd C)), B and C both become children of A.
    const NestingGuard guard(mNesting);
    if (!CheckNesting(guard, element)) return false;

    for (; element != nullptr; element = element->Next()) {
        if (StopReading()) return false;
        if (element->IsList()) {
            // A nested list works on the current node and depth. An empty list is skipped.
            if (element->First() != nullptr && !ReadSceneStatements(element->First(), node, depth))
                return false;
            continue;
        }
        const std::string keyword = Translate(TextOf(element));
        if (keyword == "node") {
            // The new node would lie one level below the current one, so the deepest node allowed
            // is at level kMaxTreeDepth.
            if (depth >= kMaxTreeDepth) {
                FileError() << "': nodes nested deeper than " << kMaxTreeDepth << " levels at line "
                            << element->Line() << "\n";
                return false;
            }
            element = element->Next();
            boost::shared_ptr<oxygen::BaseNode> created = CreateSceneNode(element);
            if (!created) return false;
            // The node is linked at once, so that the tree keeps it alive: a queued call holds a
            // weak reference and would otherwise find it gone.
            node->AddChildReference(created);
            node = created;
            ++depth;
        } else if (keyword == "select") {
            element = element->Next();
            if (element == nullptr || element->IsList()) {
                FileError() << "': child name expected after 'select'\n";
                return false;
            }
            const std::string name = TextOf(element);
            // A child that exists but is not a BaseNode ends up null here and is reported as not
            // found.
            boost::shared_ptr<oxygen::BaseNode> child =
                boost::dynamic_pointer_cast<oxygen::BaseNode>(node->GetChild(name, false));
            if (!child) {
                GetLog()->Error() << "ERROR: Select: " << name << " not found\n";
                return false;
            }
            node = child;
            ++depth;
        } else if (keyword == "pwd") {
            GetLog()->Debug() << "DEBUG: pwd: " << node->GetFullPath() << "\n";
        } else if (keyword == "template") {
            return ReadTemplateStatement(element->Next());
        } else if (keyword == "define") {
            return ReadDefineStatement(element->Next());
        } else if (keyword == "switch") {
            return ReadSwitchStatement(element->Next(), node);
        } else {
            // Any other word is taken as a method name with the rest of the list as its arguments.
            // A misspelled keyword therefore shows up as an unknown method when the call is made.
            return ReadMethodStatement(element, node);
        }
    }
    return true;
}

boost::shared_ptr<zeitgeist::Object> RubySceneImporter::CreateByClassName(
    const std::string& name) const {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    if (!core) return boost::shared_ptr<zeitgeist::Object>();
    // The bare name is tried first, so a class registered without a prefix wins over one of the
    // same name under oxygen/ or kerosin/. The search ends at the first class found.
    for (const char* prefix : {"", "oxygen/", "kerosin/"}) {
        boost::shared_ptr<zeitgeist::Class> cls = core->GetClass(prefix + name);
        if (cls) return cls->Create();
    }
    return boost::shared_ptr<zeitgeist::Object>();
}

boost::shared_ptr<oxygen::BaseNode> RubySceneImporter::CreateSceneNode(
    const sexp::Element* className) {
    // A list that ends right after "node" fails without a log line.
    if (className == nullptr) return boost::shared_ptr<oxygen::BaseNode>();
    if (className->IsList()) {
        FileError() << "': class name expected after 'node' at line " << className->Line() << "\n";
        return boost::shared_ptr<oxygen::BaseNode>();
    }
    const std::string name = Translate(TextOf(className));
    boost::shared_ptr<zeitgeist::Object> object = CreateByClassName(name);
    if (!object) {
        FileError() << "': unknown class '" << name << "'\n";
        return boost::shared_ptr<oxygen::BaseNode>();
    }
    boost::shared_ptr<oxygen::BaseNode> node =
        boost::dynamic_pointer_cast<oxygen::BaseNode>(object);
    if (!node) {
        FileError() << name << "': is not derived from BaseNode'\n";
        return node;
    }
    // The dictionary gets the file and the line of the class name, which lead from a node back to
    // its place in the scene text.
    if (mSceneDictionaryEnabled && mSceneDict != nullptr)
        mSceneDict->Insert(node, mCurrentFile, className->Line());
    return node;
}

bool RubySceneImporter::ReadMethodStatement(const sexp::Element* method,
                                            boost::shared_ptr<oxygen::BaseNode> node) {
    NodeMethodCall call;
    call.mNode = node;
    call.mMethod = Translate(TextOf(method));
    // The arguments as a refused call's line shows them, a blank between two.
    std::size_t shown = 0;
    // The arguments are evaluated now, even when the call is queued, so a later define does not
    // change them. They are passed on as texts, and turning them into numbers is left to the
    // method.
    for (const sexp::Element* e = method->Next(); e != nullptr; e = e->Next()) {
        if (StopReading()) return false;
        std::string argument;
        if (!MakeValue(e, argument)) return false;
        // The arguments 1, 20 and 3 count as 1, then 1+2+1 = 4, then 4+1+1 = 6, the length of "1
        // 20 3".
        shown += argument.size() + (call.mArguments.GetSize() > 0 ? 1 : 0);
        if (!FitsText(shown, e)) return false;
        call.mArguments.AddValue(std::move(argument));
    }
    // The statement counts as read whatever becomes of the call, so a failing method does not end
    // the walk.
    QueueInvocation(call);
    return true;
}

void RubySceneImporter::QueueInvocation(const NodeMethodCall& call) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<zeitgeist::Class> transform =
        core ? core->GetClass("oxygen/Transform") : boost::shared_ptr<zeitgeist::Class>();
    if (!transform) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: failed to get class object for "
                             "Transform\n";
        return;
    }
    // Transform's commands decide by name alone; the node's own class is not asked. Calls
    // therefore may not run in file order: one that Transform supports runs at once, even when it
    // stands after a queued one. The queued calls keep their order among themselves.
    if (transform->SupportsCommand(call.mMethod)) {
        Invoke(call);
    } else {
        GetParamEnv().mQueuedCalls.push_back(call);
    }
}

bool RubySceneImporter::Invoke(const NodeMethodCall& call) {
    // The lines of a call, its callee's included, counted once however deep calls nest.
    const std::size_t callErrors = mCallErrors;
    const std::size_t errors = GetLog()->ErrorCount();
    const bool done = InvokeCall(call);
    // The sum starts from the count saved before the call, which drops what nested calls added
    // meanwhile. With 3 before, 2 new lines and 1 of them already counted by a nested call, the
    // result is 5, not 6.
    mCallErrors = callErrors + (GetLog()->ErrorCount() - errors);
    return done;
}

bool RubySceneImporter::InvokeCall(const NodeMethodCall& call) {
    // An earlier call may have removed the node since this one was queued.
    boost::shared_ptr<oxygen::BaseNode> node = call.mNode.lock();
    if (!node) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: Invoke called with expired node\n";
        return false;
    }
    boost::shared_ptr<zeitgeist::Class> cls = node->GetClass();
    if (!cls) {
        GetLog()->Error() << "(RubySceneImporter) ERROR: cannot get class object for node "
                          << node->GetFullPath() << "\n";
        return false;
    }
    zeitgeist::GCValue result;
    const std::size_t errors = GetLog()->ErrorCount();
    if (cls->Invoke(node.get(), call.mMethod, call.mArguments, result)) {
        // A script function answers a call it refuses (a value out of range, a word where a
        // number belongs) with false and changes nothing.
        bool done = true;
        // A result that cannot be read as a bool counts as success, so a method that returns
        // nothing of that kind is not reported.
        if (!result.GetBool(done) || done) return true;
        // One that said why (an import that failed, a mass no part has) is not reported again.
        if (GetLog()->ErrorCount() != errors) return false;
        std::string arguments;
        for (auto it = call.mArguments.begin(); it != call.mArguments.end(); ++it) {
            std::string text;
            call.mArguments.GetValue(it, text);
            arguments += (arguments.empty() ? "" : " ") + text;
        }
        FileError() << "': method '" << call.mMethod << "' failed for node '" << node->GetFullPath()
                    << "' (a " << cls->GetName() << ") with the arguments (" << arguments << ")\n";
        return false;
    }
    FileError() << "': unknown method name '" << call.mMethod << "' for node '"
                << node->GetFullPath() << "' (a " << cls->GetName() << ")\n";
    return false;
}

bool RubySceneImporter::InvokeQueued() {
    // Taken out first: a call may start an import of its own.
    std::list<NodeMethodCall> calls;
    // The loop runs over the local list and needs no reference into the environment stack, which a
    // nested import pushes to.
    calls.swap(GetParamEnv().mQueuedCalls);
    for (const NodeMethodCall& call : calls) {
        // Ctrl-C ends the run: nothing needs the calls after it, however many the file queued.
        if (StopForInterrupt(mCurrentFile)) return false;
        Invoke(call);
    }
    return true;
}

bool RubySceneImporter::ReadDeltaStatements(const sexp::Element* element,
                                            boost::shared_ptr<oxygen::BaseNode> node) {
    // The node is null when there are more "node" entries than children, or when the child is not
    // a BaseNode. The delta then fails.
    if (!node) return false;
    const NestingGuard guard(mNesting);
    if (!CheckNesting(guard, element)) return false;

    // The n-th "node" entry stands for the n-th child of the list as it is when the entry is
    // read: calls may change the list, and the cursor keeps its count through that.
    zeitgeist::Node::ChildCursor children(node);
    // Atoms after an atom "node" are skipped up to the next list.
    bool skipping = false;
    for (; element != nullptr; element = element->Next()) {
        if (StopReading()) return false;
        if (element->IsAtom()) {
            if (skipping) continue;
            // Any other atom starts a method call on the current node and takes the rest of the
            // list as its arguments.
            if (Translate(TextOf(element)) != "node") return ReadMethodStatement(element, node);
            skipping = true;
            continue;
        }
        skipping = false;
        const sexp::Element* first = element->First();
        // An empty list uses up no child. A bare (nd) does: it steps over one child without
        // changing it.
        if (first == nullptr) continue;
        boost::shared_ptr<oxygen::BaseNode> target = node;
        if (first->IsAtom() && Translate(TextOf(first)) == "node")
            target = boost::dynamic_pointer_cast<oxygen::BaseNode>(children.Take());
        // For ((nd (sMat a)) (nd (sMat b))), the first entry takes child 0 and calls setMaterial
        // on it with a, the second takes child 1 with b. A list that does not start with "node"
        // stays on the current node.
        if (!ReadDeltaStatements(first, target)) return false;
    }
    return true;
}

RubySceneImporter::ParamEnv& RubySceneImporter::GetParamEnv() {
    // Without an import in progress the caller gets a fresh, empty environment that it can use
    // without a null check. What it stores there is lost at the next such call.
    if (mParamEnvStack.empty()) {
        GetLog()->Debug() << "(RubySceneImporter) ERROR: GetParamEnv "
                          << "called on empty stack\n";
        mEmptyEnv = ParamEnv();
        mEmptyEnv.mValues.reset(new zeitgeist::ParameterList());
        return mEmptyEnv;
    }
    return mParamEnvStack.back();
}

void RubySceneImporter::PushParamEnv(const boost::shared_ptr<zeitgeist::ParameterList>& params) {
    mParamEnvStack.emplace_back();
    // The list is shared with the caller, not copied, so a define in the scene writes into the
    // caller's list.
    mParamEnvStack.back().mValues = params;
}

void RubySceneImporter::PopParameter() {
    if (mParamEnvStack.empty()) {
        GetLog()->Debug() << "(RubySceneImporter) ERROR: PopParameter "
                          << "called on empty stack\n";
        return;
    }
    mParamEnvStack.pop_back();
}

// --- parameters, expressions and switches

bool RubySceneImporter::IsParameterName(const sexp::Element* element) {
    // Null is accepted, so callers can pass the result of Next() unchecked. At least one character
    // has to follow the '$'.
    return element != nullptr && element->IsAtom() && element->Text().size() >= 2 &&
           element->Text()[0] == '$';
}

bool RubySceneImporter::MakeValue(const sexp::Element* element, std::string& value) {
    if (element->IsList()) return EvaluateExpression(element->First(), value);
    std::string text = TextOf(element);
    // A plain word is limited by the text it stands in and is checked for length alone. A
    // reference is also charged to the import's text budget, because a short name can bring in a
    // long value each time it is used.
    if (IsReference(text) ? !Substitute(text, element) : !FitsText(text.size(), element))
        return false;
    value.swap(text);
    return true;
}

bool RubySceneImporter::Substitute(std::string& text, const sexp::Element* element) {
    // The order matters: the lengths are those of the value after the replacement, and a value too
    // long by itself is refused before it is charged.
    return SubstituteParameter(text) && FitsText(text.size(), element) &&
           TakeText(text.size(), element);
}

bool RubySceneImporter::FitsText(std::size_t length, const sexp::Element* element) {
    if (length <= kMaxTextBytes) return true;
    FileError() << "': text longer than " << kMaxTextBytes << " bytes at line " << element->Line()
                << "\n";
    return false;
}

bool RubySceneImporter::TakeText(std::size_t bytes, const sexp::Element* element) {
    // Once the budget is spent, further texts fail without repeating the line below.
    if (mBudget.Spent()) return false;
    if (mBudget.TakeText(bytes)) return true;
    FileError() << "': texts of more than " << kMaxImportTextBytes
                << " bytes in one import at line " << element->Line() << "\n";
    return false;
}

bool RubySceneImporter::SubstituteParameter(std::string& text) {
    const std::string name = text.substr(1);
    ParamEnv& env = GetParamEnv();
    // The lookup goes from name to position to value. With the template names $a $b and the
    // caller's values x and y, $b leads to position 1 and so to y.
    const auto it = env.mNameIndex.find(name);
    if (it == env.mNameIndex.end()) {
        FileError() << "': unknown parameter '" << name << "'\n";
        return false;
    }
    const int position = it->second;
    // An empty value holds the place of a template name the caller gave no value for.
    if (position < 0 || static_cast<std::size_t>(position) >= env.mValues->GetSize() ||
        (*env.mValues)[static_cast<std::size_t>(position)].IsEmpty()) {
        FileError() << "': parameter value '" << name << "' not supplied\n";
        return false;
    }
    std::string value;
    if (!env.mValues->GetValue(env.mValues->begin() + position, value)) {
        FileError() << "': failed to read parameter value '" << name << "'\n";
        return false;
    }
    text.swap(value);
    return true;
}

void RubySceneImporter::ParamEnv::Declare(const std::string& name, int position) {
    mNameIndex.emplace(name, position);
    // Marks the place as held and moves mFirstFree past held places. If $z is defined at position
    // 2 behind two caller's values, the template names $a, $b and $c declared next get 0, 1 and 3.
    const auto place = static_cast<std::size_t>(position);
    if (place >= mHeld.size()) mHeld.resize(place + 1);
    mHeld[place] = true;
    mEnd = std::max(mEnd, position + 1);
    while (static_cast<std::size_t>(mFirstFree) < mHeld.size() && mHeld[mFirstFree]) ++mFirstFree;
}

bool RubySceneImporter::ReadTemplateStatement(const sexp::Element* element) {
    if (element == nullptr) return false;
    ParamEnv& env = GetParamEnv();
    for (; element != nullptr; element = element->Next()) {
        if (StopReading()) return false;
        // A list ends the names; the positions given so far stay.
        if (element->IsList()) return true;
        if (element->Text().empty()) continue;
        if (!IsParameterName(element)) {
            FileError() << "': template parameter name expected\n";
            return false;
        }
        const std::string name = TextOf(element).substr(1);
        // A name set by an earlier define counts as taken too, whereas a define may replace the
        // value of an existing name.
        if (env.mNameIndex.count(name) != 0) {
            FileError() << "': duplicate template parameter name '" << name << "'\n";
            return false;
        }
        // Template names name the caller's values in order: the first position no name holds.
        env.Declare(name, env.mFirstFree);
    }
    return true;
}

bool RubySceneImporter::ReadDefineStatement(const sexp::Element* element) {
    if (!IsParameterName(element)) {
        FileError() << "': parameter name expected\n";
        return false;
    }
    const std::string name = TextOf(element).substr(1);
    if (element->Next() == nullptr) {
        FileError() << "': define without value\n";
        return false;
    }
    std::string value;
    // The value is worked out before the name is looked up or declared, so a define can use the
    // old value: with x holding a, (def $x (join $x b)) makes it ab. If it fails, the environment
    // is unchanged.
    if (!MakeValue(element->Next(), value)) return false;

    ParamEnv& env = GetParamEnv();
    zeitgeist::ParameterList& values = *env.mValues;
    const auto it = env.mNameIndex.find(name);
    std::size_t position;
    // A known name keeps its position and gets the new value there, whether a template or a define
    // declared it.
    if (it != env.mNameIndex.end()) {
        position = static_cast<std::size_t>(it->second);
    } else {
        // A new name goes past every value and every declared position, so that it shares its
        // place with no caller's value and no template name.
        position = std::max(values.GetSize(), static_cast<std::size_t>(env.mEnd));
        // With template names $a $b and one caller's value, a define of $c gets max(1, 2) = 2. The
        // filling below leaves position 1 empty, so $b is still reported as not supplied.
        env.Declare(name, static_cast<int>(position));
    }
    // Places of names without a value (the caller gave fewer) stay empty.
    while (values.GetSize() <= position) values.AddValue(zeitgeist::Value());
    values[position] = zeitgeist::Value(std::move(value));
    return true;
}

bool RubySceneImporter::EvalCode(const std::string& code, zeitgeist::GCValue& result) {
    boost::shared_ptr<zeitgeist::ScriptServer> script = GetScript();
    return script && script->EvalToText(code, result);
}

bool RubySceneImporter::EvaluateExpression(const sexp::Element* first, std::string& out) {
    // This is asked before the kind of expression is known, so a join needs the script server as
    // well.
    if (!GetScript()) {
        FileError() << "': cannot get ScriptServer to eval expression\n";
        return false;
    }
    if (first == nullptr || !first->IsAtom()) return false;
    const NestingGuard guard(mNesting);
    if (!CheckNesting(guard, first)) return false;

    const std::string type = Translate(TextOf(first));
    const bool eval = type == "eval";
    if (!eval && type != "join") {
        FileError() << "': unknown expression type '" << type << "' in parameter list\n";
        return false;
    }
    // Both join their arguments' values; eval separates them by a space, to read as code.
    std::string code;
    // With n holding 3, (join a $n) gives "a3", and (eval $n + 1) runs "3 + 1 " with a blank after
    // each piece.
    for (const sexp::Element* e = first->Next(); e != nullptr; e = e->Next()) {
        if (StopReading()) return false;
        std::string piece;
        if (!MakeValue(e, piece)) return false;
        // Joins of joins would otherwise double a text at every define.
        const std::size_t added = piece.size() + (eval ? 1 : 0);
        // The length is checked and charged before the piece is appended, so the joined text does
        // not grow past its bound.
        if (!FitsText(code.size() + added, e) || !TakeText(added, e)) return false;
        code += piece;
        if (eval) code += ' ';
    }
    if (!eval) {
        out.swap(code);
        return true;
    }
    // Each eval argument adds at least its blank, so the code is empty when there are no arguments
    // at all. A join without arguments is accepted and gives an empty text.
    if (code.empty()) {
        FileError() << "': empty eval expression in parameter list\n";
        return false;
    }
    zeitgeist::GCValue result;
    if (!EvalCode(code, result)) {
        // An eval that Ctrl-C ended is no fault of the file: the interrupt's line says why.
        if (StopForInterrupt(mCurrentFile)) return false;
        FileError() << "': failed to eval expression " << code << "\n";
        return false;
    }
    // A text unchanged, a number written exactly (EvalToText).
    std::string text;
    if (!result.GetString(text)) {
        FileError() << "': failed to get string result form expresion result\n";
        return false;
    }
    // The result is checked and charged apart from the code, since short code can return a long
    // text.
    if (!FitsText(text.size(), first) || !TakeText(text.size(), first)) return false;
    out.swap(text);
    return true;
}

bool RubySceneImporter::ReadSwitchStatement(const sexp::Element* element,
                                            boost::shared_ptr<oxygen::BaseNode> node) {
    if (element == nullptr) return false;
    std::string value;
    if (!MakeValue(element, value)) return false;
    // A switch without cases succeeds and does nothing, while one whose cases all differ from the
    // value fails further down.
    if (element->Next() == nullptr) {
        GetLog()->Debug() << "(RubySceneImporter) ERROR: in file '" << mCurrentFile
                          << "': no case sentences of switch '" << value << "'\n";
        return true;
    }

    const sexp::Element* chosen = nullptr;
    std::string caseValue;
    for (const sexp::Element* c = element->Next(); c != nullptr; c = c->Next()) {
        if (StopReading()) return false;
        if (c->IsAtom()) continue;
        // An empty list ends the search, so cases after it are not looked at.
        if (c->First() == nullptr) break;
        if (!MakeValue(c->First(), caseValue)) return false;
        // Values are compared as texts after evaluation, so 1 and 1.0 are different cases. The
        // first match wins, and the values of later cases are not evaluated.
        if (caseValue == value) {
            chosen = c->First();
            break;
        }
    }
    if (chosen == nullptr) {
        GetLog()->Debug() << "(RubySceneImporter) ERROR: in file '" << mCurrentFile
                          << "': no switch case equal to '" << value << "'\n";
        return false;
    }

    // In (switch b (a (nd A)) (b (nd B))), the second case is chosen and its sentence is (nd B),
    // which is then read with the switch's own node as its parent.
    const sexp::Element* sentence = chosen->Next();
    if (sentence == nullptr) {
        GetLog()->Debug() << "(RubySceneImporter) ERROR: in file '" << mCurrentFile
                          << "': no execute sentences in case '" << caseValue << "'\n";
        return false;
    }
    if (sentence->IsList()) {
        // The case's own failures are logged where they happen; the switch has done its part.
        if (sentence->First() != nullptr) ReadSceneStatements(sentence->First(), node);
        return true;
    }
    // A sentence that is a single word builds nothing. If it is a reference, it still has to
    // resolve, or the switch fails.
    std::string text = TextOf(sentence);
    return !IsReference(text) || Substitute(text, sentence);
}

// --- class object

FUNCTION(RubySceneImporter, setUnlinkOnCompleteScenes) {
    bool unlink = false;
    // Exactly one argument that reads as a bool is required; otherwise the setting stays as it was
    // and the script gets false.
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), unlink)) return false;
    obj->SetUnlinkOnCompleteScenes(unlink);
    return true;
}

FUNCTION(RubySceneImporter, enableSceneDictionary) {
    bool enable = false;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), enable)) return false;
    obj->EnableSceneDictionary(enable);
    return true;
}

void CLASS(RubySceneImporter)::DefineClass() {
    // A function needs its entry here, besides its body above, before scripts can call it by name.
    AddBaseClass("oxygen/SceneImporter");
    DEFINE_FUNCTION(RubySceneImporter, setUnlinkOnCompleteScenes);
    DEFINE_FUNCTION(RubySceneImporter, enableSceneDictionary);
}
