// The removals of the object tree: the order they leave, and nodes with too many children for one
// search per removal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeitgeist/node.h"

using namespace zeitgeist;

namespace {

// A node that counts its unlink steps.
class TreeNode : public Node {
public:
    explicit TreeNode(const std::string& name = "<unnamed>") : Node(name) {}
    void OnUnlink() override {
        Node::OnUnlink();
        ++unlinks;
    }
    int unlinks = 0;
};

template <class T>
boost::shared_ptr<T> AddChild(const boost::shared_ptr<Node>& parent, const std::string& name) {
    boost::shared_ptr<T> child(new T(name));
    parent->AddChildReference(child);
    return child;
}

/**
 * /t/ with three levels:
 *   a: a1 (leaf), a2: x, a3
 *   b: x
 *   c (leaf)
 */
class NodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRoot.reset(new Node(""));
        mTop = AddChild<Node>(mRoot, "t");
        auto a = AddChild<TreeNode>(mTop, "a");
        AddChild<Leaf>(a, "a1");
        AddChild<TreeNode>(AddChild<TreeNode>(a, "a2"), "x");
        AddChild<TreeNode>(a, "a3");
        AddChild<TreeNode>(AddChild<TreeNode>(mTop, "b"), "x");
        AddChild<Leaf>(mTop, "c");
    }

    boost::shared_ptr<Node> mRoot;
    boost::shared_ptr<Node> mTop;
};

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

}  // namespace
