#include "sexp/sexp.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace sexp {

namespace {

constexpr std::size_t kBlockBytes = 16384;

// Character flags, looked up once per byte on the hot paths.
constexpr unsigned char kEndsAtom = 1;    // white space and parentheses end an unquoted atom
constexpr unsigned char kBackslash = 2;   // may start an escape
constexpr unsigned char kEndsQuoted = 4;  // a quoted atom stops here: quote, backslash, newline
constexpr unsigned char kBlank = 8;       // white space other than newline

struct CharTable {
    unsigned char flags[256];
    constexpr CharTable() : flags{} {
        flags[static_cast<unsigned char>(' ')] = kEndsAtom | kBlank;
        flags[static_cast<unsigned char>('\t')] = kEndsAtom | kBlank;
        flags[static_cast<unsigned char>('\r')] = kEndsAtom | kBlank;
        flags[static_cast<unsigned char>('\n')] = kEndsAtom | kEndsQuoted;
        flags[static_cast<unsigned char>('(')] = kEndsAtom;
        flags[static_cast<unsigned char>(')')] = kEndsAtom;
        flags[static_cast<unsigned char>('\\')] = kBackslash | kEndsQuoted;
        flags[static_cast<unsigned char>('"')] = kEndsQuoted;
    }
};
constexpr CharTable kChars;

inline unsigned char FlagsOf(char ch) {
    return kChars.flags[static_cast<unsigned char>(ch)];
}

inline bool IsEscapable(char ch) {
    return ch == '"' || ch == '\'' || ch == '(' || ch == ')' || ch == '\\';
}

/** kStopCheckBytes past at, or end when that is nearer. */
const char* Later(const char* at, const char* end) {
    return static_cast<std::size_t>(end - at) > Continuation::kStopCheckBytes
               ? at + Continuation::kStopCheckBytes
               : end;
}

/** Copies text[0..length) with every escape pair replaced by its character. */
std::size_t Unescape(const char* text, std::size_t length, char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\\' && i + 1 < length && IsEscapable(text[i + 1])) ++i;
        out[n++] = text[i];
    }
    return n;
}

}  // namespace

void* Continuation::Arena::AllocateFromBlocks(std::size_t bytes) {
    // Move on to the next kept block, or put a big enough new one in its place.
    const std::size_t next = static_cast<std::size_t>(mCurrent + 1);
    if (next == mBlocks.size() || mBlocks[next].second < bytes) {
        const std::size_t size = bytes > kBlockBytes ? bytes : kBlockBytes;
        mBlocks.emplace(mBlocks.begin() + static_cast<std::ptrdiff_t>(next),
                        std::unique_ptr<unsigned char[]>(new unsigned char[size]), size);
    }
    mCurrent = static_cast<int>(next);
    unsigned char* block = mBlocks[next].first.get();
    mCursor = block + bytes;
    mLimit = block + mBlocks[next].second;
    return block;
}

Continuation::Continuation(const char* text, std::size_t length, Syntax syntax)
    : mText(text),
      mLength(text == nullptr ? 0 : length),
      mScene(syntax == Syntax::kScene),
      mAtomStops(mScene ? kEndsAtom | kBackslash : kEndsAtom) {}

Continuation::~Continuation() = default;

Element* Continuation::NewElement(bool isList, unsigned line) {
    Element* e = new (mArena.Allocate(sizeof(Element))) Element();
    e->mIsList = isList;
    e->mLine = line;
    return e;
}

bool Continuation::ReadAtom(const char*& pos, const char* end, unsigned& line, bool build,
                            Element*& atom) {
    // A local cursor: the reference cannot stay in a register, since the text is read as char.
    const char* p = pos;
    const unsigned startLine = line;
    const bool quoted = *p == '"';
    bool escaped = false;
    const char* first;
    const char* last;
    if (quoted) {
        first = ++p;
        for (;;) {
            while (p < end && !(FlagsOf(*p) & kEndsQuoted)) ++p;
            if (p >= end) {
                pos = p;
                return false;
            }
            if (*p == '"') break;
            if (*p == '\n') {
                ++line;
                ++p;
            } else if (p + 1 < end && IsEscapable(p[1])) {
                escaped = true;
                p += 2;
            } else {
                ++p;
            }
        }
        last = p++;
    } else {
        first = p;
        for (;;) {
            while (p < end && !(FlagsOf(*p) & (kEndsAtom | kBackslash))) ++p;
            if (p >= end || *p != '\\') break;
            if (p + 1 < end && IsEscapable(p[1])) {
                escaped = true;
                p += 2;
            } else {
                ++p;
            }
        }
        last = p;
    }
    pos = p;
    if (!build) {
        atom = nullptr;
        return true;
    }
    Element* e = NewElement(false, startLine);
    e->mIsQuoted = quoted;
    const std::size_t length = static_cast<std::size_t>(last - first);
    if (escaped) {
        char* out = static_cast<char*>(mArena.Allocate(length));
        e->mText = out;
        e->mLength = Unescape(first, length, out);
    } else {
        e->mText = first;
        e->mLength = length;
    }
    atom = e;
    return true;
}

const Element* Continuation::Next() {
    // Two builds of one read: the one without a stop check asks nothing on its way.
    return mStop ? Read<true>() : Read<false>();
}

template <bool kAsksStop>
const Element* Continuation::Read() {
    mDroppedDeep = false;
    if (mFailed || mStopped || mPos >= mLength) return nullptr;
    mArena.Reset();
    const char* p = mText + mPos;
    const char* const end = mText + mLength;
    unsigned line = mLine;
    // Open lists of the expression being read; past kMaxDepth the expression is only read
    // through (dropping) and never delivered.
    std::size_t depth = 0;
    bool dropping = false;
    const Element* result = nullptr;
    // Where an element starts once the read has gone past check, the stop check is asked;
    // true when it says stop.
    const char* check = Later(p, end);
    auto stopAt = [this, end, &check](const char* at) {
        if (!kAsksStop || at < check) return false;
        if (mStop()) return mStopped = true;
        check = Later(at, end);
        return false;
    };

    while (p < end) {
        const char ch = *p;
        if (FlagsOf(ch) & kBlank) {
            ++p;
        } else if (ch == '\n') {
            ++line;
            ++p;
        } else if (ch == '(') {
            if (stopAt(p)) break;
            if (depth == kMaxDepth) dropping = mDroppedDeep = true;
            if (!dropping) {
                Element* list = NewElement(true, line);
                if (depth > 0) Append(list, depth);
                mStack[depth] = Frame{list, nullptr};
            }
            ++depth;
            ++p;
        } else if (ch == ')') {
            ++p;
            if (depth == 0) {
                std::fputs("Badly formed s-expression.  Parser exiting.\n", stderr);
                mFailed = true;
                break;
            }
            if (--depth == 0) {
                if (!dropping) {
                    result = mStack[0].list;
                    break;
                }
                dropping = false;
                mArena.Reset();
            }
        } else if (ch == ';' && mScene) {
            // A comment runs to the end of the line; the newline is counted above.
            const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = newline == nullptr ? end : static_cast<const char*>(newline);
        } else {
            // The common case, a plain atom, is read here; quotes and escapes take the long way.
            if (stopAt(p)) break;
            Element* atom = nullptr;
            const char* first = p;
            while (p < end && !(FlagsOf(*p) & mAtomStops)) ++p;
            if (!mScene || (ch != '"' && (p == end || *p != '\\'))) {
                if (!dropping) {
                    atom = NewElement(false, line);
                    atom->mText = first;
                    atom->mLength = static_cast<std::size_t>(p - first);
                }
            } else {
                p = first;
                if (!ReadAtom(p, end, line, !dropping, atom)) {
                    p = end;
                    break;
                }
            }
            if (depth == 0) {
                result = atom;
                break;
            }
            if (atom != nullptr) Append(atom, depth);
        }
    }
    // At the end of the text anything still open is unfinished and dropped (result stays null).
    mPos = static_cast<std::size_t>(p - mText);
    mLine = line;
    return result;
}

void Continuation::Append(Element* element, std::size_t depth) {
    Frame& open = mStack[depth - 1];
    if (open.tail == nullptr) {
        open.list->mFirst = element;
    } else {
        open.tail->mNext = element;
    }
    open.tail = element;
}

}  // namespace sexp
