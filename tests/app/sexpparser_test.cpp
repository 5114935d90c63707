/*
 * Exercises SexpParser in both directions: Parse turns text into a PredicateList and Generate
 * writes one back as text. Parsed lists are flattened by the Show helpers, so expectations can be
 * written as short strings. Tables of cases cover single rules, separate tests cover errors and
 * state between calls, and the last tests send recorded server frames through parse, generate and
 * parse again.
 */
#include "app/sexpparser.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <limits>
#include <string>
#include <vector>

#include "support/serverframes.h"

using oxygen::Predicate;
using oxygen::PredicateList;
using zeitgeist::ParameterList;

using namespace std::string_literals;

namespace {

// Expected on stderr when a closing parenthesis has no opening one; input that merely ends too
// early is dropped silently.
const char* const kBadlyFormed = "Badly formed s-expression.  Parser exiting.\n";

/** Writes values as the parser must deliver them: texts bare, nested lists in brackets; any
    other type is marked, since parsing produces texts and lists only. */
std::string Show(const ParameterList& list) {
    std::string out;
    for (const zeitgeist::Value& value : list) {
        if (!out.empty()) out += ' ';
        if (const std::string* text = value.As<std::string>()) {
            out += *text;
        } else if (const ParameterList* nested = value.As<ParameterList>()) {
            // The recursion keeps the nesting visible: the parameters of "(a (b (c d)) e)" become
            // "[b [c d]] e".
            out += '[' + Show(*nested) + ']';
        } else {
            out += "<other type>";
        }
    }
    return out;
}

// A predicate without parameters still gets the colon and blank, so "(a)" is shown as "a: ".
std::vector<std::string> Show(const PredicateList& list) {
    std::vector<std::string> out;
    for (const Predicate& p : list) out.push_back(p.name + ": " + Show(p.parameter));
    return out;
}

// text is a std::string and not a char pointer, so that a case can hold NUL bytes.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::string> predicates;
};

class SexpParserParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SexpParserParseTest, GivesOnePredicatePerTopLevelListHeadedByAnAtom) {
    SexpParser parser;
    testing::internal::CaptureStderr();
    const boost::shared_ptr<PredicateList> list = parser.Parse(GetParam().text);
    // Each case in the table must parse without a report, including those where something is
    // skipped or dropped.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(list);
    EXPECT_EQ(Show(*list), GetParam().predicates);
}

// A list gives a predicate only if an atom comes first, so "((a) b)", "()" and a bare word give
// none. An unclosed "(b 2" is lost without harm to the "(a 1)" before it. Quotes, semicolons and
// backslashes are ordinary characters; treating them specially would swallow the list after a
// heard message. In BinaryBytesAreText the s suffix keeps the NULs, and the bytes before the
// parenthesis count as a skipped word. The list with 300 nested levels is dropped whole, yet "(b
// 1)" behind it is still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SexpParserParseTest,
    testing::Values(ParseCase{"Empty", "", {}}, ParseCase{"Blanks", "  \t ", {}},
                    ParseCase{"Adjacent", "(a)(b)", {"a: ", "b: "}},
                    ParseCase{"Separated", "(a) (b)", {"a: ", "b: "}},
                    ParseCase{"Nested", "(a (b (c d)) e)", {"a: [b [c d]] e"}},
                    ParseCase{"EmptyNestedList", "(a ())", {"a: []"}},
                    ParseCase{"NoPredicates", "((a) b) () word", {}},
                    ParseCase{"UnfinishedDropped", "(a 1)(b 2", {"a: 1"}},
                    ParseCase{"BareWordSkipped", "(a) word (b)", {"a: ", "b: "}},
                    ParseCase{"NumbersStayText",
                              "(time (now 1.5))(GS (t 0.00) (pm BeforeKickOff))",
                              {"time: [now 1.5]", "GS: [t 0.00] [pm BeforeKickOff]"}},
                    // Other teams' messages may hold any printable character but parentheses.
                    ParseCase{"HearSemicolon",
                              "(hear Rivals 1.0 -30 ;x)\n(GYR (n torso))",
                              {"hear: Rivals 1.0 -30 ;x", "GYR: [n torso]"}},
                    ParseCase{"HearLeadingQuote",
                              "(hear 1.0 -30 \"x)(HJ (n hj1))",
                              {"hear: 1.0 -30 \"x", "HJ: [n hj1]"}},
                    ParseCase{"HearTrailingBackslash",
                              "(hear 1.0 -30 x\\)(FRP (n lf))",
                              {"hear: 1.0 -30 x\\", "FRP: [n lf]"}},
                    ParseCase{"HearBackslashesKept",
                              "(hear 1.0 -30 A1\\\\b\\'c\\\"*)",
                              {"hear: 1.0 -30 A1\\\\b\\'c\\\"*"}},
                    ParseCase{"BinaryBytesAreText", "\0\xff(a\x01 b\0)"s, {"a\x01: b\0"s}},
                    ParseCase{"TooDeepDroppedRestKept",
                              "(a)(x " + std::string(300, '(') + std::string(300, ')') + ")(b 1)",
                              {"a: ", "b: 1"}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The second ")" closes nothing: "(a 1)" is kept, the message is written and "(b 2)" is not
// reached.
TEST(SexpParserTest, UnmatchedCloseKeepsWhatCameBeforeAndReadsNoFurther) {
    SexpParser parser;
    testing::internal::CaptureStderr();
    const boost::shared_ptr<PredicateList> list = parser.Parse("(a 1) ) (b 2)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadlyFormed);
    EXPECT_EQ(Show(*list), std::vector<std::string>{"a: 1"});
}

TEST(SexpParserTest, NothingCarriesOverBetweenCalls) {
    SexpParser parser;
    // Ends with two lists open. If they were remembered, the next text would complete "(b (c d))"
    // and go on to "(e)".
    EXPECT_EQ(Show(*parser.Parse("(a 1)(b (c")), std::vector<std::string>{"a: 1"});
    testing::internal::CaptureStderr();
    // On its own, the first ")" after the word d is unmatched, so the result is empty and "(e)"
    // stays unread.
    EXPECT_EQ(Show(*parser.Parse("d))(e)")), std::vector<std::string>{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kBadlyFormed);
    // The parser is usable again after an error.
    EXPECT_EQ(Show(*parser.Parse("(e)")), std::vector<std::string>{"e: "});
}

// ---------------------------------------------------------------- Generate

/** One predicate named x whose parameters the case fills. */
struct GenerateCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(ParameterList&);
    std::string text;
};

class SexpParserGenerateTest : public testing::TestWithParam<GenerateCase> {};

TEST_P(SexpParserGenerateTest, WritesTheValuesByType) {
    boost::shared_ptr<PredicateList> list = boost::make_shared<PredicateList>();
    // A reference into the list, so the name and parameters set below are what Generate sees.
    Predicate& p = list->AddPredicate();
    p.name = "x";
    GetParam().fill(p.parameter);
    SexpParser parser;
    EXPECT_EQ(parser.Generate(list), GetParam().text);
}

// The blank after the name is written even without parameters, hence "(x )". Text goes out as it
// is, with no quoting or escaping, so "a b)" puts its own parenthesis into the output.
INSTANTIATE_TEST_SUITE_P(
    Cases, SexpParserGenerateTest,
    testing::Values(
        GenerateCase{"Mixed",
                     [](ParameterList& l) {
                         l.AddValue(1.5f);
                         l.AddValue(3);
                         l.AddValue(std::string("y"));
                     },
                     "(x 1.50 3 y)"},
        GenerateCase{"NoParameters", [](ParameterList&) {}, "(x )"},
        GenerateCase{"NestedFloat", [](ParameterList& l) { l.AddList().AddValue(0.25f); },
                     "(x (0.25))"},
        GenerateCase{"FloatDigits",
                     [](ParameterList& l) {
                         l.AddValue(0.5f);
                         l.AddValue(2.0f);
                         // Rounds to zero at two decimals but keeps its sign: -0.00.
                         l.AddValue(-0.001f);
                         l.AddValue(-123.456f);
                     },
                     "(x 0.50 2.00 -0.00 -123.46)"},
        // Rounded from the float's exact value, ties to even: 0.125 and 0.375 are exact halves,
        // 2.675f and -0.005f lie just inside 2.675 and -0.005 (so 2.67 and -0.00).
        GenerateCase{"FloatRounding",
                     [](ParameterList& l) {
                         l.AddValue(0.125f);
                         l.AddValue(0.375f);
                         l.AddValue(2.675f);
                         l.AddValue(-0.005f);
                         // The digits are those of the nearest float, not of 10^30, and no
                         // exponent is used.
                         l.AddValue(1e30f);
                     },
                     "(x 0.12 0.38 2.67 -0.00 1000000015047466219876688855040.00)"},
        // Up to 2^50 and beyond, whole numbers keep every digit; negative zero keeps its sign.
        GenerateCase{"FloatLargeAndSigned",
                     [](ParameterList& l) {
                         // This is 2^49 and the next value 2^50; both are exact as floats.
                         l.AddValue(562949953421312.0f);
                         l.AddValue(1125899906842624.0f);
                         l.AddValue(-123456.789f);
                         l.AddValue(-0.0f);
                         // The nearest float lies just above 0.995, so this one rounds up to 1.00,
                         // unlike 2.675f in the case before.
                         l.AddValue(0.995f);
                     },
                     "(x 562949953421312.00 1125899906842624.00 -123456.79 -0.00 1.00)"},
        GenerateCase{"FloatNotANumberOrInfinite",
                     [](ParameterList& l) {
                         l.AddValue(std::numeric_limits<float>::quiet_NaN());
                         l.AddValue(-std::numeric_limits<float>::infinity());
                     },
                     "(x nan -inf)"},
        GenerateCase{"IntegersPlain",
                     [](ParameterList& l) {
                         l.AddValue(-42);
                         l.AddValue(1000000);
                         // The smallest int has no positive counterpart, so negating it before
                         // writing the digits would overflow.
                         l.AddValue(std::numeric_limits<int>::min());
                     },
                     "(x -42 1000000 -2147483648)"},
        GenerateCase{"OtherTypesMarked",
                     [](ParameterList& l) {
                         l.AddValue(true);
                         // A double, not a float: it gets the error marker just like the bool and
                         // the unsigned value.
                         l.AddValue(1.5);
                         l.AddValue(7u);
                     },
                     "(x (error data format unknown) (error data format unknown) (error data "
                     "format unknown))"},
        GenerateCase{"DeepAndEmptyLists",
                     [](ParameterList& l) {
                         // AddList returns the new nested list, so the calls on inner fill one
                         // level further down.
                         ParameterList& inner = l.AddList();
                         inner.AddValue(std::string("n"));
                         inner.AddList();
                         inner.AddList().AddValue(1);
                     },
                     "(x (n () (1)))"},
        GenerateCase{"TextUnchanged", [](ParameterList& l) { l.AddValue(std::string("a b)")); },
                     "(x a b))"}),
    [](const testing::TestParamInfo<GenerateCase>& info) { return std::string(info.param.name); });

// A null pointer and an empty list give the same empty text.
TEST(SexpParserTest, GenerateOfNothing) {
    SexpParser parser;
    EXPECT_EQ(parser.Generate(boost::shared_ptr<PredicateList>()), "");
    EXPECT_EQ(parser.Generate(boost::make_shared<PredicateList>()), "");
}

TEST(SexpParserTest, GeneratedPredicatesFollowOneAnother) {
    boost::shared_ptr<PredicateList> list = boost::make_shared<PredicateList>();
    list->AddPredicate().name = "a";
    Predicate& b = list->AddPredicate();
    b.name = "b";
    b.parameter.AddValue(1.0f);
    SexpParser parser;
    // Nothing separates two predicates; the blank after a belongs to its empty parameter list.
    EXPECT_EQ(parser.Generate(list), "(a )(b 1.00)");
}

TEST(SexpParserTest, ClassObjectCreatesParsers) {
    const boost::shared_ptr<CLASS(SexpParser)> cls = boost::make_shared<CLASS(SexpParser)>();
    EXPECT_EQ(cls->GetName(), "SexpParser");
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"oxygen/BaseParser"});
    EXPECT_TRUE(cls->GetFunctionNames().empty());
    const boost::shared_ptr<oxygen::BaseParser> parser =
        boost::dynamic_pointer_cast<oxygen::BaseParser>(cls->Create());
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->GetName(), "<unnamed>");
    // Works through the base class pointer, as code that gets its parser from the class object
    // would.
    EXPECT_EQ(parser->Generate(parser->Parse("(x (y 1))")), "(x (y 1))");
}

// ---------------------------------------------------------------- real server traffic

/** Top-level lists of a frame, counted by plain parenthesis depth (frames hold no escapes). */
size_t CountTopLevelLists(const std::string& frame) {
    size_t count = 0;
    int depth = 0;
    for (char c : frame) {
        // The post-increment tests the depth before the parenthesis: in "(a (b))" the first one
        // sees 0 and counts, the second sees 1 and does not.
        if (c == '(' && depth++ == 0) ++count;
        if (c == ')') --depth;
    }
    return count;
}

TEST(SexpParserTest, EveryServerFrameParsesAndGeneratesBackToTheSamePredicates) {
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    // Without frames the loop below would pass without checking a thing.
    ASSERT_GT(frames.size(), 300u)
        << "server-frames.txt not found under " << korvanti_test::TestDataDir();
    SexpParser parser;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const boost::shared_ptr<PredicateList> list = parser.Parse(frames[i]);
        // The count comes from a scan independent of the parser, so a dropped or split list would
        // show; it also requires each top-level list to start with an atom.
        ASSERT_EQ(list->GetSize(), CountTopLevelLists(frames[i]));
        EXPECT_EQ(list->begin()->name, "time");
        const std::string generated = parser.Generate(list);
        // Compares predicates and not raw text, since Generate sets its own blanks. Parsed numbers
        // are texts, so no rounding can change them on the way.
        EXPECT_EQ(Show(*parser.Parse(generated)), Show(*list));
    }
}

TEST(SexpParserTest, ServerFrameDetailsSurvive) {
    SexpParser parser;
    const std::vector<std::string>& frames = korvanti_test::ServerFrames();
    ASSERT_FALSE(frames.empty());
    const std::vector<std::string> shown = Show(*parser.Parse(frames[0]));
    // Guards the indexes up to 3 used below.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "time: [now 118.81]");
    EXPECT_EQ(shown[1], "GS: [sl 0] [sr 0] [t 4.62] [pm KickOff_Left]");
    // The final zero of -0.20 is still there because the number was never converted.
    EXPECT_EQ(shown[3], "ACC: [n torso] [a -0.37 -0.31 -0.20]");
}

}  // namespace
