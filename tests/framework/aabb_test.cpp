/*
 * Checks axis-aligned boxes in two and three dimensions through their corners. The empty box has
 * its corners the wrong way round, the minimum at the largest float and the maximum at its
 * negative, so growing it by a first point gives just that point. From there the tests go through
 * growing, overlap, containment and the distance to a sphere. Bounds belong to the box throughout,
 * so touching counts as meeting.
 */
#include "salt/aabb.h"

#include <gtest/gtest.h>

namespace {

using salt::AABB2;
using salt::AABB3;
using salt::Vector2f;
using salt::Vector3f;

// The largest finite float, so no finite coordinate lies above it.
constexpr float kBig = 3.4028235e38f;

TEST(AabbTest, EmptyBoxHasExtremeCornersAndMeetsNothing) {
    const AABB3 empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.minVec, Vector3f(kBig, kBig, kBig));
    EXPECT_EQ(empty.maxVec, Vector3f(-kBig, -kBig, -kBig));
    EXPECT_EQ(empty.GetSize(), Vector3f(0, 0, 0));
    EXPECT_EQ(empty.GetMiddle(), Vector3f(0, 0, 0));
    EXPECT_FALSE(empty.Contains(Vector3f(0, 0, 0)));
    EXPECT_FALSE(empty.Intersects(empty));
    EXPECT_FALSE(empty.IntersectsSphere(Vector3f(0, 0, 0), 1e30f));

    const AABB3 unit(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    EXPECT_FALSE(unit.Intersects(empty));
    EXPECT_FALSE(empty.Intersects(unit));
    EXPECT_FALSE(unit.Contains(empty));

    const AABB2 rect;
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(rect.minVec, Vector2f(kBig, kBig));
    EXPECT_EQ(rect.maxVec, Vector2f(-kBig, -kBig));
}

TEST(AabbTest, GrowingTheEmptyBoxGivesTheEnclosedPointsInEitherOrder) {
    AABB2 rect;
    rect.Encapsulate(Vector2f(3, -2));
    EXPECT_FALSE(rect.IsEmpty());
    // One point gives a box of size zero that is not empty. The empty box reports size zero as
    // well, so the size cannot stand in for IsEmpty.
    EXPECT_EQ(rect.GetSize(), Vector2f(0, 0));
    rect.Encapsulate(Vector2f(-1, 4));
    EXPECT_EQ(rect.minVec, Vector2f(-1, -2));
    EXPECT_EQ(rect.maxVec, Vector2f(3, 4));
    EXPECT_EQ(rect.GetMiddle(), Vector2f(1, 1));
    EXPECT_EQ(rect.GetSize(), Vector2f(4, 6));

    AABB3 box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Adding an empty box must change nothing: min(0, kBig) stays 0 and max(1, -kBig) stays 1.
    box.Encapsulate(AABB3());
    EXPECT_EQ(box.minVec, Vector3f(0, 0, 0));
    EXPECT_EQ(box.maxVec, Vector3f(1, 1, 1));
    // Each axis grows by itself: x reaches down to -2, z up to 3, and y keeps 0 to 1.
    box.Encapsulate(AABB3(Vector3f(-2, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 3)));
    EXPECT_EQ(box.minVec, Vector3f(-2, 0, 0));
    EXPECT_EQ(box.maxVec, Vector3f(1, 1, 3));

    AABB3 grown;
    grown.Encapsulate(box);
    EXPECT_EQ(grown.minVec, box.minVec);
    EXPECT_EQ(grown.maxVec, box.maxVec);
}

struct OverlapCase {
    const char* name;
    AABB2 other;
    bool intersects;
    // Whether the whole of other lies in the unit square; shared edges still count as inside.
    bool contained;
};

class AabbOverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(AabbOverlapTest, AgainstTheUnitSquare) {
    const AABB2 square(Vector2f(0, 0), Vector2f(1, 1));
    const OverlapCase& c = GetParam();
    EXPECT_EQ(square.Intersects(c.other), c.intersects);
    // Asked both ways round, since overlap does not depend on the order. Containment does, as the
    // Enclosing case shows.
    EXPECT_EQ(c.other.Intersects(square), c.intersects);
    EXPECT_EQ(square.Contains(c.other), c.contained);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AabbOverlapTest,
    testing::Values(
        OverlapCase{"Inside", AABB2(Vector2f(0.2f, 0.2f), Vector2f(0.8f, 0.8f)), true, true},
        OverlapCase{"Same", AABB2(Vector2f(0, 0), Vector2f(1, 1)), true, true},
        OverlapCase{"TouchingEdge", AABB2(Vector2f(1, 0), Vector2f(2, 1)), true, false},
        OverlapCase{"TouchingCorner", AABB2(Vector2f(-1, -1), Vector2f(0, 0)), true, false},
        OverlapCase{"Crossing", AABB2(Vector2f(0.5f, -1), Vector2f(0.6f, 2)), true, false},
        OverlapCase{"ApartInX", AABB2(Vector2f(1.01f, 0), Vector2f(2, 1)), false, false},
        OverlapCase{"ApartInYOnly", AABB2(Vector2f(0, -2), Vector2f(1, -0.01f)), false, false},
        OverlapCase{"Enclosing", AABB2(Vector2f(-1, -1), Vector2f(2, 2)), true, false}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

TEST(AabbTest, PointContainmentIncludesTheBounds) {
    const AABB2 rect(Vector2f(-1, -2), Vector2f(1, 2));
    EXPECT_TRUE(rect.Contains(Vector2f(-1, 2)));
    EXPECT_TRUE(rect.Contains(Vector2f(0, 0)));
    EXPECT_FALSE(rect.Contains(Vector2f(1.0001f, 0)));
    EXPECT_FALSE(rect.Contains(Vector2f(0, -2.0001f)));
}

TEST(AabbTest, SphereMeetsBoxWhenTheOutsideDistancesAddUpToTheRadius) {
    const AABB3 box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(box.IntersectsSphere(Vector3f(0.5f, 0.5f, 0.5f), 0));
    // The centre lies 3 - 1 = 2 outside on x alone, so radius 2 just touches and 1.99 falls short.
    EXPECT_TRUE(box.IntersectsSphere(Vector3f(3, 0.5f, 0.5f), 2));
    EXPECT_FALSE(box.IntersectsSphere(Vector3f(3, 0.5f, 0.5f), 1.99f));
    // Outside on two axes by 3 and 4: the corner is 5 away, farther than either axis alone.
    EXPECT_TRUE(box.IntersectsSphere(Vector3f(4, 5, 0.5f), 5));
    // 4.9 squared is 24.01, less than 3 * 3 + 4 * 4 = 25.
    EXPECT_FALSE(box.IntersectsSphere(Vector3f(4, 5, 0.5f), 4.9f));
}

}  // namespace
