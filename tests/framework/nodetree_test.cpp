// The walks and the removals of the object tree: their order, and trees too deep or too wide for
// one stack frame per level or one search per removal.

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "zeitgeist/node.h"

using namespace zeitgeist;

namespace {

std::vector<std::string> gRefreshPaths;

// A node that records its cache refreshes (by path) and its unlink steps.
class TreeNode : public Node {
public:
    explicit TreeNode(const std::string& name = "<unnamed>") : Node(name) {}
    void UpdateCached() override { gRefreshPaths.push_back(GetFullPath()); }
    void OnUnlink() override {
        Node::OnUnlink();
        ++unlinks;
    }
    int unlinks = 0;
};

class SpecialNode : public TreeNode {
public:
    explicit SpecialNode(const std::string& name = "<unnamed>") : TreeNode(name) {}
};

// A node that counts its cache refreshes.
int gRefreshCount = 0;
class CountedNode : public Node {
public:
    explicit CountedNode(const std::string& name) : Node(name) {}
    void UpdateCached() override { ++gRefreshCount; }
};

class TreeLeaf : public Leaf {
public:
    explicit TreeLeaf(const std::string& name) : Leaf(name) {}
    void UpdateCached() override { gRefreshPaths.push_back(GetFullPath()); }
};

template <class T>
boost::shared_ptr<T> AddChild(const boost::shared_ptr<Node>& parent, const std::string& name) {
    boost::shared_ptr<T> child(new T(name));
    parent->AddChildReference(child);
    return child;
}

template <class T>
std::vector<std::string> PathsOf(const std::list<boost::shared_ptr<T> >& nodes) {
    std::vector<std::string> paths;
    for (const auto& n : nodes) paths.push_back(n->GetFullPath());
    return paths;
}

/**
 * /t/ with three levels, where a name ("x") sits deeper on the first branch than on the second:
 *   a (TreeNode): a1 (leaf), a2 (TreeNode): x (SpecialNode), a3 (SpecialNode)
 *   b (SpecialNode): x (TreeNode)
 *   c (leaf)
 */
class NodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRefreshPaths.clear();
        mRoot.reset(new Node(""));
        mTop = AddChild<Node>(mRoot, "t");
        auto a = AddChild<TreeNode>(mTop, "a");
        AddChild<TreeLeaf>(a, "a1");
        AddChild<SpecialNode>(AddChild<TreeNode>(a, "a2"), "x");
        AddChild<SpecialNode>(a, "a3");
        AddChild<TreeNode>(AddChild<SpecialNode>(mTop, "b"), "x");
        AddChild<TreeLeaf>(mTop, "c");
    }

    boost::shared_ptr<Node> mRoot;
    boost::shared_ptr<Node> mTop;
};

TEST_F(NodeTreeTest, WalksVisitAChildThenItsOwnDescendants) {
    std::list<boost::shared_ptr<TreeNode> > recorders;
    mTop->ListChildrenSupportingClass<TreeNode>(recorders);
    EXPECT_EQ(PathsOf(recorders), (std::vector<std::string>{"/t/a/", "/t/a/a2/", "/t/a/a2/x/",
                                                            "/t/a/a3/", "/t/b/", "/t/b/x/"}));
    recorders.clear();
    mTop->ListChildrenSupportingClass<TreeNode>(recorders, false);
    EXPECT_EQ(PathsOf(recorders), (std::vector<std::string>{"/t/a/", "/t/b/"}));

    EXPECT_EQ(mTop->FindChildSupportingClass<SpecialNode>()->GetFullPath(), "/t/a/a2/x/");
    EXPECT_EQ(mTop->FindChildSupportingClass<SpecialNode>(false)->GetFullPath(), "/t/b/");
    EXPECT_FALSE(mTop->FindChildSupportingClass<SpecialNode>(false)
                     ->FindChildSupportingClass<SpecialNode>());

    // A name is looked up among a node's children first, then below each child in turn.
    EXPECT_EQ(mTop->GetChild("x", true)->GetFullPath(), "/t/a/a2/x/");
    EXPECT_EQ(mTop->GetChild("b", true)->GetFullPath(), "/t/b/");
    EXPECT_EQ(mTop->GetChild("c", true)->GetFullPath(), "/t/c");
    EXPECT_FALSE(mTop->GetChild("x"));
    EXPECT_FALSE(mTop->GetChild("none", true));

    mRoot->UpdateCachedRecursive();
    EXPECT_EQ(gRefreshPaths, (std::vector<std::string>{"/t/a/", "/t/a/a1", "/t/a/a2/", "/t/a/a2/x/",
                                                       "/t/a/a3/", "/t/b/", "/t/b/x/", "/t/c"}));
}

// In its first refresh, adds a child to itself and takes its next sibling out of the tree.
class Reshaper : public TreeNode {
public:
    explicit Reshaper(const std::string& name) : TreeNode(name) {}
    void UpdateCached() override {
        TreeNode::UpdateCached();
        if (done) return;
        done = true;
        AddChild<TreeNode>(boost::static_pointer_cast<Node>(GetSelf()), "new");
        GetParent()->GetChild("a3")->Unlink();
    }
    bool done = false;
};

TEST_F(NodeTreeTest, ARefreshSeesTheChildrenEachNodeHasAfterItsOwnRefresh) {
    auto a = boost::static_pointer_cast<Node>(mTop->GetChild("a"));
    a->GetChild("a3")->Unlink();
    AddChild<Reshaper>(a, "r");
    AddChild<TreeNode>(a, "a3");
    AddChild<TreeNode>(a, "a4");
    mTop->UpdateCachedRecursive();
    // a3 was taken out after a's children were taken: it is refreshed, out of the tree ("/").
    EXPECT_EQ(gRefreshPaths, (std::vector<std::string>{"/t/a/", "/t/a/a1", "/t/a/a2/", "/t/a/a2/x/",
                                                       "/t/a/r/", "/t/a/r/new/", "/", "/t/a/a4/",
                                                       "/t/b/", "/t/b/x/", "/t/c"}));
}

TEST_F(NodeTreeTest, RemovalKeepsTheOrderOfTheOthersAndRunsTheUnlinkStepOnce) {
    auto a = boost::static_pointer_cast<Node>(mTop->GetChild("a"));
    auto a2 = boost::dynamic_pointer_cast<TreeNode>(a->GetChild("a2"));
    const std::uint64_t generation = Leaf::GetStructureGeneration();
    EXPECT_TRUE(a->RemoveChildReference(a2));
    EXPECT_NE(Leaf::GetStructureGeneration(), generation);
    EXPECT_EQ(a2->unlinks, 1);
    EXPECT_FALSE(a2->GetParent());
    EXPECT_FALSE(a->RemoveChildReference(a2));
    EXPECT_FALSE(mTop->RemoveChildReference(a->GetChild("a1")));
    std::vector<std::string> names;
    for (const auto& c : *a) names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a3"}));

    // Added again, a node goes last; added to its own parent, it moves there.
    a->AddChildReference(a2);
    a->AddChildReference(a->GetChild("a1"));
    names.clear();
    for (const auto& c : *a) names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"a3", "a2", "a1"}));
    EXPECT_EQ(a2->GetFullPath(), "/t/a/a2/");
}

// A node that moves itself below another node in its unlink step.
class Mover : public TreeNode {
public:
    explicit Mover(const std::string& name) : TreeNode(name) {}
    void OnUnlink() override {
        TreeNode::OnUnlink();
        const boost::shared_ptr<Node> target = std::move(elsewhere);
        if (target) target->AddChildReference(boost::static_pointer_cast<Leaf>(GetSelf()));
    }
    boost::shared_ptr<Node> elsewhere;
};

TEST_F(NodeTreeTest, ANodeThatMovesItselfAwayInItsUnlinkStepStaysWhereItWent) {
    auto a = boost::static_pointer_cast<Node>(mTop->GetChild("a"));
    auto mover = AddChild<Mover>(a, "mover");
    mover->elsewhere = boost::static_pointer_cast<Node>(mTop->GetChild("b"));
    EXPECT_TRUE(a->RemoveChildReference(mover));
    EXPECT_EQ(mover->GetFullPath(), "/t/b/mover/");
    EXPECT_EQ(a->GetNumberOfChildren(), 3u);
    EXPECT_EQ(mTop->GetChild("b")->GetChild("mover"), mover);
    mRoot->UnlinkChildren();
    EXPECT_FALSE(mover->GetParent());
}

TEST_F(NodeTreeTest, ANodeThatPlacesItselfInItsUnlinkStepIsInOneListOnly) {
    auto a = boost::static_pointer_cast<Node>(mTop->GetChild("a"));
    auto b = boost::static_pointer_cast<Node>(mTop->GetChild("b"));
    auto mover = AddChild<Mover>(a, "mover");

    // Moved below a third node by its own unlink step while being moved below b.
    auto other = AddChild<TreeNode>(mTop, "other");
    mover->elsewhere = other;
    EXPECT_FALSE(b->AddChildReference(mover));
    EXPECT_EQ(mover->GetFullPath(), "/t/other/mover/");
    EXPECT_FALSE(b->GetChild("mover"));
    std::list<boost::shared_ptr<TreeNode> > found;
    b->ListChildrenSupportingClass<TreeNode>(found);
    EXPECT_EQ(PathsOf(found), std::vector<std::string>{"/t/b/x/"});

    // Put back below its parent by its own unlink step: it stays, now last.
    mover->elsewhere = other;
    EXPECT_TRUE(other->RemoveChildReference(mover));
    EXPECT_EQ(mover->GetFullPath(), "/t/other/mover/");
    EXPECT_EQ(other->GetNumberOfChildren(), 1u);
    EXPECT_EQ(other->GetChild("mover"), mover);
    found.clear();
    other->ListChildrenSupportingClass<TreeNode>(found);
    EXPECT_EQ(PathsOf(found), std::vector<std::string>{"/t/other/mover/"});
    mRoot->UnlinkChildren();
    EXPECT_FALSE(mover->GetParent());
}

// --- a child by name: a node with few children walks them, one with many keeps an index

class ChildByNameTest : public ::testing::TestWithParam<int> {
protected:
    /** Other children first, as many as the test's parameter. */
    void SetUp() override {
        mTop.reset(new Node("top"));
        for (int i = 0; i < GetParam(); ++i) AddChild<TreeLeaf>(mTop, "f" + std::to_string(i));
    }
    boost::shared_ptr<Node> mTop;
};

TEST_P(ChildByNameTest, TheFirstChildOfTheNameAsTheListStandsNow) {
    auto x1 = AddChild<TreeNode>(mTop, "x");
    auto y = AddChild<TreeNode>(mTop, "y");
    auto x2 = AddChild<Mover>(mTop, "x");
    auto x3 = AddChild<TreeLeaf>(mTop, "x");
    auto other = AddChild<TreeNode>(mTop, "other");
    EXPECT_EQ(mTop->GetChild("x"), x1);
    EXPECT_FALSE(mTop->GetChild("z"));

    // Renamed, the first leaves its name to the next; named back, it is first again.
    x1->SetName("w");
    EXPECT_EQ(mTop->GetChild("x"), x2);
    EXPECT_EQ(mTop->GetChild("w"), x1);
    x1->SetName("x");
    EXPECT_EQ(mTop->GetChild("x"), x1);
    EXPECT_FALSE(mTop->GetChild("w"));

    // Unlinked, the first leaves its name to the next; a rename makes a child before that one
    // the first of the name.
    x1->Unlink();
    EXPECT_EQ(mTop->GetChild("x"), x2);
    y->SetName("x");
    EXPECT_EQ(mTop->GetChild("x"), y);
    EXPECT_FALSE(mTop->GetChild("y"));
    mTop->RemoveChildReference(y);
    EXPECT_EQ(mTop->GetChild("x"), x2);

    // Moved below another node by its own unlink step, then renamed there and put back last.
    x2->elsewhere = other;
    x2->Unlink();
    EXPECT_EQ(mTop->GetChild("x"), x3);
    EXPECT_EQ(other->GetChild("x"), x2);
    x2->SetName("q");
    EXPECT_FALSE(mTop->GetChild("q"));
    x2->SetName("x");
    mTop->AddChildReference(x2);
    EXPECT_EQ(mTop->GetChild("x"), x3);
    EXPECT_FALSE(other->GetChild("x"));
    x3->SetName("v");
    EXPECT_EQ(mTop->GetChild("x"), x2);
    EXPECT_EQ(mTop->GetChild("v"), x3);

    // Emptied and filled again.
    mTop->UnlinkChildren();
    EXPECT_FALSE(mTop->GetChild("x"));
    mTop->AddChildReference(x1);
    EXPECT_EQ(mTop->GetChild("x"), x1);
    EXPECT_EQ(mTop->GetChild("x", true), x1);
}

INSTANTIATE_TEST_SUITE_P(Children, ChildByNameTest,
                         ::testing::Values(0, static_cast<int>(Node::kIndexedChildren) + 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Few") : std::string("Many");
                         });

TEST(ChildByNameManyChangesTest, EveryLookupFindsTheFirstOfTheName) {
    // Children of four names added, renamed, unlinked and moved away and back (which puts them
    // last), at random: after each change every name finds the first child of the list with it.
    const std::vector<std::string> names{"a", "b", "c", "d"};
    std::mt19937 random(7);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    boost::shared_ptr<Node> top(new Node("top"));
    boost::shared_ptr<Node> aside(new Node("aside"));
    for (int i = 0; i < 40; ++i) AddChild<TreeNode>(top, names[pick(names.size())]);
    for (int step = 0; step < 3000; ++step) {
        const boost::shared_ptr<Leaf> some =
            top->GetNumberOfChildren() == 0
                ? boost::shared_ptr<Leaf>()
                : *std::next(top->begin(),
                             static_cast<std::ptrdiff_t>(pick(top->GetNumberOfChildren())));
        switch (pick(5)) {
            case 0:
                AddChild<TreeNode>(top, names[pick(names.size())]);
                break;
            case 1:
                if (some) some->SetName(names[pick(names.size())]);
                break;
            case 2:
                if (some) some->Unlink();
                break;
            case 3:
                if (some) {
                    aside->AddChildReference(some);
                    some->SetName(names[pick(names.size())]);
                    top->AddChildReference(some);
                }
                break;
            default:
                if (aside->GetNumberOfChildren() > 0) top->AddChildReference(*aside->begin());
                break;
        }
        for (const std::string& name : names) {
            boost::shared_ptr<Leaf> first;
            for (const auto& c : *top)
                if (c->GetName() == name) {
                    first = c;
                    break;
                }
            ASSERT_EQ(top->GetChild(name), first) << "step " << step << ", name " << name;
        }
    }
}

// --- a walk over the children by count

TEST(ChildCursorTest, TheNthTakeIsTheNthChildOfTheListAsItStandsThen) {
    boost::shared_ptr<Node> top(new Node("top"));
    std::vector<boost::shared_ptr<TreeNode> > c;
    for (int i = 0; i < 6; ++i) c.push_back(AddChild<TreeNode>(top, "c" + std::to_string(i)));
    Node::ChildCursor cursor(top);
    EXPECT_EQ(cursor.Take(), c[0]);
    // The first child gone: c1 c2 c3 c4 c5.
    top->RemoveChildReference(c[0]);
    EXPECT_EQ(cursor.Take(), c[2]);
    // The first child moved to the end: c2 c3 c4 c5 c1.
    top->AddChildReference(c[1]);
    EXPECT_EQ(cursor.Take(), c[4]);
    // The child at the next place gone: c2 c3 c4 c1.
    c[5]->Unlink();
    EXPECT_EQ(cursor.Take(), c[1]);
    // Past the end; children added up to the cursor's place and beyond.
    EXPECT_FALSE(cursor.Take());
    AddChild<TreeNode>(top, "d0");
    auto d1 = AddChild<TreeNode>(top, "d1");
    AddChild<TreeNode>(top, "d2");
    EXPECT_EQ(cursor.Take(), d1);
    // Another cursor over the same children: c2 c3 c4 c1 d0 d1 d2.
    Node::ChildCursor second(top);
    EXPECT_EQ(second.Take(), c[2]);
    top->RemoveChildReference(c[2]);
    EXPECT_EQ(second.Take(), c[4]);
    EXPECT_FALSE(cursor.Take());
}

TEST(ChildCursorTest, ChangesAtRandomKeepTheCount) {
    std::mt19937 random(11);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    boost::shared_ptr<Node> top(new Node("top"));
    boost::shared_ptr<Node> aside(new Node("aside"));
    for (int i = 0; i < 200; ++i) AddChild<TreeNode>(top, "c");
    Node::ChildCursor cursor(top);
    for (std::size_t taken = 0; taken < 400; ++taken) {
        for (std::size_t changes = pick(4); changes-- > 0;) {
            const std::size_t size = top->GetNumberOfChildren();
            switch (pick(3)) {
                case 0:
                    AddChild<TreeNode>(top, "c");
                    break;
                case 1:
                    if (size > 0)
                        top->RemoveChildReference(
                            *std::next(top->begin(), static_cast<std::ptrdiff_t>(pick(size))));
                    break;
                default:
                    if (size > 0) {
                        // Moved away and back: last now.
                        const boost::shared_ptr<Leaf> moved =
                            *std::next(top->begin(), static_cast<std::ptrdiff_t>(pick(size)));
                        aside->AddChildReference(moved);
                        top->AddChildReference(moved);
                    }
                    break;
            }
        }
        const boost::shared_ptr<Leaf> expected =
            taken < top->GetNumberOfChildren()
                ? *std::next(top->begin(), static_cast<std::ptrdiff_t>(taken))
                : boost::shared_ptr<Leaf>();
        ASSERT_EQ(cursor.Take(), expected) << "take " << taken;
    }
}

// Unlinking a node's children one by one must not search its other children each time: with
// that search this many siblings take over a minute to take apart.
TEST(NodeTreeWideTest, ManySiblingsAreTakenApartOneByOne) {
    const int count = 200000;
    boost::shared_ptr<Node> top(new Node("top"));
    std::vector<boost::shared_ptr<TreeNode> > children;
    for (int i = 0; i < count; ++i) children.push_back(AddChild<TreeNode>(top, std::to_string(i)));
    // Every second one first, from the back; the rest keep their order.
    for (int i = count - 1; i >= 0; i -= 2) ASSERT_TRUE(top->RemoveChildReference(children[i]));
    ASSERT_EQ(top->GetNumberOfChildren(), static_cast<size_t>(count / 2));
    int expected = 0;
    for (const auto& c : *top) {
        ASSERT_EQ(c->GetName(), std::to_string(expected));
        expected += 2;
    }
    top->UnlinkChildren();
    EXPECT_EQ(top->GetNumberOfChildren(), 0u);
    for (const auto& c : children) ASSERT_EQ(c->unlinks, 1);
}

// A tree as deep as a long file could make it: one stack frame per level would overflow.
TEST(NodeTreeDeepTest, APathOfAnyDepthIsWalkedAndTakenApart) {
    const int depth = 200000;
    boost::shared_ptr<Node> root(new Node(""));
    boost::shared_ptr<Node> node = root;
    std::string path = "/";
    for (int i = 0; i < depth; ++i) {
        node = AddChild<CountedNode>(node, "d");
        path += "d/";
    }
    auto bottom = AddChild<SpecialNode>(node, "bottom");
    path += "bottom/";
    // Compared as truth values: a failure would print the long path.
    EXPECT_TRUE(bottom->GetFullPath() == path);

    std::list<boost::shared_ptr<CountedNode> > chain;
    root->ListChildrenSupportingClass<CountedNode>(chain);
    ASSERT_EQ(chain.size(), static_cast<size_t>(depth));
    EXPECT_EQ(chain.front(), root->GetChild("d"));
    EXPECT_EQ(chain.back(), bottom->GetParent());
    EXPECT_EQ(root->FindChildSupportingClass<SpecialNode>(), bottom);
    EXPECT_EQ(root->GetChild("bottom", true), bottom);

    gRefreshCount = 0;
    gRefreshPaths.clear();
    root->UpdateCachedRecursive();
    EXPECT_EQ(gRefreshCount, depth);
    EXPECT_TRUE(gRefreshPaths == std::vector<std::string>{path});

    // Taken apart deepest first (each unlink step runs), then freed whole.
    root->UnlinkChildren();
    EXPECT_EQ(bottom->unlinks, 1);
    EXPECT_FALSE(bottom->GetParent());
    node.reset();
    for (int i = 0; i < depth; ++i) node = AddChild<Node>(node ? node : root, "d");
    const boost::weak_ptr<Node> deepest = node;
    node.reset();
    root.reset();
    EXPECT_TRUE(deepest.expired());
}

}  // namespace
