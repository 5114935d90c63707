/*
 * Checks the plane geometry, angle, rotation matrix and least squares helpers against values
 * worked out by hand or by a second route. Parameterised tables cover the cases where bounds,
 * signs and degenerate input matter, and several tests pin exact results, such as a negative zero
 * or an untouched output, that callers could come to depend on. The solver tests use two storage
 * helpers: one with rows counted from 0 for the least squares solver, one counted from 1 for the
 * SVD routines beneath it. The last tests rebuild the solver's steps from those routines and
 * compare the results.
 */
#include "utils/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

namespace {

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------- plane geometry

TEST(GeometryTest, Rotate2DUsesTheShortRadianFactor) {
    const Vector2f r = Rotate2D(Vector2f(1.0f, 0.0f), 90.0f);
    // 90 * 0.0174532 falls just short of pi/2, so x stays a small positive number.
    EXPECT_GT(r.x(), 0.0f);
    // The angle is 1.570788 instead of 1.5707963, so x is about 8.3e-6, just under this bound.
    EXPECT_LT(r.x(), 1e-5f);
    EXPECT_FLOAT_EQ(r.y(), 1.0f);
    const Vector2f back = Rotate2D(Vector2f(0.0f, 2.0f), -90.0f);
    EXPECT_NEAR(back.x(), 2.0f, 1e-5f);
    // A vector of length 2 doubles the shortfall to about 1.7e-5, so this check needs a wider
    // tolerance than the one for x.
    EXPECT_NEAR(back.y(), 0.0f, 1e-4f);
    // Positive angles turn counter-clockwise: x is 0.866 - 1 = -0.134 and y is 0.5 + 1.732 =
    // 2.232.
    const Vector2f r30 = Rotate2D(Vector2f(1.0f, 2.0f), 30.0f);
    EXPECT_NEAR(r30.x(), std::cos(kPi / 6) - 2 * std::sin(kPi / 6), 1e-5f);
    EXPECT_NEAR(r30.y(), std::sin(kPi / 6) + 2 * std::cos(kPi / 6), 1e-5f);
}

TEST(GeometryTest, DotAndCrossAreTakenAboutTheOrigin) {
    // Seen from o, p is (2, 0) and q is (0, 3). The dot product is therefore 0 and the cross
    // product 2 * 3 = 6, with the sign flipped when the two points are swapped.
    const Vector2f o(1.0f, 1.0f), p(3.0f, 1.0f), q(1.0f, 4.0f);
    EXPECT_FLOAT_EQ(Dot2D(o, p, q), 0.0f);
    EXPECT_FLOAT_EQ(Cross2D(o, p, q), 6.0f);
    EXPECT_FLOAT_EQ(Cross2D(o, q, p), -6.0f);
    EXPECT_FLOAT_EQ(Dot2D(o, p, p), 4.0f);
    EXPECT_EQ(Cross3D(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
    EXPECT_EQ(Cross3D(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), Vector3f(-1, 0, 0));
}

TEST(GeometryTest, LineDistanceIsSignedAndProjectionIsMeasuredFromA) {
    // Points to the left of the direction from a to b have a positive distance. The line is
    // endless, so x = 5 beyond b still gives -0.5. The projection is a signed length, not a
    // fraction of the segment: 1.5 here, although b lies at 2. With a equal to b there is no
    // direction, and the distance is NaN.
    const Vector2f a(0.0f, 0.0f), b(2.0f, 0.0f);
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(1.0f, 1.0f), a, b), 1.0f);
    EXPECT_FLOAT_EQ(PointLineDistance(Vector2f(5.0f, -0.5f), a, b), -0.5f);
    EXPECT_FLOAT_EQ(ProjectOnLine(Vector2f(1.5f, 7.0f), a, b), 1.5f);
    EXPECT_FLOAT_EQ(ProjectOnLine(Vector2f(-1.0f, 7.0f), a, b), -1.0f);
    EXPECT_TRUE(std::isnan(PointLineDistance(Vector2f(1, 1), a, a)));
}

// The segment starts at the origin and the radius is 0.5 in each case; only the query point and
// the far end vary.
struct NearCase {
    Vector2f p;
    Vector2f b;
    bool near;
};

class IsNearSegmentTest : public testing::TestWithParam<NearCase> {};

TEST_P(IsNearSegmentTest, CapAtAOnlyAndStrictBounds) {
    EXPECT_EQ(IsNearSegment(GetParam().p, Vector2f(0.0f, 0.0f), GetParam().b, 0.5f),
              GetParam().near);
}

// The strip beside the segment excludes its border, so a distance of exactly 0.5 is out. Before a,
// a round cap still counts: (-0.3, 0) is near. There is no cap behind b, so (2.3, 0) is not,
// although it is only 0.3 away from b.
INSTANTIATE_TEST_SUITE_P(Cases, IsNearSegmentTest,
                         testing::Values(NearCase{{1.0f, 0.4f}, {2.0f, 0.0f}, true},
                                         NearCase{{1.0f, 0.5f}, {2.0f, 0.0f}, false},
                                         NearCase{{1.0f, -0.4f}, {2.0f, 0.0f}, true},
                                         NearCase{{-0.3f, 0.0f}, {2.0f, 0.0f}, true},
                                         NearCase{{2.3f, 0.0f}, {2.0f, 0.0f}, false},
                                         NearCase{{1.9f, 0.1f}, {2.0f, 0.0f}, true},
                                         NearCase{{1.0f, 3.0f}, {2.0f, 0.0f}, false},
                                         // a zero-length segment only keeps the cap at a
                                         NearCase{{0.2f, 0.2f}, {0.0f, 0.0f}, true},
                                         NearCase{{0.6f, 0.0f}, {0.0f, 0.0f}, false}));

struct BetweenCase {
    Vector2f a, b, q;
    bool between;
};

class IsBetweenDirectionsTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(IsBetweenDirectionsTest, ClockwiseSweepFromAToB) {
    EXPECT_EQ(IsBetweenDirections(GetParam().a, GetParam().b, GetParam().q), GetParam().between);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Both border directions belong to the sweep, and so does the zero vector. Swapping a and b turns
// the sweep into the other 270 degrees, which leaves (1, 1) out. Comparisons with NaN are false,
// so the last case holds only while the function rejects on a comparison; a version that accepts
// on comparisons would change it.
INSTANTIATE_TEST_SUITE_P(Cases, IsBetweenDirectionsTest,
                         testing::Values(BetweenCase{{0, 1}, {1, 0}, {1, 1}, true},
                                         BetweenCase{{0, 1}, {1, 0}, {-1, 1}, false},
                                         BetweenCase{{0, 1}, {1, 0}, {0, 1}, true},
                                         BetweenCase{{0, 1}, {1, 0}, {1, 0}, true},
                                         BetweenCase{{0, 1}, {1, 0}, {0, 0}, true},
                                         BetweenCase{{1, 0}, {0, 1}, {1, 1}, false},
                                         BetweenCase{{0, 1}, {1, 0}, {kNaN, 1}, true}));

// Swaps the two vectors in place when b lies counter-clockwise from a, and returns whether it did
// so. A second call on the ordered pair therefore returns false. Opposite vectors have a cross
// product of 0 and are left as they are.
TEST(GeometryTest, OrderDirectionsPutsBClockwiseFromA) {
    Vector2f a(1.0f, 0.0f), b(0.0f, 1.0f);
    EXPECT_TRUE(OrderDirections(a, b));
    EXPECT_EQ(a, Vector2f(0.0f, 1.0f));
    EXPECT_EQ(b, Vector2f(1.0f, 0.0f));
    EXPECT_FALSE(OrderDirections(a, b));
    EXPECT_EQ(a, Vector2f(0.0f, 1.0f));
    Vector2f c(2.0f, 0.0f), d(-3.0f, 0.0f);
    EXPECT_FALSE(OrderDirections(c, d));
}

// ---------------------------------------------------------------- angles of plane vectors

struct AngleCase {
    // Expected values are in degrees. The angle is counted counter-clockwise from +x, while the
    // bearing is 0 along +y and positive towards -x, so it is the angle minus 90, wrapped: -135
    // becomes -225 and then 135. The acos form differs from the angle on the negative x axis,
    // where it gives -180 instead of 180.
    Vector2f v;
    float angle, bearing, acosAngle;
};

class VectorAngleTest : public testing::TestWithParam<AngleCase> {};

TEST_P(VectorAngleTest, ThreeAngleRules) {
    const AngleCase& c = GetParam();
    EXPECT_NEAR(GetVectorAngle(c.v), c.angle, 1e-4f);
    EXPECT_NEAR(GetBearing(c.v), c.bearing, 1e-3f);
    EXPECT_NEAR(GetVectorAngleAcos(c.v), c.acosAngle, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorAngleTest,
    testing::Values(AngleCase{{0, 1}, 90, 0, 90}, AngleCase{{-1, 0}, 180, 90, -180},
                    AngleCase{{1, 0}, 0, -90, 0}, AngleCase{{1, -1}, -45, -135, -45},
                    AngleCase{{-1, -1}, -135, 135, -135}, AngleCase{{0, -1}, -90, -180, -90},
                    AngleCase{{-1, 1}, 135, 45, 135},
                    AngleCase{{3, 4}, 53.130102f, -36.869898f, 53.130102f}));

TEST(GeometryTest, AngleEdgeValues) {
    // A zero vector gets the bearing of angle 0, unlike the acos form below, which turns it into
    // NaN.
    EXPECT_FLOAT_EQ(GetBearing(Vector2f(0.0f, 0.0f)), -90.0000305f);
    EXPECT_FLOAT_EQ(GetBearing(Vector2f(-1.0f, 0.0f)), 90.0000305f);  // factor 57.2958
    EXPECT_FLOAT_EQ(GetBearing(Vector2f(0.0f, -1.0f)), -180.0f);
    EXPECT_FLOAT_EQ(GetVectorAngle(Vector2f(-1.0f, 0.0f)), 180.0f);
    const float plusX = GetVectorAngleAcos(Vector2f(1.0f, 0.0f));
    EXPECT_EQ(plusX, 0.0f);
    // Negative zero compares equal to 0, so only the sign bit shows it. It fits the -180 on the
    // negative x axis: with y at 0 the acos result comes out negated.
    EXPECT_TRUE(std::signbit(plusX));
    EXPECT_TRUE(std::isnan(GetVectorAngleAcos(Vector2f(0.0f, 0.0f))));
}

// ---------------------------------------------------------------- rotation matrices

void ExpectBlockNear(const Matrix& m, const float expected[3][3], float tol) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.El(r, c), expected[r][c], tol) << r << "," << c;
    }
}

TEST(GeometryTest, RotationAnglesOfAComposedRotation) {
    // The three angles are recovered for the product Z * Y * X; another order would give other
    // angles. Beta stays well away from a quarter turn, where the X and Z angles can no longer be
    // told apart.
    const float alpha = 0.3f, beta = -0.4f, gamma = 1.2f;
    const Matrix r = Matrix::RotZ(gamma) * Matrix::RotY(beta) * Matrix::RotX(alpha);
    EXPECT_NEAR(GetRotationX(r), alpha, 1e-5f);
    EXPECT_NEAR(GetRotationY(r), beta, 1e-5f);
    EXPECT_NEAR(GetRotationZ(r), gamma, 1e-5f);
}

TEST(GeometryTest, AxisAngleQuarterTurnAboutZ) {
    const Matrix m = AxisAngleToMatrix(Vector3f(0, 0, 1), kPi / 2);
    const float expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    ExpectBlockNear(m, expected, 1e-6f);
    // The last row and column are zero, including the corner, so the result is a bare rotation
    // block and not a homogeneous transform. A caller that needs one has to set the corner to 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.El(i, 3), 0.0f);
        EXPECT_EQ(m.El(3, i), 0.0f);
    }
    EXPECT_EQ(m.El(3, 3), 0.0f);
}

TEST(GeometryTest, AxisAngleMatchesTheElementaryRotations) {
    // Covers a negative angle and two beyond a quarter turn, so a wrong sign in the sine or cosine
    // terms would show.
    for (float angle : {-2.0f, 0.5f, 3.0f}) {
        const Matrix ax = AxisAngleToMatrix(Vector3f(1, 0, 0), angle);
        const Matrix ay = AxisAngleToMatrix(Vector3f(0, 1, 0), angle);
        const Matrix rx = Matrix::RotX(angle), ry = Matrix::RotY(angle);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(ax.El(r, c), rx.El(r, c), 1e-6f);
                EXPECT_NEAR(ay.El(r, c), ry.El(r, c), 1e-6f);
            }
        }
    }
}

TEST(GeometryTest, IsIdentityLooksAtTheRotationBlockOnly) {
    Matrix m = Matrix::GetIdentity();
    // Translation and corner are far from identity on purpose and must be ignored. Within the
    // block, deviations of 0.0009 and 0.001 are still accepted, while 0.0011 is not.
    m.El(0, 3) = 5.0f;
    m.El(3, 3) = 0.0f;
    m.El(0, 0) = 1.0009f;
    m.El(1, 2) = -0.001f;
    EXPECT_TRUE(IsIdentity(m));
    m.El(2, 0) = 0.0011f;
    EXPECT_FALSE(IsIdentity(m));
}

TEST(GeometryTest, RotationVectorGivesAxisTimesAngle) {
    const Vector3f rx = MatrixToRotationVector(Matrix::RotX(0.5f));
    EXPECT_NEAR(rx.x(), 0.5f, 1e-5f);
    EXPECT_NEAR(rx.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(rx.z(), 0.0f, 1e-6f);
    // The vector (1, -2, 2) has length 3, so the division makes it the unit axis that the matrix
    // function is given throughout these tests.
    const Vector3f axis = Vector3f(1, -2, 2) / 3.0f;
    const Vector3f r = MatrixToRotationVector(AxisAngleToMatrix(axis, 2.0f));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], axis[i] * 2.0f, 1e-4f);
    // A tiny rotation is treated as none: the result is exactly zero, not (0, 0, 0.0005).
    EXPECT_EQ(MatrixToRotationVector(Matrix::RotZ(0.0005f)), Vector3f(0, 0, 0));
    Matrix bad;  // trace 6 gives u = 2.5, outside the range of acos
    bad.El(0, 0) = bad.El(1, 1) = bad.El(2, 2) = 2.0f;
    EXPECT_EQ(MatrixToRotationVector(bad), Vector3f(0, 0, 0));
}

TEST(GeometryTest, InvertRotationTransposesARotationAndClearsTheTranslation) {
    Matrix m = Matrix::RotZ(0.7f) * Matrix::RotX(-0.2f);
    // The position and a stray value in the last row are set so the test can see them removed. The
    // position is cleared, not inverted, so the result does not undo a full transform with
    // translation.
    m.SetPos(Vector3f(1, 2, 3));
    m.El(3, 0) = 4.0f;
    // The inversion works in place, so the copy has to be taken first.
    const Matrix original = m;
    ASSERT_TRUE(InvertRotation(m));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.El(r, c), original.El(c, r), 1e-6f);
        EXPECT_EQ(m.El(r, 3), 0.0f);
        EXPECT_EQ(m.El(3, r), 0.0f);
    }
    EXPECT_EQ(m.El(3, 3), 1.0f);
}

TEST(GeometryTest, InvertRotationInvertsAGeneralBlock) {
    // The upper 2 x 2 part is (2, 1; 0, 4) with determinant 8, so its inverse is (4, -1; 0, 2) /
    // 8, and the remaining 0.5 becomes 2. A plain transpose would fail here.
    Matrix m = Matrix::GetIdentity();
    m.El(0, 0) = 2.0f;
    m.El(0, 1) = 1.0f;
    m.El(1, 1) = 4.0f;
    m.El(2, 2) = 0.5f;
    ASSERT_TRUE(InvertRotation(m));
    const float expected[3][3] = {{0.5f, -0.125f, 0}, {0, 0.25f, 0}, {0, 0, 2}};
    ExpectBlockNear(m, expected, 1e-6f);
}

TEST(GeometryTest, InvertRotationRefusesANearlySingularBlock) {
    Matrix m = Matrix::GetIdentity();
    // The other diagonal elements are 1, so this value is the determinant. At 0.00009 the call is
    // refused and leaves the whole matrix as it was, position included; 0.0002 is accepted and
    // inverts to 5000.
    m.El(2, 2) = 0.00009f;
    m.SetPos(Vector3f(1, 2, 3));
    const Matrix original = m;
    EXPECT_FALSE(InvertRotation(m));
    EXPECT_EQ(m, original);
    m.El(2, 2) = 0.0002f;
    EXPECT_TRUE(InvertRotation(m));
    EXPECT_NEAR(m.El(2, 2), 5000.0f, 0.01f);
}

// ---------------------------------------------------------------- least squares

/** A dense row-major m x n system with row pointers for the solver. */
struct System {
    // Row i starts at a[i * n], so with 3 columns row 1 starts at a[3]. The pointers are taken
    // from the member a, since values has been moved from by then. They refer to the storage of
    // this object, so a must not be resized and a copy would still point into its source.
    System(int rows, int cols, std::vector<float> values, std::vector<float> rhs)
        : m(rows), n(cols), a(std::move(values)), b(std::move(rhs)) {
        for (int i = 0; i < m; ++i) mRowPointers.push_back(a.data() + i * n);
    }
    const float* const* A() const { return mRowPointers.data(); }
    int m, n;
    std::vector<float> a, b;

private:
    std::vector<const float*> mRowPointers;
};

// The matrix a is row-major with m * n values, b has m values, and x holds the n expected results.
struct SolveCase {
    const char* name;
    int m, n;
    std::vector<float> a, b, x;
};

class SolveLeastSquaresTest : public testing::TestWithParam<SolveCase> {};

TEST_P(SolveLeastSquaresTest, GivesTheMinimumNormSolution) {
    const SolveCase& c = GetParam();
    const System s(c.m, c.n, c.a, c.b);
    // The 99 makes an element the solver fails to write stand out, above all in the case that
    // expects zeros.
    std::vector<float> x(c.n, 99.0f);
    ASSERT_TRUE(SolveLeastSquares(x.data(), s.A(), s.b.data(), c.m, c.n));
    for (int j = 0; j < c.n; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-4f) << "x" << j;
}

// Where many solutions exist, the shortest is expected: x0 + x1 = 2 gives (1, 1), not (2, 0). An
// all-zero matrix gives zeros whatever the right side is. For the overdetermined fit, the sums
// over t and y give the slope (4 * 33.8 - 6 * 16) / 20 = 1.96 and the intercept (16 - 1.96 * 6) /
// 4 = 1.06.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveLeastSquaresTest,
    testing::Values(SolveCase{"Square", 3, 3, {2, 1, 0, 1, 3, 1, 0, 1, 4}, {4, 10, 14}, {1, 2, 3}},
                    SolveCase{"IdenticalColumnsShareTheWeight", 2, 2, {1, 1, 2, 2}, {2, 4}, {1, 1}},
                    SolveCase{"AllZero", 3, 2, {0, 0, 0, 0, 0, 0}, {1, 2, 3}, {0, 0}},
                    // fits y = 1 + 2t through (0, 1.1), (1, 2.9), (2, 5.1), (3, 6.9)
                    SolveCase{"Overdetermined",
                              4,
                              2,
                              {1, 0, 1, 1, 1, 2, 1, 3},
                              {1.1f, 2.9f, 5.1f, 6.9f},
                              {1.06f, 1.96f}},
                    SolveCase{"Underdetermined", 1, 2, {1, 1}, {2}, {1, 1}},
                    SolveCase{"SixRowsOfAJacobian",
                              6,
                              3,
                              {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1},
                              {1, 2, 3, 3, 5, 4},
                              {1, 2, 3}}),
    [](const testing::TestParamInfo<SolveCase>& info) { return std::string(info.param.name); });

TEST(GeometryTest, FailedDecompositionLeavesXUnchanged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const System s(3, 3, {nan, 1, 0, 1, nan, 1, 0, 1, 1}, {1, 2, 3});
    // The 7s act as a marker: when the solver returns false, the caller's previous values must
    // still be there.
    std::vector<float> x(3, 7.0f);
    EXPECT_FALSE(SolveLeastSquares(x.data(), s.A(), s.b.data(), 3, 3));
    EXPECT_EQ(x, std::vector<float>(3, 7.0f));
}

/** 1-based (rows + 1) x (cols + 1) storage with row pointers, as the SVD routines take it. */
struct OneBased {
    // Row 0 and column 0 are padding, so indices run from 1 to rows and 1 to cols. With 3 columns,
    // row[2][1] is data[2 * 4 + 1] = data[9]. The row pointers refer to this object's own data,
    // which must not be resized.
    OneBased(int rows, int cols) : data((rows + 1) * (cols + 1), 0.0f) {
        for (int r = 0; r <= rows; ++r) row.push_back(data.data() + r * (cols + 1));
    }
    std::vector<float> data;
    std::vector<float*> row;
};

class SvdShapeTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SvdShapeTest, ReconstructsAWithOrthogonalVAndNonNegativeW) {
    const int m = GetParam().first, n = GetParam().second;
    // The seed depends only on the shape, so a failing shape fails again with the same matrix.
    std::mt19937 rng(static_cast<unsigned>(m * 31 + n));
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    // The decomposition takes its input in u and overwrites it with U, so a keeps the original for
    // the comparison. V is n x n even when there are fewer rows than columns.
    OneBased a(m, n), u(m, n), v(n, n);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) u.row[i][j] = a.row[i][j] = dist(rng);
    std::vector<float> w(n + 1, 0.0f);
    ASSERT_TRUE(SvdDecompose(u.row.data(), m, n, w.data(), v.row.data()));
    for (int j = 1; j <= n; ++j) EXPECT_GE(w[j], 0.0f);
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) {
            float sum = 0.0f;
            // This is U * W * V transposed, which is why v is read with j as its row. The singular
            // values are not expected in any particular order.
            for (int k = 1; k <= n; ++k) sum += u.row[i][k] * w[k] * v.row[j][k];
            EXPECT_NEAR(sum, a.row[i][j], 1e-4f) << i << "," << j;
        }
    }
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            float dot = 0.0f;
            // Takes the dot product of columns i and j of V, which must be 1 for the same column
            // and 0 otherwise.
            for (int k = 1; k <= n; ++k) dot += v.row[k][i] * v.row[k][j];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SvdShapeTest,
                         testing::Values(std::make_pair(1, 1), std::make_pair(6, 6),
                                         std::make_pair(6, 3), std::make_pair(3, 6),
                                         std::make_pair(8, 5), std::make_pair(2, 7)));

TEST(GeometryTest, SixBySixSolveMatchesTheGeneralRoutinesBitForBit) {
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<float> values(36), rhs(6);
        for (float& value : values) value = dist(rng);
        for (float& value : rhs) value = dist(rng);
        // Every third system gets two equal columns, so the cut of small singular values acts.
        if (trial % 3 == 0) {
            for (int i = 0; i < 6; ++i) values[i * 6 + 5] = values[i * 6 + 2];
        }
        const System s(6, 6, values, rhs);
        std::vector<float> x(6, 0.0f);
        ASSERT_TRUE(SolveLeastSquares(x.data(), s.A(), s.b.data(), 6, 6));

        OneBased u(6, 6), v(6, 6);
        std::vector<float> b(7, 0.0f), w(7, 0.0f), expected(7, 0.0f);
        for (int i = 1; i <= 6; ++i) {
            // Shifts from counting at 0 to counting at 1: u.row[2][3] receives values[8]. The
            // matrix is filled anew in each trial because the decomposition overwrites it.
            for (int j = 1; j <= 6; ++j) u.row[i][j] = values[(i - 1) * 6 + (j - 1)];
            b[i] = rhs[i - 1];
        }
        ASSERT_TRUE(SvdDecompose(u.row.data(), 6, 6, w.data(), v.row.data()));
        float wmax = 0.0f;
        for (int j = 1; j <= 6; ++j) wmax = std::max(wmax, w[j]);
        // The literal is a double, so the product is rounded to float only once. A float factor
        // could move the threshold slightly and break the exact comparison below.
        const float threshold = static_cast<float>(wmax * 0.000001);
        for (int j = 1; j <= 6; ++j) {
            // Setting a small singular value to exactly zero makes the back substitution drop that
            // direction instead of dividing by a value near zero. This has to happen between the
            // two calls.
            if (w[j] < threshold) w[j] = 0.0f;
        }
        SvdBackSubstitute(u.row.data(), w.data(), v.row.data(), 6, 6, b.data(), expected.data());
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(x[j], expected[j + 1]) << "trial " << trial << " x" << j;
    }
}

TEST(GeometryTest, BackSubstitutionSkipsZeroSingularValues) {
    // U = I, W = diag(2, 0), V = I: the second component drops out.
    OneBased u(2, 2), v(2, 2);
    u.row[1][1] = u.row[2][2] = v.row[1][1] = v.row[2][2] = 1.0f;
    // Element 0 of each array is padding. The first component is 4 / 2 = 2; the second has
    // singular value 0, so its 5 is never divided and x[2] changes from -1 to 0.
    const float w[] = {0.0f, 2.0f, 0.0f};
    const float b[] = {0.0f, 4.0f, 5.0f};
    float x[] = {0.0f, -1.0f, -1.0f};
    SvdBackSubstitute(u.row.data(), w, v.row.data(), 2, 2, b, x);
    EXPECT_FLOAT_EQ(x[1], 2.0f);
    EXPECT_FLOAT_EQ(x[2], 0.0f);
}

}  // namespace
