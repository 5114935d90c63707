#include "utils/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kDegPerRadShort = 57.2958;
constexpr double kRadPerDegShort = 0.0174532;

float Cross(const Vector2f& u, const Vector2f& v) {
    return u.x() * v.y() - u.y() * v.x();
}

/** |p| sqrt(1 + (q/p)^2) with the larger magnitude as p, so nothing overflows on the way. */
float Hypot(float a, float b) {
    const float absA = std::fabs(a);
    const float absB = std::fabs(b);
    if (absA > absB) {
        const float r = absB / absA;
        return static_cast<float>(absA * std::sqrt(1.0 + static_cast<double>(r * r)));
    }
    if (absB == 0.0f) return 0.0f;
    const float r = absA / absB;
    return static_cast<float>(absB * std::sqrt(1.0 + static_cast<double>(r * r)));
}

/** |a| with the sign of b. */
float WithSign(float a, float b) {
    return b >= 0.0f ? std::fabs(a) : -std::fabs(a);
}

/** Whether x is negligible against the norm of the bidiagonal form in single precision. */
bool IsNegligible(float x, float norm) {
    return std::fabs(x) + norm == norm;
}

/** Givens rotation of columns p and q (rows 1..rows): (p, q) := (p c + q s, q c - p s). */
template <class Mat>
void RotateColumns(Mat mat, int rows, int p, int q, float c, float s) {
    for (int r = 1; r <= rows; ++r) {
        const float y = mat[r][p];
        const float z = mat[r][q];
        mat[r][p] = y * c + z * s;
        mat[r][q] = z * c - y * s;
    }
}

/** Rows of a 1-based work matrix of rows x cols floats, zero-filled. */
struct WorkMatrix {
    WorkMatrix(int rows, int cols)
        : storage(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0f),
          row(static_cast<std::size_t>(rows)) {
        for (int r = 0; r < rows; ++r) row[r] = storage.data() + static_cast<std::size_t>(r) * cols;
    }
    std::vector<float> storage;
    std::vector<float*> row;
};

}  // namespace

Vector2f Rotate2D(const Vector2f& v, float angle) {
    const float phi = static_cast<float>(angle * kRadPerDegShort);
    const double c = std::cos(static_cast<double>(phi));
    const double s = std::sin(static_cast<double>(phi));
    return Vector2f(static_cast<float>(v.x() * c - v.y() * s),
                    static_cast<float>(v.x() * s + v.y() * c));
}

float Dot2D(const Vector2f& o, const Vector2f& p, const Vector2f& q) {
    return (p - o).Dot(q - o);
}

float Cross2D(const Vector2f& o, const Vector2f& p, const Vector2f& q) {
    return Cross(p - o, q - o);
}

Vector3f Cross3D(const Vector3f& a, const Vector3f& b) {
    return a.Cross(b);
}

float PointLineDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b) {
    return Cross(b - a, p - a) / (b - a).Length();
}

float ProjectOnLine(const Vector2f& p, const Vector2f& a, const Vector2f& b) {
    return (b - a).Dot(p - a) / (b - a).Length();
}

bool IsNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b, float radius) {
    const float t = ProjectOnLine(p, a, b);
    const float d = PointLineDistance(p, a, b);
    const float length = (b - a).Length();
    return (t > 0.0f && std::fabs(d) < radius && t < length) || (p - a).Length() < radius;
}

bool IsBetweenDirections(const Vector2f& a, const Vector2f& b, const Vector2f& q) {
    // Written as "not above zero" so that a product that is not a number passes.
    return !(Cross(q, b) > 0.0f) && !(Cross(a, q) > 0.0f);
}

bool OrderDirections(Vector2f& a, Vector2f& b) {
    if (Cross(a, b) > 0.0f) {
        std::swap(a, b);
        return true;
    }
    return false;
}

float GetVectorAngle(const Vector2f& v) {
    const float rad = static_cast<float>(std::atan2(static_cast<double>(v.y()), v.x()));
    return static_cast<float>(rad * kDegPerRad);
}

float GetBearing(const Vector2f& v) {
    float s = -v.x() / v.Length();
    if (std::isnan(s) || s < -1.0f) s = -1.0f;
    if (s > 1.0f) s = 1.0f;
    const float e = static_cast<float>(std::asin(static_cast<double>(s)) * kDegPerRadShort);
    if (v.y() >= 0.0f) return e;
    return e > 0.0f ? 180.0f - e : -180.0f - e;
}

float GetVectorAngleAcos(const Vector2f& v) {
    const float g = std::fabs(
        static_cast<float>(std::acos(static_cast<double>(v.x() / v.Length())) * kDegPerRadShort));
    return v.y() > 0.0f ? g : -g;
}

float GetRotationX(const Matrix& m) {
    return static_cast<float>(std::atan2(static_cast<double>(m.El(2, 1)), m.El(2, 2)));
}

float GetRotationY(const Matrix& m) {
    return std::asin(-m.El(2, 0));
}

float GetRotationZ(const Matrix& m) {
    return static_cast<float>(std::atan2(static_cast<double>(m.El(1, 0)), m.El(0, 0)));
}

RodriguesTerms MakeRodriguesTerms(const Vector3f& axis) {
    RodriguesTerms t;
    // K is the cross-product matrix of the axis: K u = axis x u.
    const float k[3][3] = {
        {0.0f, -axis.z(), axis.y()}, {axis.z(), 0.0f, -axis.x()}, {-axis.y(), axis.x(), 0.0f}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float k2 = 0.0f;
            for (int i = 0; i < 3; ++i) k2 += k[r][i] * k[i][c];
            t.k[r][c] = k[r][c];
            t.k2[r][c] = k2;
        }
    }
    return t;
}

Matrix AxisAngleToMatrix(const RodriguesTerms& terms, float angle) {
    const float s = std::sin(angle);
    const float c1 = 1.0f - std::cos(angle);
    Matrix m;  // all zero, M33 included
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m.El(r, c) = (r == c ? 1.0f : 0.0f) + s * terms.k[r][c] + c1 * terms.k2[r][c];
        }
    }
    return m;
}

Matrix AxisAngleToMatrix(const Vector3f& axis, float angle) {
    return AxisAngleToMatrix(MakeRodriguesTerms(axis), angle);
}

bool IsIdentity(const Matrix& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const float expected = r == c ? 1.0f : 0.0f;
            if (std::fabs(m.El(r, c) - expected) > 0.001f) return false;
        }
    }
    return true;
}

Vector3f MatrixToRotationVector(const Matrix& m) {
    if (IsIdentity(m)) return Vector3f(0.0f, 0.0f, 0.0f);
    const float u = (m.El(0, 0) + m.El(1, 1) + m.El(2, 2) - 1.0f) * 0.5f;
    if (std::fabs(u) > 1.0f) return Vector3f(0.0f, 0.0f, 0.0f);
    const float theta = std::acos(u);
    const float k = theta * 0.5f / std::sin(theta);
    return Vector3f(m.El(2, 1) - m.El(1, 2), m.El(0, 2) - m.El(2, 0), m.El(1, 0) - m.El(0, 1)) * k;
}

bool InvertRotation(Matrix& m) {
    // Cofactors of the rotation block; cof[r][c] belongs to element (r, c).
    float cof[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
            const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = m.El(r1, c1) * m.El(r2, c2) - m.El(r1, c2) * m.El(r2, c1);
        }
    }
    const float det = m.El(0, 0) * cof[0][0] + m.El(0, 1) * cof[0][1] + m.El(0, 2) * cof[0][2];
    if (std::fabs(static_cast<double>(det)) < 0.0001) return false;
    const float invDet = 1.0f / det;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.El(r, c) = cof[c][r] * invDet;
    }
    for (int i = 0; i < 3; ++i) {
        m.El(i, 3) = 0.0f;
        m.El(3, i) = 0.0f;
    }
    m.El(3, 3) = 1.0f;
    return true;
}

namespace {

// The decomposition and the back substitution are written once for any 1-based matrix type:
// rows of a heap matrix (float**) or a fixed stack array. FixedM / FixedN, when above 0, make the
// bounds compile-time constants for the common small case; the arithmetic is the same either way.

/** SvdDecompose on any 1-based matrix type; e is a work array of n + 1 floats. */
template <int FixedM, int FixedN, class UMat, class VMat>
bool SvdKernel(UMat a, int rows, int cols, float w[], VMat v, float e[]) {
    const int m = FixedM > 0 ? FixedM : rows;
    const int n = FixedN > 0 ? FixedN : cols;
    for (int i = 0; i <= n; ++i) e[i] = 0.0f;  // superdiagonal, e[1] stays 0
    float g = 0.0f, scale = 0.0f, norm = 0.0f;
    int l = 0;

#pragma GCC unroll 7
    // Householder reduction to bidiagonal form. The outer loops of the first three phases are
    // unrolled so that the fixed-size instance has constant bounds in every inner loop.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        e[i] = scale * g;
        g = scale = 0.0f;
        float s = 0.0f;
        if (i <= m) {
            for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
            if (scale != 0.0f) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                const float f = a[i][i];
                g = -WithSign(static_cast<float>(std::sqrt(static_cast<double>(s))), f);
                const float h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j) {
                    float sum = 0.0f;
                    for (int k = i; k <= m; ++k) sum += a[k][i] * a[k][j];
                    const float factor = sum / h;
                    for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
                }
                for (int k = i; k <= m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0f;
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
            if (scale != 0.0f) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const float f = a[i][l];
                g = -WithSign(static_cast<float>(std::sqrt(static_cast<double>(s))), f);
                const float h = f * g - s;
                a[i][l] = f - g;
                for (int k = l; k <= n; ++k) e[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    float sum = 0.0f;
                    for (int k = l; k <= n; ++k) sum += a[j][k] * a[i][k];
                    for (int k = l; k <= n; ++k) a[j][k] += sum * e[k];
                }
                for (int k = l; k <= n; ++k) a[i][k] *= scale;
            }
        }
        norm = std::max(norm, std::fabs(w[i]) + std::fabs(e[i]));
    }

#pragma GCC unroll 7
    // Accumulation of the right-hand transformations into V.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0f) {
                // Two divisions, to stay clear of underflow.
                for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
                for (int j = l; j <= n; ++j) {
                    float sum = 0.0f;
                    for (int k = l; k <= n; ++k) sum += a[i][k] * v[k][j];
                    for (int k = l; k <= n; ++k) v[k][j] += sum * v[k][i];
                }
            }
            for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0f;
        }
        v[i][i] = 1.0f;
        g = e[i];
        l = i;
    }

#pragma GCC unroll 7
    // Accumulation of the left-hand transformations into U (in place of A).
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j <= n; ++j) a[i][j] = 0.0f;
        if (g != 0.0f) {
            g = static_cast<float>(1.0 / g);
            for (int j = l; j <= n; ++j) {
                float sum = 0.0f;
                for (int k = l; k <= m; ++k) sum += a[k][i] * a[k][j];
                const float factor = (sum / a[i][i]) * g;
                for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
            }
            for (int j = i; j <= m; ++j) a[j][i] *= g;
        } else {
            for (int j = i; j <= m; ++j) a[j][i] = 0.0f;
        }
        ++a[i][i];
    }

    // Diagonalisation of the bidiagonal form, from the last singular value to the first.
    for (int k = n; k >= 1; --k) {
        for (int pass = 1;; ++pass) {
            // Find the start l of the unreduced block ending at k. e[1] is zero by construction;
            // stopping at 1 also keeps a not-a-number norm from walking below index 1.
            bool cancel = true;
            for (l = k; l >= 1; --l) {
                if (l == 1 || IsNegligible(e[l], norm)) {
                    cancel = false;
                    break;
                }
                if (IsNegligible(w[l - 1], norm)) break;
            }
            if (cancel) {
                // w[l - 1] is negligible: rotate e[l] away.
                const int nm = l - 1;
                float c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; ++i) {
                    const float f = s * e[i];
                    e[i] = c * e[i];
                    if (IsNegligible(f, norm)) break;
                    g = w[i];
                    float h = Hypot(f, g);
                    w[i] = h;
                    h = static_cast<float>(1.0 / h);
                    c = g * h;
                    s = -f * h;
                    RotateColumns(a, m, nm, i, c, s);
                }
            }
            float z = w[k];
            if (l == k) {
                // Converged; make the singular value non-negative.
                if (z < 0.0f) {
                    w[k] = -z;
                    for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
                }
                break;
            }
            if (pass == 30) return false;

            // Shift from the bottom 2 x 2 minor.
            float x = w[l];
            const int nm = k - 1;
            float y = w[nm];
            g = e[nm];
            float h = e[k];
            float f = static_cast<float>(((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y));
            g = Hypot(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSign(g, f))) - h)) / x;

            // Next QR sweep with Givens rotations.
            float c = 1.0f, s = 1.0f;
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypot(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                RotateColumns(v, n, j, i, c, s);
                z = Hypot(f, h);
                w[j] = z;
                if (z != 0.0f) {  // with z zero any rotation will do
                    z = static_cast<float>(1.0 / z);
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                RotateColumns(a, m, j, i, c, s);
            }
            e[l] = 0.0f;
            e[k] = f;
            w[k] = x;
        }
    }
    return true;
}

/** SvdBackSubstitute on any 1-based matrix type; t is a work array of n + 1 floats. */
template <int FixedM, int FixedN, class UMat, class VMat>
void BackSubstituteKernel(UMat u, const float w[], VMat v, int rows, int cols, const float b[],
                          float x[], float t[]) {
    const int m = FixedM > 0 ? FixedM : rows;
    const int n = FixedN > 0 ? FixedN : cols;
    for (int j = 0; j <= n; ++j) t[j] = 0.0f;
    for (int j = 1; j <= n; ++j) {
        if (w[j] == 0.0f) continue;
        float s = 0.0f;
        for (int i = 1; i <= m; ++i) s += u[i][j] * b[i];
        t[j] = s / w[j];
    }
    for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int k = 1; k <= n; ++k) s += v[j][k] * t[k];
        x[j] = s;
    }
}

/** Sets every singular value below 1e-6 of the largest to 0. */
void CutSmallSingularValues(float w[], int n) {
    float wmax = 0.0f;
    for (int j = 1; j <= n; ++j) wmax = std::max(wmax, w[j]);
    const float threshold = static_cast<float>(wmax * 0.000001);
    for (int j = 1; j <= n; ++j) {
        if (w[j] < threshold) w[j] = 0.0f;
    }
}

// The leg kinematics solves 6 x 6 systems many times per cycle: their work arrays live on the
// stack instead of the heap.
constexpr int kStackSize = 6;

/** All work arrays of one 1-based least-squares solve of at most kStackSize squared. */
struct StackWork {
    float u[kStackSize + 1][kStackSize + 1] = {};
    float v[kStackSize + 1][kStackSize + 1] = {};
    float rhs[kStackSize + 1] = {};
    float w[kStackSize + 1] = {};
    float result[kStackSize + 1] = {};
    float e[kStackSize + 1] = {};
    float t[kStackSize + 1] = {};
};

/** SolveLeastSquares for m = n = kStackSize without heap work arrays. */
bool SolveOnStack(float x[], const float* const* a, const float b[]) {
    constexpr int m = kStackSize, n = kStackSize;
    StackWork work;
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) work.u[i][j] = a[i - 1][j - 1];
        work.rhs[i] = b[i - 1];
    }
    if (!SvdKernel<m, n>(work.u, m, n, work.w, work.v, work.e)) return false;
    CutSmallSingularValues(work.w, n);
    BackSubstituteKernel<m, n>(work.u, work.w, work.v, m, n, work.rhs, work.result, work.t);
    for (int j = 0; j < n; ++j) x[j] = work.result[j + 1];
    return true;
}

}  // namespace

bool SvdDecompose(float** a, int m, int n, float w[], float** v) {
    std::vector<float> e(static_cast<std::size_t>(n) + 1);
    return SvdKernel<0, 0>(a, m, n, w, v, e.data());
}

void SvdBackSubstitute(float* const* u, const float w[], float* const* v, int m, int n,
                       const float b[], float x[]) {
    std::vector<float> t(static_cast<std::size_t>(n) + 1);
    BackSubstituteKernel<0, 0>(u, w, v, m, n, b, x, t.data());
}

bool SolveLeastSquares(float x[], const float* const* a, const float b[], int m, int n) {
    if (m == kStackSize && n == kStackSize) return SolveOnStack(x, a, b);
    WorkMatrix u(m + 1, n + 1);
    WorkMatrix v(n + 1, n + 1);
    std::vector<float> rhs(static_cast<std::size_t>(m) + 1, 0.0f);
    std::vector<float> w(static_cast<std::size_t>(n) + 1, 0.0f);
    std::vector<float> result(static_cast<std::size_t>(n) + 1, 0.0f);
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) u.row[i][j] = a[i - 1][j - 1];
        rhs[i] = b[i - 1];
    }
    if (!SvdDecompose(u.row.data(), m, n, w.data(), v.row.data())) return false;
    CutSmallSingularValues(w.data(), n);
    SvdBackSubstitute(u.row.data(), w.data(), v.row.data(), m, n, rhs.data(), result.data());
    for (int j = 0; j < n; ++j) x[j] = result[j + 1];
    return true;
}
