#ifndef SEXP_SEXP_H
#define SEXP_SEXP_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace sexp {

/**
 * One element of an s-expression: an atom (a piece of text) or a list (a parenthesised
 * sequence of elements, reached through First and then Next).
 *
 * Elements belong to the Continuation that read them; see Continuation::Next for how long.
 */
class Element {
public:
    bool IsAtom() const { return !mIsList; }
    bool IsList() const { return mIsList; }
    /** Whether an atom was written between double quotes (the quotes are not part of Text). */
    bool IsQuoted() const { return mIsQuoted; }
    /** The atom's text with escapes resolved; empty for a list. */
    std::string_view Text() const { return std::string_view(mText, mLength); }
    /** The first element of a list; null for an empty list and for an atom. */
    const Element* First() const { return mFirst; }
    /** The element after this one in the enclosing list; null for the last one. */
    const Element* Next() const { return mNext; }
    /** The line (counted from 1) on which the element begins. */
    unsigned Line() const { return mLine; }

private:
    friend class Continuation;

    /** atom text: points into the read text, or into the continuation's arena after escapes */
    const char* mText = nullptr;
    /** atom text length in bytes */
    std::size_t mLength = 0;
    /** first element of a list */
    const Element* mFirst = nullptr;
    /** next sibling in the enclosing list (or null) */
    const Element* mNext = nullptr;
    /** line of the opening parenthesis, quote or first character */
    unsigned mLine = 0;
    bool mIsList = false;
    bool mIsQuoted = false;
};

/**
 * An incremental read over one text: every call of Next delivers the next complete top-level
 * expression. The reader never recurses and never reads outside the text, whatever it holds.
 *
 * Lexical rules of both syntaxes: blank, tab, carriage return and newline separate atoms; "("
 * and ")" open and close lists. The scene syntax adds: where an element may begin, a double quote
 * starts an atom that runs to the next unescaped double quote (blanks included) and ";" starts a
 * comment that runs to the end of the line; inside atoms a backslash before `"`, `'`, `(`, `)` or
 * another backslash stands for that character alone; any other backslash is kept as it is.
 *
 * The text must outlive the continuation; atoms without escapes point straight into it.
 */
class Continuation {
public:
    /** Lists nested deeper than this are dropped whole, with the expression that holds them. */
    static constexpr std::size_t kMaxDepth = 256;
    /** A read asks its stop check again once it has gone on this many bytes of text. */
    static constexpr std::size_t kStopCheckBytes = 65536;

    enum class Syntax {
        /**
         * Protocol messages: every other character is atom text. Team messages of other teams
         * may hold ";", quotes and backslashes, and must not change how the rest reads.
         */
        kProtocol,
        /** Scene files: also ";" comments, double-quoted atoms and backslash escapes. */
        kScene,
    };

    Continuation(const char* text, std::size_t length, Syntax syntax);
    Continuation(std::string_view text, Syntax syntax)
        : Continuation(text.data(), text.size(), syntax) {}
    Continuation(const Continuation&) = delete;
    Continuation& operator=(const Continuation&) = delete;
    ~Continuation();

    /**
     * The next complete top-level expression, or null when none is left.
     *
     * The expression stays valid until the next call of Next or the end of the continuation.
     * An expression left unfinished at the end of the text is dropped. A ")" without an
     * opening one writes "Badly formed s-expression.  Parser exiting." to standard error,
     * and from then on nothing more is delivered.
     */
    const Element* Next();

    /**
     * Lets a long read stop: a call of Next asks stop at the start of an element once it has
     * gone on another kStopCheckBytes bytes of text; once stop answers true, the expression
     * being read is dropped and nothing more is delivered. Blanks, comments and a single atom
     * are read through without asking.
     */
    void StopWhen(std::function<bool()> stop) { mStop = std::move(stop); }

    /** The line reached so far, counted from 1. */
    unsigned Line() const { return mLine; }
    /** Whether the read stopped at a badly formed expression. */
    bool Failed() const { return mFailed; }
    /** Whether the last call of Next passed over lists nested deeper than kMaxDepth. */
    bool DroppedDeep() const { return mDroppedDeep; }
    /** Whether the stop check ended the read. */
    bool Stopped() const { return mStopped; }

private:
    /** Bump allocator whose blocks are kept and reused for the next expression. */
    class Arena {
    public:
        static constexpr std::size_t kAlign = alignof(Element);

        void* Allocate(std::size_t bytes) {
            bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
            if (static_cast<std::size_t>(mLimit - mCursor) >= bytes) {
                void* p = mCursor;
                mCursor += bytes;
                return p;
            }
            return AllocateFromBlocks(bytes);
        }
        /** Makes all blocks free again for the next expression. */
        void Reset() {
            mCurrent = -1;
            mCursor = mInline;
            mLimit = mInline + kInlineBytes;
        }

    private:
        static constexpr std::size_t kInlineBytes = 16384;
        void* AllocateFromBlocks(std::size_t bytes);

        alignas(Element) unsigned char mInline[kInlineBytes];
        /** heap blocks taken when the inline one ran out, reused after Reset */
        std::vector<std::pair<std::unique_ptr<unsigned char[]>, std::size_t>> mBlocks;
        /** block being filled: -1 the inline block, else an index into mBlocks */
        int mCurrent = -1;
        /** free space of the current block */
        unsigned char* mCursor = mInline;
        unsigned char* mLimit = mInline + kInlineBytes;
    };

    /** An open list under construction. */
    struct Frame {
        Element* list;
        Element* tail;
    };

    /** Next, asking mStop on the way when kAsksStop. */
    template <bool kAsksStop>
    const Element* Read();
    Element* NewElement(bool isList, unsigned line);
    /** Links an element into the innermost of depth open lists. */
    void Append(Element* element, std::size_t depth);
    /**
     * Reads the atom at p (a quoted one when p is at a double quote), advancing p and line past
     * it; builds it into atom unless build is false. False when the text ends inside quotes.
     */
    bool ReadAtom(const char*& p, const char* end, unsigned& line, bool build, Element*& atom);

    const char* mText;
    const std::size_t mLength;
    /** the scene syntax's comments, quotes and escapes are read */
    const bool mScene;
    /** character flags that end an unquoted atom's fast scan */
    const unsigned char mAtomStops;
    /** read position in mText: where the next call of Next starts */
    std::size_t mPos = 0;
    /** line of mPos, counted from 1 */
    unsigned mLine = 1;
    /** set by an unmatched ")": nothing more is delivered */
    bool mFailed = false;
    /** set by Next when it dropped an expression for its depth */
    bool mDroppedDeep = false;
    /** set by Next when mStop ended the read: nothing more is delivered */
    bool mStopped = false;
    Arena mArena;
    /** the open lists of the expression being read, outermost first */
    Frame mStack[kMaxDepth];
    /** asked now and then during a read (see StopWhen); empty: never */
    std::function<bool()> mStop;
};

}  // namespace sexp

#endif  // SEXP_SEXP_H
