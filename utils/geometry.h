#ifndef KORVANTI_UTILS_GEOMETRY_H
#define KORVANTI_UTILS_GEOMETRY_H

#include "salt/matrix.h"
#include "salt/vector.h"

// Plane and space geometry, angle conversion, rotation matrices and a least-squares solver.
// Angles are degrees unless a function says radians. The degree factors differ from function to
// function (57.29577951308232, 57.2958, 0.0174532) and callers rely on each one's exact result.
// Plane cross product: u x v = ux vy - uy vx, positive when v lies counter-clockwise from u.

/** v turned counter-clockwise by angle (degrees, factor 0.0174532). */
salt::Vector2f Rotate2D(const salt::Vector2f& v, float angle);
/** (p - o) . (q - o) */
float Dot2D(const salt::Vector2f& o, const salt::Vector2f& p, const salt::Vector2f& q);
/** (p - o) x (q - o) */
float Cross2D(const salt::Vector2f& o, const salt::Vector2f& p, const salt::Vector2f& q);
/** The ordinary vector product a x b. */
salt::Vector3f Cross3D(const salt::Vector3f& a, const salt::Vector3f& b);

/** Signed distance of p from the line a-b, positive left of the direction a to b. */
float PointLineDistance(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b);
/** Signed distance from a of p's foot point along the direction a to b. */
float ProjectOnLine(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b);
/** Whether p lies within radius of the segment a-b, with a round cap at a and none at b. */
bool IsNearSegment(const salt::Vector2f& p, const salt::Vector2f& a, const salt::Vector2f& b,
                   float radius);
/** Whether q lies on or inside the clockwise sweep from a to b (sweeps under a half turn). */
bool IsBetweenDirections(const salt::Vector2f& a, const salt::Vector2f& b, const salt::Vector2f& q);
/** Swaps a and b when b lies counter-clockwise from a; returns whether it swapped. */
bool OrderDirections(salt::Vector2f& a, salt::Vector2f& b);

/** Angle of v from +x, counter-clockwise, -180..180 (degrees, factor 57.29577951308232). */
float GetVectorAngle(const salt::Vector2f& v);
/** Angle of v from +y, positive towards -x, -180 inclusive..180 (degrees, factor 57.2958). */
float GetBearing(const salt::Vector2f& v);
/** Angle of v from +x by acos (factor 57.2958): -180 along -x, minus zero along +x. */
float GetVectorAngleAcos(const salt::Vector2f& v);

/** Rotation angles (radians) of R = Rz(g) Ry(b) Rx(a): a, b and g respectively. */
float GetRotationX(const salt::Matrix& m);
float GetRotationY(const salt::Matrix& m);
float GetRotationZ(const salt::Matrix& m);

/** Rodrigues rotation about axis (used as given, not normalised) by angle (radians); M33 = 0. */
salt::Matrix AxisAngleToMatrix(const salt::Vector3f& axis, float angle);
/** The angle-free terms of that rotation: the axis's cross-product matrix K and K squared. */
struct RodriguesTerms {
    float k[3][3];
    float k2[3][3];
};
RodriguesTerms MakeRodriguesTerms(const salt::Vector3f& axis);
/** AxisAngleToMatrix with the axis terms made beforehand, for axes that rotate many times. */
salt::Matrix AxisAngleToMatrix(const RodriguesTerms& terms, float angle);
/** Whether the rotation block lies within 0.001 of the identity, element by element. */
bool IsIdentity(const salt::Matrix& m);
/** The rotation's axis scaled by its angle (radians); zero near the identity. */
salt::Vector3f MatrixToRotationVector(const salt::Matrix& m);
/**
 * Replaces the rotation block by its inverse, clears the translation and M30..M32 and sets M33 to
 * 1; false, and m unchanged, when the block's determinant is below 0.0001 in magnitude.
 */
bool InvertRotation(salt::Matrix& m);

/**
 * Singular value decomposition A = U W V^T (Golub-Reinsch, single precision). All arrays are
 * 1-based (index 0 unused): a holds A in rows 1..m, columns 1..n and is replaced by U; w gets
 * the n singular values (non-negative, unsorted) at 1..n; v gets V (not transposed) in 1..n.
 * False when a singular value has not converged after 30 passes.
 */
bool SvdDecompose(float** a, int m, int n, float w[], float** v);
/** Solves U W V^T x = b with the arrays SvdDecompose left (1-based); zero w drop out. */
void SvdBackSubstitute(float* const* u, const float w[], float* const* v, int m, int n,
                       const float b[], float x[]);
/**
 * Least-squares solution x[0..n-1] of A x = b (smallest norm when A is rank-deficient), with
 * A given as m row pointers of n floats (0-based) and b as m floats. Singular values below
 * 1e-6 of the largest count as zero. False, and x unchanged, when the decomposition fails.
 */
bool SolveLeastSquares(float x[], const float* const* a, const float b[], int m, int n);

#endif  // KORVANTI_UTILS_GEOMETRY_H
