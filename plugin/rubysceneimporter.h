#ifndef KORVANTI_PLUGIN_RUBYSCENEIMPORTER_H
#define KORVANTI_PLUGIN_RUBYSCENEIMPORTER_H

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "oxygen/sceneimporter.h"
#include "zeitgeist/class.h"
#include "zeitgeist/gcvalue.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {
class BaseNode;
}

namespace sexp {
class Element;
}

/**
 * Reads scene descriptions, s-expression text of two kinds: a full scene ("RubySceneGraph",
 * "RSG") creates nodes below the import root and calls their script functions; a delta scene
 * ("RubyDeltaScene", "RDS") walks the root's existing children and only calls functions. Scenes
 * take values from their caller ("template"), name further values ("define"), compute
 * arguments ("join", "eval") and choose statements ("switch").
 *
 * Calls of functions that the Transform family offers run at once (so "importScene" nests
 * scenes while the outer file is read); all others wait until the whole file is read, so that
 * for example a joint may be attached to bodies created later in the file.
 *
 * Scene files are trusted like the start-up script ("eval" runs their Ruby code), but a broken
 * file never crashes or hangs the reader: list nesting, import nesting and the depth of the tree
 * it builds are bounded, a file is never imported inside its own import, and an import stops
 * when Ctrl-C arrives. Nor can a small file multiply itself: every text the reader makes is
 * bounded, and so are the bytes it copies into texts and the files it reads for one import.
 */
class RubySceneImporter : public oxygen::SceneImporter {
public:
    /** Lists, expressions and switches nested deeper than this, counted over nested imports,
        fail the statement. */
    static constexpr int kMaxNesting = 128;
    /** Imports started from inside imports deeper than this fail. */
    static constexpr std::size_t kMaxImportDepth = 16;
    /** No node is created deeper than this below the tree's root (whose children lie at depth
        1): far beyond any real scene (a robot is a few levels deep), and shallow enough that no
        walk over parents or subtrees runs out of stack. */
    static constexpr int kMaxTreeDepth = 1000;
    /** Larger files are refused before they are read: the reader takes a 32-bit size. */
    static constexpr std::size_t kMaxFileBytes = INT32_MAX;
    /** A longer text fails its statement: a value (defined, substituted, joined or evaluated),
        the code an "eval" joins, and the arguments of one method statement as its error line
        shows them. The shipped scenes' longest is under 100 bytes; a define that joins the one
        before with itself doubles, and reaches this within a few dozen statements. */
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;
    /** More bytes copied into texts (parameter values, the pieces of joins and evals, eval
        results) stop one import, its nested imports included: values each within kMaxTextBytes
        could otherwise fill the memory one define at a time. The shipped robot copies about 2
        kilobytes, the field none. */
    static constexpr std::size_t kMaxImportTextBytes = std::size_t{64} << 20;
    /** More files stop one import, itself and every import nested in it counted: the shipped
        robot reads 5, while 16 files that each import the next four times would read a
        billion. */
    static constexpr std::size_t kMaxImportFiles = 1000;

    RubySceneImporter();

    bool ImportScene(const std::string& fileName, boost::shared_ptr<oxygen::BaseNode> root,
                     boost::shared_ptr<zeitgeist::ParameterList> params) override;
    bool ParseScene(const char* scene, int size, boost::shared_ptr<oxygen::BaseNode> root,
                    boost::shared_ptr<zeitgeist::ParameterList> params) override;
    /** The reader behind both: size bytes of scene text at buffer. */
    virtual bool ParseSceneBuffer(const char* buffer, int size,
                                  boost::shared_ptr<oxygen::BaseNode> root,
                                  boost::shared_ptr<zeitgeist::ParameterList> params);

    void SetUnlinkOnCompleteScenes(bool unlink) { mUnlinkOnCompleteScenes = unlink; }
    void EnableSceneDictionary(bool enable) { mSceneDictionaryEnabled = enable; }

    bool IsDeltaScene() const { return mIsDeltaScene; }
    int GetFormatMajor() const { return mFormatMajor; }
    int GetFormatMinor() const { return mFormatMinor; }

protected:
    /** One method statement, run at once or when its import ends. */
    struct NodeMethodCall {
        boost::weak_ptr<oxygen::BaseNode> mNode;
        /** function name after abbreviation */
        std::string mMethod;
        /** every value a text */
        zeitgeist::ParameterList mArguments;
    };

    /** The parameters and queued calls of one import in progress. */
    struct ParamEnv {
        /** Enters a name not yet declared at a free position. */
        void Declare(const std::string& name, int position);

        /** parameter name (without "$") to its position in mValues; written by Declare only */
        std::map<std::string, int> mNameIndex;
        /** the positions mNameIndex holds, by position; kept by Declare */
        std::vector<bool> mHeld;
        /** the lowest position no name holds, where the next template name goes; kept by
            Declare */
        int mFirstFree = 0;
        /** one past the highest position a name holds (0 for none); kept by Declare */
        int mEnd = 0;
        /** the caller's list itself: the caller sees what the scene defines */
        boost::shared_ptr<zeitgeist::ParameterList> mValues;
        std::list<NodeMethodCall> mQueuedCalls;
    };

    /** Runs the Ruby code of an "eval" expression; result is its value as exact text, or nil when
        it has no text form; false (logged by the script server) when the code fails. The fuzz
        target replaces it: arbitrary Ruby would run whatever it holds. */
    virtual bool EvalCode(const std::string& code, zeitgeist::GCValue& result);

    std::string Translate(const std::string& name) const;
    bool ReadSceneStatements(const sexp::Element* element,
                             boost::shared_ptr<oxygen::BaseNode> node);
    ParamEnv& GetParamEnv();

    bool SubstituteParameter(std::string& text);
    bool EvaluateExpression(const sexp::Element* first, std::string& out);
    bool ReadTemplateStatement(const sexp::Element* element);
    bool ReadDefineStatement(const sexp::Element* element);
    bool ReadSwitchStatement(const sexp::Element* element,
                             boost::shared_ptr<oxygen::BaseNode> node);

private:
    class ImportScope;
    class FileScope;

    /** Counts one level of nesting while it lives; Exceeded once past kMaxNesting. */
    class NestingGuard {
    public:
        explicit NestingGuard(int& depth) : mDepth(depth) { ++mDepth; }
        ~NestingGuard() { --mDepth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
        bool Exceeded() const { return mDepth > kMaxNesting; }

    private:
        int& mDepth;
    };

    /** What one outermost import uses together with every import nested in it: files read and
        bytes copied into texts. Spent once either passes its bound; the reading of every import
        in progress stops then. */
    class ImportBudget {
    public:
        /** Counts one file; false once more than kMaxImportFiles are counted. */
        bool TakeFile() { return ++mFiles <= kMaxImportFiles; }
        /** Counts bytes copied into a text; false once more than kMaxImportTextBytes are. */
        bool TakeText(std::size_t bytes) {
            mTextBytes += bytes;
            return mTextBytes <= kMaxImportTextBytes;
        }
        bool Spent() const { return mFiles > kMaxImportFiles || mTextBytes > kMaxImportTextBytes; }

    private:
        /** files whose read began, the outermost included; written by TakeFile */
        std::size_t mFiles = 0;
        /** bytes copied into texts; written by TakeText */
        std::size_t mTextBytes = 0;
    };

    void FillAbbreviations();
    /** At the start of an import that no other import holds: the interrupt is said again, and
        the budget is whole. */
    void StartIfOutermost();
    bool ReadSceneHeader(const sexp::Element* header);
    /** ReadSceneStatements with the depth of node below the tree's root. */
    bool ReadSceneStatements(const sexp::Element* element, boost::shared_ptr<oxygen::BaseNode> node,
                             int depth);
    /** The number of ancestors of node. */
    static int DepthOf(const oxygen::BaseNode& node);
    /** Whether Ctrl-C asked the program to stop, logged once per outermost import (naming the
        file being imported): every import in progress stops then. */
    bool StopForInterrupt(const std::string& fileName);
    /** Whether the reading of the current file stops: the budget is spent or Ctrl-C came. */
    bool StopReading();
    bool ReadDeltaStatements(const sexp::Element* element,
                             boost::shared_ptr<oxygen::BaseNode> node);
    bool ReadMethodStatement(const sexp::Element* method, boost::shared_ptr<oxygen::BaseNode> node);
    boost::shared_ptr<oxygen::BaseNode> CreateSceneNode(const sexp::Element* className);
    boost::shared_ptr<zeitgeist::Object> CreateByClassName(const std::string& name) const;
    /** The text of an atom (a parameter reference substituted) or the result of an expression
        list. */
    bool MakeValue(const sexp::Element* element, std::string& value);
    /** SubstituteParameter at element, the value's length checked and its copy counted. */
    bool Substitute(std::string& text, const sexp::Element* element);
    /** Fails (logged) a text longer than kMaxTextBytes, made at element. */
    bool FitsText(std::size_t length, const sexp::Element* element);
    /** Counts bytes copied into a text at element against the budget; false once it is spent,
        logged when this copy spent it. */
    bool TakeText(std::size_t bytes, const sexp::Element* element);
    /** A header's version number: a sign and leading digits; false when negative or too big. */
    static bool ReadVersion(std::string_view text, int& version);
    /** An atom of at least two characters that begins with "$". */
    static bool IsParameterName(const sexp::Element* element);
    /** Logs and fails when the nesting bound is passed. */
    bool CheckNesting(const NestingGuard& guard, const sexp::Element* element);
    /** The start of this reader's messages about the current file. */
    std::ostream& FileError();

    void QueueInvocation(const NodeMethodCall& call);
    /** Calls the script function; false (logged) when the node is gone or lacks the function,
        or when the function refuses the call: logged unless the function logged why itself. */
    bool Invoke(const NodeMethodCall& call);
    /** Invoke without counting its lines. */
    bool InvokeCall(const NodeMethodCall& call);
    /** Invokes the top environment's queued calls, first read first; false when Ctrl-C stopped
        them (logged once). */
    bool InvokeQueued();
    void PushParamEnv(const boost::shared_ptr<zeitgeist::ParameterList>& params);
    void PopParameter();

    /** before a full scene is read, every child of the root is unlinked */
    bool mUnlinkOnCompleteScenes = false;
    /** kind of the scene whose header was read last */
    bool mIsDeltaScene = false;
    /** nodes created by "node" statements are entered in the scene dictionary */
    bool mSceneDictionaryEnabled = false;
    /** version of the last header read */
    int mFormatMajor = 0;
    int mFormatMinor = 0;
    /** the file being read, for messages and the dictionary; "<from string>" for text */
    std::string mCurrentFile;
    /** one environment per import in progress; the top is the last */
    std::list<ParamEnv> mParamEnvStack;
    /** abbreviation to its expansion */
    std::map<std::string, std::string> mAbbreviations;
    /** handed out (emptied first) when no import is in progress */
    ParamEnv mEmptyEnv;
    /** lists, expressions and switches being read, over all imports in progress */
    int mNesting = 0;
    /** the files being imported, outermost first, each as its canonical path */
    std::vector<std::string> mFilesInProgress;
    /** the interrupt that stops the imports in progress has been logged */
    bool mInterruptLogged = false;
    /** what the outermost import in progress and its nested imports have used */
    ImportBudget mBudget;
    /** error lines logged by method calls so far, whose failures never end an import */
    std::size_t mCallErrors = 0;
};

DECLARE_CLASS(RubySceneImporter)

#endif
