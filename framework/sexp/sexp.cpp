#include "sexp/sexp.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace sexp {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kBlockBytes = 16384;

enum CharClass : unsigned char { kAtomChar, kSpace, kNewline, kOpen, kClose };

struct CharTable {
    CharClass c[256];
    constexpr CharTable() : c{} {
        c[static_cast<unsigned char>(' ')] = kSpace;
        c[static_cast<unsigned char>('\t')] = kSpace;
        c[static_cast<unsigned char>('\r')] = kSpace;
        c[static_cast<unsigned char>('\n')] = kNewline;
        c[static_cast<unsigned char>('(')] = kOpen;
        c[static_cast<unsigned char>(')')] = kClose;
    }
};
constexpr CharTable kChars;

inline CharClass ClassOf(char ch) {
    return kChars.c[static_cast<unsigned char>(ch)];
}

inline bool IsEscapable(char ch) {
    return ch == '"' || ch == '\'' || ch == '(' || ch == ')' || ch == '\\';
}

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + kAlign - 1) & ~(kAlign - 1);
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

void* Continuation::Arena::Allocate(std::size_t bytes) {
    bytes = RoundUp(bytes == 0 ? 1 : bytes);
    for (;;) {
        unsigned char* base;
        std::size_t size;
        if (mCurrent < 0) {
            base = mInline;
            size = kInlineBytes;
        } else {
            base = mBlocks[mCurrent].first.get();
            size = mBlocks[mCurrent].second;
        }
        if (size - mUsed >= bytes) {
            void* p = base + mUsed;
            mUsed += bytes;
            return p;
        }
        // Move on to the next kept block, or put a big enough new one in its place.
        const std::size_t next = static_cast<std::size_t>(mCurrent + 1);
        if (next == mBlocks.size() || mBlocks[next].second < bytes) {
            const std::size_t blockSize = bytes > kBlockBytes ? bytes : kBlockBytes;
            mBlocks.emplace(mBlocks.begin() + static_cast<std::ptrdiff_t>(next),
                            std::unique_ptr<unsigned char[]>(new unsigned char[blockSize]),
                            blockSize);
        }
        mCurrent = static_cast<int>(next);
        mUsed = 0;
    }
}

void Continuation::Arena::Reset() {
    mCurrent = -1;
    mUsed = 0;
}

Continuation::Continuation(const char* text, std::size_t length)
    : mText(text), mLength(text == nullptr ? 0 : length) {}

Continuation::~Continuation() = default;

Element* Continuation::NewElement(bool isList, unsigned line) {
    Element* e = new (mArena.Allocate(sizeof(Element))) Element();
    e->mIsList = isList;
    e->mLine = line;
    return e;
}

void Continuation::Append(Element* element) {
    Frame& open = mStack[mDepth - 1];
    if (open.tail == nullptr) {
        open.list->mFirst = element;
    } else {
        open.tail->mNext = element;
    }
    open.tail = element;
}

void Continuation::SkipComment() {
    const void* end = std::memchr(mText + mPos, '\n', mLength - mPos);
    // The newline itself is left for the caller to count.
    mPos =
        end == nullptr ? mLength : static_cast<std::size_t>(static_cast<const char*>(end) - mText);
}

bool Continuation::ReadAtom(Element** atom) {
    const unsigned line = mLine;
    const bool quoted = mText[mPos] == '"';
    std::size_t start = mPos;
    bool escaped = false;
    std::size_t end;
    if (quoted) {
        start = ++mPos;
        for (;;) {
            if (mPos >= mLength) return false;
            const char ch = mText[mPos];
            if (ch == '"') break;
            if (ch == '\\' && mPos + 1 < mLength && IsEscapable(mText[mPos + 1])) {
                escaped = true;
                mPos += 2;
                continue;
            }
            if (ch == '\n') ++mLine;
            ++mPos;
        }
        end = mPos++;
    } else {
        while (mPos < mLength) {
            const char ch = mText[mPos];
            if (ch == '\\') {
                if (mPos + 1 < mLength && IsEscapable(mText[mPos + 1])) {
                    escaped = true;
                    mPos += 2;
                } else {
                    ++mPos;
                }
                continue;
            }
            if (ClassOf(ch) != kAtomChar) break;
            ++mPos;
        }
        end = mPos;
    }
    if (mDropping) {
        *atom = nullptr;
        return true;
    }
    Element* e = NewElement(false, line);
    e->mIsQuoted = quoted;
    if (escaped) {
        char* out = static_cast<char*>(mArena.Allocate(end - start));
        e->mText = out;
        e->mLength = Unescape(mText + start, end - start, out);
    } else {
        e->mText = mText + start;
        e->mLength = end - start;
    }
    *atom = e;
    return true;
}

const Element* Continuation::Next() {
    if (mFailed) return nullptr;
    mArena.Reset();
    mDepth = 0;
    mDropping = false;
    while (mPos < mLength) {
        const char ch = mText[mPos];
        if (ch == ';') {
            SkipComment();
            continue;
        }
        switch (ClassOf(ch)) {
            case kNewline:
                ++mLine;
                [[fallthrough]];
            case kSpace:
                ++mPos;
                break;
            case kOpen:
                if (mDepth == kMaxDepth) mDropping = true;
                if (!mDropping) {
                    Element* list = NewElement(true, mLine);
                    if (mDepth > 0) Append(list);
                    mStack[mDepth] = Frame{list, nullptr};
                }
                ++mDepth;
                ++mPos;
                break;
            case kClose:
                ++mPos;
                if (mDepth == 0) {
                    std::fputs("Badly formed s-expression.  Parser exiting.\n", stderr);
                    mFailed = true;
                    return nullptr;
                }
                if (--mDepth == 0) {
                    if (!mDropping) return mStack[0].list;
                    mDropping = false;
                    mArena.Reset();
                }
                break;
            case kAtomChar: {
                Element* atom = nullptr;
                if (!ReadAtom(&atom)) return nullptr;
                if (mDepth == 0) return atom;
                if (atom != nullptr) Append(atom);
                break;
            }
        }
    }
    // The text ended; an expression still open is unfinished and dropped.
    return nullptr;
}

}  // namespace sexp
