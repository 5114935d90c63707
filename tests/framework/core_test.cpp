/*
 * Exercises the object tree and the helpers around it: nodes made from a class name and a path,
 * script functions called through class objects, cached paths, parameter lists with their
 * conversions, the log server and the matrix. The fixture registers two probe classes and an
 * abstract one with the core, and the tree tests then make probes through that core and read the
 * counts the probes keep of their own linking and unlinking. Registration has to come first, since
 * nodes are made by class name. The parameter, log and matrix tests need no core and build their
 * objects directly.
 */
#include "zeitgeist/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "oxygen/predicate.h"
#include "salt/matrix.h"
#include "support/logcapture.h"
#include "zeitgeist/cachedpath.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/parameterlist.h"

using namespace zeitgeist;
using korvanti_test::CoreFixture;

namespace {

// Counts how often it is linked and unlinked, so a test can tell one call from none or from two.
// The counts can still be read after the node has left the tree, as long as the test holds a
// pointer to it.
class Probe : public Node {
public:
    void OnLink() override {
        Node::OnLink();
        ++links;
        // Read inside the call itself: it tells whether the parent was already set when the node
        // heard of its link, not merely some time later.
        sawParent = GetParent() != nullptr;
    }
    void OnUnlink() override {
        Node::OnUnlink();
        ++unlinks;
    }
    int links = 0;
    int unlinks = 0;
    bool sawParent = false;
    int value = 0;
};

// Adds no functions of its own, so a script function that is found on it must come from a base.
class DerivedProbe : public Probe {};

DECLARE_CLASS(Probe)
DECLARE_CLASS(DerivedProbe)

FUNCTION(Probe, setValue) {
    // Takes exactly one argument that can be read as an int. With none, with two or with an
    // unreadable one it returns false before value is touched.
    int v = 0;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), v)) return false;
    obj->value = v;
    return true;
}

FUNCTION(Probe, getValue) {
    return obj->value;
}

void CLASS(Probe)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(Probe, setValue);
    DEFINE_FUNCTION(Probe, getValue);
}

void CLASS(DerivedProbe)::DefineClass() {
    // The base is named by the path it is registered under, "test/Probe", which is why Probe goes
    // under "test/" in SetUp.
    AddBaseClass("test/Probe");
}

// Gives the tests a class that is registered but creates no object, as opposed to a name that is
// not registered at all.
class AbstractThing : public Leaf {};
DECLARE_ABSTRACTCLASS(AbstractThing)
void CLASS(AbstractThing)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

class CoreTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The second argument is the directory part of the registered name: Probe is made as
        // "test/Probe", the two others by their bare names.
        mCore->RegisterClassObject(boost::shared_ptr<Class>(new CLASS(Probe)), "test/");
        mCore->RegisterClassObject(boost::shared_ptr<Class>(new CLASS(DerivedProbe)), "/");
        mCore->RegisterClassObject(boost::shared_ptr<Class>(new CLASS(AbstractThing)), "/");
    }
};

TEST_F(CoreTest, CreateNodeMakesMissingDirectoriesAndLinksAtOnce) {
    boost::shared_ptr<Probe> p = boost::dynamic_pointer_cast<Probe>(
        mCore->CreateNode("test/Probe", "/sys/server/korvan1/probe"));
    ASSERT_TRUE(p);
    // One call, although the directories missing on the way are made in the same CreateNode.
    EXPECT_EQ(p->links, 1);
    EXPECT_TRUE(p->sawParent);
    EXPECT_EQ(p->GetName(), "probe");
    EXPECT_EQ(p->GetFullPath(), "/sys/server/korvan1/probe/");
    // Repeated slashes count as one, and the next line shows that a slash at the end is ignored
    // too.
    EXPECT_EQ(mCore->Get("//sys//server/korvan1/probe"), p);
    EXPECT_EQ(mCore->Get("/sys/server/korvan1/")->GetName(), "korvan1");
    EXPECT_FALSE(mCore->Get("/sys/server/none"));
    // A relative path starts at the node given: ".." leads from the probe to korvan1, and "probe"
    // leads back down to it.
    EXPECT_EQ(mCore->Get("../probe", p), p);
}

TEST_F(CoreTest, UnknownClassLogsAndAbstractClassIsSilent) {
    ExpectErrorLine("NoSuchClass");
    EXPECT_FALSE(mCore->New("NoSuchClass"));
    EXPECT_FALSE(mCore->New("AbstractThing"));
    // Two failed calls but one line: the unknown name is logged, while the abstract class just
    // gives a null pointer.
    EXPECT_EQ(mErrors->Lines().size(), 1u);
}

TEST_F(CoreTest, ScriptFunctionsAreFoundThroughDeclaredBases) {
    boost::shared_ptr<Object> obj = mCore->New("DerivedProbe");
    ASSERT_TRUE(obj);
    boost::shared_ptr<Class> cls = obj->GetClass();
    ASSERT_TRUE(cls);
    ParameterList args;
    // A text on purpose: setValue reads its argument as an int, so "42" is converted on the way
    // and getValue returns the number 42.
    args.AddValue(std::string("42"));
    GCValue out;
    ASSERT_TRUE(cls->Invoke(obj.get(), "setValue", args, out));
    bool ok = false;
    // Two things are checked: that out holds a bool at all, and that the bool, which is what
    // setValue returned, is true.
    EXPECT_TRUE(out.GetBool(ok) && ok);
    ASSERT_TRUE(cls->Invoke(obj.get(), "getValue", ParameterList(), out));
    int v = 0;
    EXPECT_TRUE(out.GetInt(v));
    EXPECT_EQ(v, 42);
    EXPECT_FALSE(cls->Invoke(obj.get(), "missing", args, out));
    EXPECT_TRUE(cls->SupportsClass("test/Probe"));
    // The bare class name matches as well as the registered one. Leaf is named by neither probe
    // class and is reached through the bases above them.
    EXPECT_TRUE(cls->SupportsClass("Probe"));
    EXPECT_TRUE(cls->SupportsClass("zeitgeist/Leaf"));
    EXPECT_FALSE(cls->SupportsClass("oxygen/Joint"));
}

TEST_F(CoreTest, EveryNodeCanBeRenamedByScriptToANameWithoutSlash) {
    boost::shared_ptr<Object> obj = mCore->New("DerivedProbe");
    ASSERT_TRUE(obj);
    // True only if the call went through and the function itself answered true, so a call that
    // fails and a name that is refused both read as false.
    auto rename = [&obj](std::vector<std::string> args) {
        ParameterList in;
        for (const std::string& a : args) in.AddValue(a);
        GCValue out;
        bool ok = false;
        return obj->GetClass()->Invoke(obj.get(), "setName", in, out) && out.GetBool(ok) && ok;
    };
    // Refused in turn: no name, a name that would read as two path elements, an empty name, and
    // more than one argument. The name checked afterwards shows that none of them changed it.
    EXPECT_FALSE(rename({}));
    EXPECT_FALSE(rename({"a/b"}));
    EXPECT_FALSE(rename({""}));
    EXPECT_FALSE(rename({"a", "b"}));
    EXPECT_EQ(boost::dynamic_pointer_cast<Leaf>(obj)->GetName(), "<unnamed>");
    EXPECT_TRUE(rename({"spacenao"}));
    EXPECT_EQ(boost::dynamic_pointer_cast<Leaf>(obj)->GetName(), "spacenao");
}

TEST_F(CoreTest, ShutdownUnlinksEveryNodeOnce) {
    boost::shared_ptr<Probe> a =
        boost::dynamic_pointer_cast<Probe>(mCore->CreateNode("test/Probe", "/a"));
    boost::shared_ptr<Probe> b =
        boost::dynamic_pointer_cast<Probe>(mCore->CreateNode("test/Probe", "/a/b"));
    // b hangs below a, so it could be reached twice, once with its parent and once by itself. A
    // count of 1 for both rules that out.
    mCore->Shutdown();
    EXPECT_EQ(a->unlinks, 1);
    EXPECT_EQ(b->unlinks, 1);
    EXPECT_FALSE(b->GetParent());
}

// A script may create a path of any depth; one stack frame per level would overflow.
TEST_F(CoreTest, AVeryDeepPathUnlinksAndFreesWithoutRecursion) {
    std::string path;
    // Makes a path of 300,000 directories, 600,000 characters long, with the probe one level below
    // the last.
    for (int i = 0; i < 300000; ++i) path += "/d";
    boost::shared_ptr<Probe> probe =
        boost::dynamic_pointer_cast<Probe>(mCore->CreateNode("test/Probe", path + "/probe"));
    ASSERT_TRUE(probe);
    // Weak, so that the test itself does not keep the top directory alive and can see whether
    // Shutdown let go of it. The probe is held by a strong pointer and must survive, but without a
    // parent.
    boost::weak_ptr<Leaf> top = mCore->Get("/d");
    mCore->Shutdown();
    EXPECT_EQ(probe->unlinks, 1);
    EXPECT_FALSE(probe->GetParent());
    EXPECT_TRUE(top.expired());

    // The same depth dropped whole, without unlinking.
    boost::shared_ptr<Node> root(new Node("root"));
    boost::shared_ptr<Node> node = root;
    for (int i = 0; i < 300000; ++i) {
        boost::shared_ptr<Node> child(new Node("d"));
        node->AddChildReference(child);
        node = child;
    }
    const boost::weak_ptr<Node> deepest = node;
    // Both strong pointers have to go before the check. This one holds the deepest child directly;
    // root holds the chain from the top, and dropping it frees the remaining nodes one inside the
    // other.
    node.reset();
    root.reset();
    EXPECT_TRUE(deepest.expired());
}

TEST_F(CoreTest, CachedPathResolvesLazilyAndAgainAfterReplacement) {
    // Made before anything exists at the path: that is no error, the path just counts as expired
    // until a lookup finds a probe.
    CachedPath<Probe> path(mCore, "/x/probe");
    EXPECT_TRUE(path.expired());
    boost::shared_ptr<Leaf> first = mCore->CreateNode("test/Probe", "/x/probe");
    EXPECT_EQ(path.get(), first);
    boost::shared_ptr<Leaf> second = mCore->CreateNode("test/Probe", "/x/probe");
    // Drops the test's hold on the replaced probe, so the cached answer may point to nothing any
    // more and get() has to look the path up again.
    first.reset();
    EXPECT_EQ(path.get(), second);
}

TEST_F(CoreTest, CachedPathAnswersOnlyTheNodeThatIsAtThePathNow) {
    CachedPath<Probe> path(mCore, "/x/probe");
    boost::shared_ptr<Leaf> first = mCore->CreateNode("test/Probe", "/x/probe");
    ASSERT_EQ(path.get(), first);
    // The first is still held elsewhere when another takes its place.
    boost::shared_ptr<Leaf> second = mCore->CreateNode("test/Probe", "/x/probe");
    EXPECT_EQ(path.get(), second);
    // The test still holds the node, so expired() must answer by its place in the tree and not by
    // whether the object is alive.
    second->Unlink();
    EXPECT_TRUE(path.expired());
    boost::dynamic_pointer_cast<Node>(mCore->Get("/x"))->AddChildReference(second);
    EXPECT_EQ(path.get(), second);
    // Moved away and relinked elsewhere, the node no longer answers for the path.
    mCore->GetOrCreateDir("/y")->AddChildReference(second);
    EXPECT_TRUE(path.expired());
    // The probe that was replaced at the start comes back into the directory, and the same cached
    // path answers with it again.
    mCore->GetOrCreateDir("/x")->AddChildReference(first);
    EXPECT_EQ(path.get(), first);
    // Also when its directory leaves the tree with it.
    mCore->Get("/x")->Unlink();
    EXPECT_TRUE(path.expired());
}

// Renaming is a change of the tree a path answer depends on, along the whole path.
TEST_F(CoreTest, CachedPathFollowsRenamesAlongThePath) {
    CachedPath<Probe> path(mCore, "/x/probe");
    boost::shared_ptr<Leaf> probe = mCore->CreateNode("test/Probe", "/x/probe");
    ASSERT_EQ(path.get(), probe);
    probe->SetName("other");
    EXPECT_TRUE(path.expired());
    probe->SetName("probe");
    EXPECT_EQ(path.get(), probe);
    // Nothing about the probe changes, only the name of its directory, yet "/x/probe" leads
    // nowhere until that name is put back.
    mCore->Get("/x")->SetName("z");
    EXPECT_TRUE(path.expired());
    mCore->Get("/z")->SetName("x");
    EXPECT_EQ(path.get(), probe);

    // A sibling ahead of it that takes the name is the node a lookup finds.
    boost::shared_ptr<Leaf> early = mCore->CreateNode("test/Probe", "/x/early");
    // Adding a child again moves it to the end. The children were probe, early and are now early,
    // probe, so that after the renaming below early is met first.
    mCore->GetOrCreateDir("/x")->AddChildReference(probe);
    EXPECT_EQ(path.get(), probe);
    early->SetName("probe");
    EXPECT_EQ(path.get(), early);
}

// One value with what it should give when read as an int and as a float. Where a read is to fail,
// the expected number beside it is not used.
struct ConversionCase {
    zeitgeist::Value value;
    bool intOk;
    int intValue;
    bool floatOk;
    float floatValue;
};

class ParameterConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ParameterConversion, ReadsAsTheRulesSay) {
    const ConversionCase& c = GetParam();
    ParameterList list;
    list.AddValue(c.value);
    // A start value that no case expects as its result, so a refused read that wrote to its target
    // all the same would be noticed.
    int i = -7;
    EXPECT_EQ(list.GetValue(list.begin(), i), c.intOk);
    EXPECT_EQ(i, c.intOk ? c.intValue : -7);
    float f = -7.0f;
    EXPECT_EQ(list.GetValue(list.begin(), f), c.floatOk);
    EXPECT_FLOAT_EQ(f, c.floatOk ? c.floatValue : -7.0f);
}

// Text read as an int is cut toward zero, so "2.9" gives 2 and "-2.9" gives -2. What follows the
// number is dropped, "12abc" gives 12, and a text without a number gives 0. A float value is
// stricter than a text: 2.5f is not read as an int at all. "1e30" fits a float but no int, and a
// bool is read as neither.
INSTANTIATE_TEST_SUITE_P(
    Values, ParameterConversion,
    ::testing::Values(ConversionCase{zeitgeist::Value(3), true, 3, true, 3.0f},
                      ConversionCase{zeitgeist::Value(2.5f), false, 0, true, 2.5f},
                      ConversionCase{zeitgeist::Value(std::string("2.9")), true, 2, true, 2.9f},
                      ConversionCase{zeitgeist::Value(std::string("-2.9")), true, -2, true, -2.9f},
                      ConversionCase{zeitgeist::Value(std::string("1e2")), true, 100, true, 100.0f},
                      ConversionCase{zeitgeist::Value(std::string("12abc")), true, 12, true, 12.0f},
                      ConversionCase{zeitgeist::Value(std::string("abc")), true, 0, true, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("nan")), false, 0, false, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("inf")), false, 0, false, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("1e30")), false, 0, true, 1e30f},
                      // Beyond the float range: no float holds them.
                      ConversionCase{zeitgeist::Value(std::string("1e39")), false, 0, false, 0.0f},
                      ConversionCase{zeitgeist::Value(-1e300), false, 0, false, 0.0f},
                      // Leading numbers strtod reads beyond plain decimals.
                      ConversionCase{zeitgeist::Value(std::string(" +7.5x")), true, 7, true, 7.5f},
                      // Decimal only: a hexadecimal text is its leading 0.
                      ConversionCase{zeitgeist::Value(std::string("0x10")), true, 0, true, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string(" -0X1p4")), true, 0, true, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("-.5e")), true, 0, true, -0.5f},
                      ConversionCase{zeitgeist::Value(std::string("-")), true, 0, true, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("1e400")), false, 0, false, 0.0f},
                      ConversionCase{zeitgeist::Value(std::string("-infinity")), false, 0, false,
                                     0.0f},
                      ConversionCase{zeitgeist::Value(true), false, 0, false, 0.0f}));

// A reader that also takes a value that is not finite where the text names one.
TEST(ParameterListTest, ANamedValueThatIsNotFiniteIsReadWhereAskedFor) {
    const float inf = std::numeric_limits<float>::infinity();
    // "1e400" becomes infinity in strtod just as "inf" does, so the number alone cannot tell them
    // apart and the text has to decide. "1e39" still fits a double but no float.
    const struct {
        const char* text;
        bool ok;
        float read;
    } cases[] = {
        {"inf", true, inf},
        {" +Infinity", true, inf},
        {"-inf", true, -inf},
        {"2.5", true, 2.5f},
        // Numbers beyond the range name no value: still refused.
        {"1e400", false, 0.0f},
        {"-1e400", false, 0.0f},
        {"1e39", false, 0.0f},
    };
    for (const auto& c : cases) {
        ParameterList list;
        list.AddValue(std::string(c.text));
        float f = -7.0f;
        EXPECT_EQ(list.GetValueOrNonFinite(list.begin(), f), c.ok) << c.text;
        EXPECT_EQ(f, c.ok ? c.read : -7.0f) << c.text;
    }
    // Stands apart from the table because NaN is not equal to itself and could not pass its
    // EXPECT_EQ.
    ParameterList list;
    list.AddValue(std::string("nan"));
    float f = 0.0f;
    EXPECT_TRUE(list.GetValueOrNonFinite(list.begin(), f));
    EXPECT_TRUE(std::isnan(f));
}

TEST(ParameterListTest, NestedListsAndAdvance) {
    ParameterList list;
    list.AddValue(std::string("a"));
    // A reference to the nested list inside list, not a copy: what is added to sub is found there
    // again below. The whole then reads a (n 1.5) 1 2 3.
    ParameterList& sub = list.AddList();
    sub.AddValue(std::string("n"));
    sub.AddValue(std::string("1.5"));
    list.AddValue(1.0f);
    list.AddValue(2.0f);
    list.AddValue(3.0f);
    ParameterList::TIterator it = list.begin();
    std::string s;
    ASSERT_TRUE(list.AdvanceValue(it, s));
    EXPECT_EQ(s, "a");
    ASSERT_TRUE(list.GetList(it));
    EXPECT_EQ(list.GetList(it)->GetSize(), 2u);
    // A list cannot be read as a string. The failed call leaves the iterator where it was, so the
    // test steps over the list by hand.
    EXPECT_FALSE(list.AdvanceValue(it, s));
    ++it;
    salt::Vector3f v;
    // One call takes three elements, 1, 2 and 3, and moves the iterator past them to the end.
    ASSERT_TRUE(list.AdvanceValue(it, v));
    EXPECT_EQ(v, salt::Vector3f(1, 2, 3));
    EXPECT_TRUE(it == list.end());

    oxygen::Predicate p;
    p.parameter = list;
    float f = 0;
    // The name is searched for among the nested lists: (n 1.5) starts with "n", so 1.5 is its
    // value. "a" is in the list too, but as a plain string with no value to give.
    EXPECT_TRUE(p.GetValue("n", f));
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_FALSE(p.GetValue("a", f));
}

TEST(ParameterListTest, CopiesAreDeepAndKeepEachValueType) {
    // Long enough that std::string usually keeps it on the heap, so a copy that merely shared the
    // memory would show.
    const std::string longText(100, 'x');
    ParameterList list;
    list.AddValue(longText);
    list.AddList().AddValue(std::string("inner"));
    list.AddValue(2.5);
    list.AddValue(7u);
    list.AddValue(false);
    // An empty value is an element like the others and counts toward the size of 6.
    list.AddValue(zeitgeist::Value());

    ParameterList copy = list;
    list[0] = zeitgeist::Value(3);
    // Assigning a nested list to itself must not destroy it. The next line replaces it with a
    // string taken from the copy, and the copy must still have its own nested list afterwards.
    list[1] = list[1];
    list[1] = copy[0];
    ASSERT_EQ(copy.GetSize(), 6u);
    EXPECT_EQ(*copy[0].As<std::string>(), longText);
    ASSERT_NE(copy[1].As<ParameterList>(), nullptr);
    EXPECT_EQ(*(*copy[1].As<ParameterList>())[0].As<std::string>(), "inner");
    EXPECT_EQ(*copy[2].As<double>(), 2.5);
    EXPECT_EQ(*copy[3].As<unsigned int>(), 7u);
    EXPECT_EQ(*copy[4].As<bool>(), false);
    EXPECT_TRUE(copy[5].IsEmpty());
    EXPECT_EQ(*list[0].As<int>(), 3);
    EXPECT_EQ(*list[1].As<std::string>(), longText);

    zeitgeist::Value moved(std::move(copy[1]));
    EXPECT_EQ(moved.As<ParameterList>()->GetSize(), 1u);
}

TEST(LogServerTest, LinesGoToTheStreamsOfTheirPriority) {
    LogServer log;
    std::ostringstream errors, all;
    log.AddStream(&errors, LogServer::eError);
    log.AddStream(&all, LogServer::eAll);
    log.Normal() << "n " << 10.0f << "\n";
    // Has no line end: the error reaches both streams, and the normal text after it carries on the
    // same line in the stream that takes everything.
    log.Error() << "partial";
    log.Normal() << "x\n";
    EXPECT_EQ(errors.str(), "partial");
    EXPECT_EQ(all.str(), "n 10\npartialx\n");
}

TEST(LogServerTest, ErrorCountCountsTheErrorMessagesOnly) {
    LogServer log;
    log.Normal() << "n\n";
    log.Warning() << "w\n";
    log.Debug() << "d\n";
    // Checked before the first error, so that counting any of the three other priorities would
    // show here.
    EXPECT_EQ(log.ErrorCount(), 0u);
    log.Error() << "e\n";
    log.Error() << "f\n";
    EXPECT_EQ(log.ErrorCount(), 2u);
}

TEST(MatrixTest, ColumnMajorWithTranslationInTwelveToFourteen) {
    // The factor on the right acts first: a quarter turn about z, then the shift by (1, 2, 3). The
    // point (1, 0, 0) is turned to (0, 1, 0) and shifted to (1, 3, 3).
    salt::Matrix m =
        salt::Matrix::Translate(salt::Vector3f(1, 2, 3)) * salt::Matrix::RotZ(1.5707963f);
    // Column by column, elements 12 to 14 are the top three of the last column, which hold the
    // shift. El takes row and column: row 1 of column 0 is the sine of the angle, 1.
    EXPECT_FLOAT_EQ(m(12), 1.0f);
    EXPECT_FLOAT_EQ(m(14), 3.0f);
    EXPECT_FLOAT_EQ(m.El(1, 0), 1.0f);
    salt::Vector3f p = m.Transform(salt::Vector3f(1, 0, 0));
    EXPECT_NEAR(p.x(), 1.0f, 1e-6);
    EXPECT_NEAR(p.y(), 3.0f, 1e-6);
    salt::Matrix inv = m;
    // Has to undo the shift as well as the turn, so that (1, 3, 3) comes back as (1, 0, 0).
    inv.InvertRotationMatrix();
    salt::Vector3f back = inv.Transform(p);
    EXPECT_NEAR(back.x(), 1.0f, 1e-6);
    EXPECT_NEAR(back.y(), 0.0f, 1e-6);
}

}  // namespace
