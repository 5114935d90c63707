/*
 * Feeds short texts to sexp::Continuation and compares what comes out. Most tests go through
 * ReadAll, which drains a reader and turns its elements back into text with Show, so an expected
 * result is a list of strings. Two table-driven suites cover the scene and the protocol syntax.
 * The tests after them mostly hold the reader themselves, because line numbers, the failure, depth
 * and stop flags, and where an atom's text lies are lost once an element is written back.
 */
#include "sexp/sexp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Syntax = sexp::Continuation::Syntax;

// Compared as the whole of stderr, so it must match to the last blank and newline, and a message
// printed twice fails the test.
const char* const kBadlyFormed = "Badly formed s-expression.  Parser exiting.\n";

/** Writes an element back as text: quoted atoms in quotes, lists in parentheses. */
std::string Show(const sexp::Element* e) {
    if (e->IsAtom()) {
        const std::string text(e->Text());
        // Escapes are not put back: the atom read from "x\"y" shows as "x"y". The expected strings
        // hold the unescaped text.
        return e->IsQuoted() ? "\"" + text + "\"" : text;
    }
    std::string out = "(";
    for (const sexp::Element* c = e->First(); c != nullptr; c = c->Next()) {
        // One blank goes between children whatever stood in the source, so "(a\tb\r\nc  d)" shows
        // as "(a b c d)".
        if (c != e->First()) out += " ";
        out += Show(c);
    }
    return out + ")";
}

// Writes an element out before asking for the next one, so the result does not depend on how long
// elements live. The null that ends the loop can mean the end of the text or a failed read. A test
// that must tell them apart looks at stderr or holds its own Continuation.
std::vector<std::string> ReadAll(const std::string& text, Syntax syntax = Syntax::kScene) {
    sexp::Continuation cont(text, syntax);
    std::vector<std::string> out;
    while (const sexp::Element* e = cont.Next()) out.push_back(Show(e));
    return out;
}

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and use only
    // characters GoogleTest accepts there.
    const char* name;
    // A std::string rather than a C string, so that a case can carry a NUL byte with an explicit
    // length.
    std::string text;
    std::vector<std::string> expected;
};

// Each syntax has its own fixture class, since a TEST_P body runs with every case instantiated for
// its fixture. With a shared one the protocol cases would also be read as scene text.
class SexpSceneReadTest : public testing::TestWithParam<ReadCase> {};

// The empty stderr is half of the check: text that ends inside a list or a quote loses that
// expression without being reported as badly formed.
TEST_P(SexpSceneReadTest, DeliversTheCompleteTopLevelExpressions) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadAll(GetParam().text, Syntax::kScene), GetParam().expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// An atom is complete when the text ends, as "last" is, but an open list is not: "(a 1)(b 2" gives
// only "(a 1)". In this syntax a backslash escapes parentheses, both quote marks and itself, and
// stays as text before anything else, so b\n keeps both characters. An escaped ")" does not close,
// which leaves "(a b\nc d\)" unfinished. Quotes and semicolons are special only where an atom
// would start: b;c is one atom.
INSTANTIATE_TEST_SUITE_P(
    Cases, SexpSceneReadTest,
    testing::Values(
        ReadCase{"Empty", "", {}}, ReadCase{"BlanksOnly", " \t\r\n ", {}},
        ReadCase{"Adjacent", "(a)(b)", {"(a)", "(b)"}},
        ReadCase{"Separated", "(a) (b)", {"(a)", "(b)"}},
        ReadCase{"Nested", "(a (b (c d)) e)", {"(a (b (c d)) e)"}},
        ReadCase{"EmptyList", "(a ())", {"(a ())"}}, ReadCase{"BareEmpty", "()", {"()"}},
        ReadCase{"ListHead", "((a) b)", {"((a) b)"}},
        ReadCase{"TopLevelAtoms", "(a) word (b) last", {"(a)", "word", "(b)", "last"}},
        ReadCase{"UnfinishedDropped", "(a 1)(b 2", {"(a 1)"}},
        ReadCase{"UnfinishedInner", "(a (b c) (d", {}},
        ReadCase{"WhitespaceKinds", "(a\tb\r\nc  d)", {"(a b c d)"}},
        ReadCase{"QuotedWithBlanks", "(a \"x y\" z)", {"(a \"x y\" z)"}},
        ReadCase{"QuotedEmpty", "(a \"\")", {"(a \"\")"}},
        ReadCase{"QuotedHoldsParens", "(a \"(b)\")", {"(a \"(b)\")"}},
        ReadCase{"QuotedEscapedQuote", "(a \"x\\\"y\")", {"(a \"x\"y\")"}},
        ReadCase{"QuotedUnfinished", "(a) (b \"cd)", {"(a)"}},
        ReadCase{"QuoteInsideAtomIsPlain", "(a\"b c\")", {"(a\"b c\")"}},
        ReadCase{"EscapedParen", "(a b\\)c)", {"(a b)c)"}},
        ReadCase{"EscapedOpenParen", "(a \\(b)", {"(a (b)"}},
        ReadCase{"TwoBackslashesGiveOne", "(a b\\\\c)", {"(a b\\c)"}},
        ReadCase{"EscapedApostropheAndQuote", "(a \\'\\\")", {"(a '\")"}},
        ReadCase{"EscapedCloseLeavesListOpen", "(a b\\nc d\\)", {}},
        ReadCase{"LoneBackslashKept", "(a b\\n c\\ d)", {"(a b\\n c\\ d)"}},
        ReadCase{"BackslashAtEnd", "(a)\\", {"(a)", "\\"}},
        ReadCase{"Comment", "(a ; (not read\n b) ;end", {"(a b)"}},
        ReadCase{"SemicolonInsideAtom", "(a b;c)", {"(a b;c)"}},
        ReadCase{"CommentAtEndOfText", "(a b) ; (c)", {"(a b)"}},
        ReadCase{"NulBytesAreText", std::string("(a\0b c)", 7), {std::string("(a\0b c)", 7)}},
        ReadCase{"HighBytesAreText", "(a \xff\x80)", {"(a \xff\x80)"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Protocol text knows no comments, quotes or escapes: any other team's message reads as the
// atom it is and leaves the predicates after it alone.
class SexpProtocolReadTest : public testing::TestWithParam<ReadCase> {};

// The risk in this syntax is a stray character swallowing what follows. Each hear message with an
// odd character must therefore close at its own ")" and leave the next predicate whole.
TEST_P(SexpProtocolReadTest, ReadsEveryOtherCharacterAsAtomText) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadAll(GetParam().text, Syntax::kProtocol), GetParam().expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SexpProtocolReadTest,
    testing::Values(ReadCase{"Nested", "(a (b (c d)) e)\n(f)", {"(a (b (c d)) e)", "(f)"}},
                    ReadCase{"SemicolonAtomStart",
                             "(hear 1.0 -30 ;x)\n(GYR (n torso))",
                             {"(hear 1.0 -30 ;x)", "(GYR (n torso))"}},
                    ReadCase{"SemicolonAlone", "(a ; b)(c)", {"(a ; b)", "(c)"}},
                    ReadCase{"QuoteAtAtomStart",
                             "(hear 1.0 -30 \"ab)(HJ (n hj1))",
                             {"(hear 1.0 -30 \"ab)", "(HJ (n hj1))"}},
                    ReadCase{"QuotesAroundBlanks", "(a \"b  c\")", {"(a \"b c\")"}},
                    ReadCase{"BackslashBeforeClose",
                             "(hear 1.0 -30 ab\\)(FRP (n lf))",
                             {"(hear 1.0 -30 ab\\)", "(FRP (n lf))"}},
                    ReadCase{"BackslashBeforeOpen", "(a \\(b))", {"(a \\ (b))"}},
                    ReadCase{"BackslashesKept", "(a b\\\\c \\\" \\')", {"(a b\\\\c \\\" \\')"}},
                    ReadCase{"UnfinishedDropped", "(a 1)(b \"2", {"(a 1)"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The expression before the stray ")" is still delivered, and the error comes with the read that
// meets it. After that the reader stays at its end: (b) is not reached.
TEST(SexpTest, UnmatchedCloseStopsTheRead) {
    testing::internal::CaptureStderr();
    sexp::Continuation cont(std::string_view("(a))(b)"), Syntax::kProtocol);
    const sexp::Element* first = cont.Next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Show(first), "(a)");
    EXPECT_EQ(cont.Next(), nullptr);
    EXPECT_TRUE(cont.Failed());
    // Asking again after a failure gives null and prints nothing more, as the single message
    // expected below shows.
    EXPECT_EQ(cont.Next(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadlyFormed);
}

TEST(SexpTest, LeadingCloseDeliversNothing) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadAll(")(a)").empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadlyFormed);
}

TEST(SexpTest, ElementsRecordTheLineTheyBeginOn) {
    const std::string text = "(a\n (b\n  c) ; note\n \"d\ne\" f)\n\n(g)";
    sexp::Continuation cont(text, Syntax::kScene);
    const sexp::Element* outer = cont.Next();
    ASSERT_NE(outer, nullptr);
    const sexp::Element* a = outer->First();
    const sexp::Element* b = a->Next();
    const sexp::Element* d = b->Next();
    const sexp::Element* f = d->Next();
    EXPECT_EQ(outer->Line(), 1u);
    EXPECT_EQ(a->Line(), 1u);
    EXPECT_EQ(b->Line(), 2u);
    EXPECT_EQ(b->First()->Line(), 2u);
    EXPECT_EQ(b->First()->Next()->Line(), 3u);
    EXPECT_EQ(d->Line(), 4u);
    EXPECT_EQ(d->Text(), "d\ne");
    EXPECT_EQ(f->Line(), 5u);
    EXPECT_EQ(cont.Line(), 5u);
    const sexp::Element* g = cont.Next();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Line(), 7u);
    EXPECT_EQ(cont.Next(), nullptr);
    EXPECT_EQ(cont.Line(), 7u);
}

// The text must outlive the reader's elements, because a plain atom is a view into it: ab starts
// at offset 1, just after the parenthesis. The atom c\)d has to drop its backslash, so its text
// c)d cannot be a slice of the source.
TEST(SexpTest, AtomsWithoutEscapesPointIntoTheText) {
    const std::string text = "(ab c\\)d)";
    sexp::Continuation cont(text, Syntax::kScene);
    const sexp::Element* list = cont.Next();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->First()->Text().data(), text.data() + 1);
    EXPECT_EQ(list->First()->Next()->Text(), "c)d");
}

// Nested(2, "x") is "((x))": the inner text sits at the given depth.
std::string Nested(std::size_t depth, const std::string& inner) {
    return std::string(depth, '(') + inner + std::string(depth, ')');
}

// The limit itself is still allowed; the tests below use one level more.
TEST(SexpTest, NestingUpToTheLimitIsKept) {
    const auto out = ReadAll(Nested(sexp::Continuation::kMaxDepth, "x"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Nested(sexp::Continuation::kMaxDepth, "x"));
}

// The inner text hides a ")" behind an escape and another inside quotes. Skipping has to follow
// the same rules as reading: if either were counted as a close, the skip would end early and a
// later ")" would be unmatched, so (b) would be lost.
TEST(SexpTest, TooDeepExpressionIsDroppedAndReadingGoesOn) {
    const auto out =
        ReadAll("(a)" + Nested(sexp::Continuation::kMaxDepth + 1, "x (y \\)) \"z)\"") + "(b)");
    EXPECT_EQ(out, (std::vector<std::string>{"(a)", "(b)"}));
}

TEST(SexpTest, OneLevelPastTheLimitIsDropped) {
    for (const Syntax syntax : {Syntax::kProtocol, Syntax::kScene}) {
        const auto out =
            ReadAll("(a)" + Nested(sexp::Continuation::kMaxDepth + 1, "x") + "(b)", syntax);
        EXPECT_EQ(out, (std::vector<std::string>{"(a)", "(b)"}));
    }
}

// DroppedDeep speaks of the latest Next only. It is set by the call that skips the deep expression
// and delivers (b), and is clear again after the call for (c).
TEST(SexpTest, TheReadThatPassedOverATooDeepExpressionSaysSo) {
    const std::string text = "(a)" + Nested(sexp::Continuation::kMaxDepth + 1, "x") + "(b)" + "(c)";
    sexp::Continuation reader(text, Syntax::kScene);
    EXPECT_EQ(Show(reader.Next()), "(a)");
    EXPECT_FALSE(reader.DroppedDeep());
    EXPECT_EQ(Show(reader.Next()), "(b)");
    EXPECT_TRUE(reader.DroppedDeep());
    EXPECT_EQ(Show(reader.Next()), "(c)");
    EXPECT_FALSE(reader.DroppedDeep());
}

// The depth limit is passed long before the text ends, and the skipped expression never closes, so
// nothing is delivered. Work that recursed once per parenthesis could exhaust the stack here.
TEST(SexpTest, MillionOpenParensEndQuietly) {
    EXPECT_TRUE(ReadAll("(a" + std::string(1000000, '(')).empty());
}

TEST(SexpTest, LargeExpressionsOutgrowTheFirstBlock) {
    // Many elements and an escaped atom larger than one arena block.
    std::string text = "(big";
    for (int i = 0; i < 5000; ++i) text += " a" + std::to_string(i);
    // The escape at the very end means the whole atom needs unescaped storage: 40000 letters plus
    // "(".
    const std::string longAtom = std::string(40000, 'x') + "\\(";
    text += " " + longAtom + ")(after)";
    sexp::Continuation cont(text, Syntax::kScene);
    const sexp::Element* big = cont.Next();
    ASSERT_NE(big, nullptr);
    int count = 0;
    const sexp::Element* last = nullptr;
    for (const sexp::Element* e = big->First(); e != nullptr; e = e->Next()) {
        ++count;
        last = e;
    }
    // The head "big", 5000 numbered atoms and the long one.
    EXPECT_EQ(count, 5002);
    EXPECT_EQ(last->Text(), std::string(40000, 'x') + "(");
    const sexp::Element* after = cont.Next();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(Show(after), "(after)");
    EXPECT_EQ(cont.Next(), nullptr);
}

TEST(SexpTest, KeptBlocksServeTheNextLargeExpression) {
    // The second expression needs more and larger blocks than the first one left behind.
    auto big = [](int atoms, std::size_t escapedLength) {
        std::string text = "(x";
        for (int i = 0; i < atoms; ++i) text += " a";
        // The two backslashes become one, so the atom is one character longer than escapedLength,
        // and the ")" after them still closes the list.
        return text + " " + std::string(escapedLength, 'y') + "\\\\)";
    };
    const std::string text = big(3000, 20000) + big(6000, 60000);
    sexp::Continuation cont(text, Syntax::kScene);
    for (const std::size_t expected : {20001u, 60001u}) {
        const sexp::Element* list = cont.Next();
        ASSERT_NE(list, nullptr);
        const sexp::Element* last = list->First();
        while (last->Next() != nullptr) last = last->Next();
        EXPECT_EQ(last->Text().size(), expected);
        EXPECT_EQ(last->Text().back(), '\\');
    }
    EXPECT_EQ(cont.Next(), nullptr);
}

TEST(SexpTest, ALongReadAsksItsStopNowAndThenAndEndsWhenTold) {
    // One expression of many lines, over several times the bytes between two asks.
    std::string text = "(scene";
    unsigned lines = 1;
    while (text.size() < 8 * sexp::Continuation::kStopCheckBytes) {
        text += "\n(node Transform (setLocalPos 1 2 3))";
        ++lines;
    }
    text += ")";

    sexp::Continuation stopped(text, Syntax::kScene);
    int asked = 0;
    // Says stop on the third ask. The read then gives null, and the later Next must not ask again,
    // so the count stays at 3.
    stopped.StopWhen([&asked] { return ++asked == 3; });
    EXPECT_EQ(stopped.Next(), nullptr);
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_EQ(asked, 3);
    // It went on no further than three pieces of text.
    EXPECT_LT(stopped.Line(), lines / 2);
    EXPECT_EQ(stopped.Next(), nullptr);
    EXPECT_EQ(asked, 3);

    sexp::Continuation whole(text, Syntax::kScene);
    asked = 0;
    // Never true, since the count only rises from 0; it just counts the asks. Eight pieces of text
    // have at least seven boundaries between them.
    whole.StopWhen([&asked] { return ++asked < 0; });
    ASSERT_NE(whole.Next(), nullptr);
    EXPECT_FALSE(whole.Stopped());
    EXPECT_GE(asked, 7);
    EXPECT_EQ(whole.Line(), lines);
}

// The length of 10 counts for nothing when the pointer is null: this is an empty text, not a
// failure.
TEST(SexpTest, NullTextReadsAsEmpty) {
    sexp::Continuation cont(nullptr, 10, Syntax::kProtocol);
    EXPECT_EQ(cont.Next(), nullptr);
    EXPECT_FALSE(cont.Failed());
}

}  // namespace
