#ifndef SALT_MATRIX_H
#define SALT_MATRIX_H

#include "salt/vector.h"

namespace salt {

/**
 * A 4x4 float matrix stored column by column: the element in row r and column c is m[4c + r],
 * the rotation block is rows and columns 0..2, the translation is m[12..14]. Points transform as
 * the matrix times the column vector.
 */
class Matrix {
public:
    /** The zero matrix (a missing map entry reads as this). */
    Matrix() : m{} {}
    Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
           float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);

    static Matrix GetIdentity() {
        Matrix r;
        r.Identity();
        return r;
    }

    float& El(int r, int c) { return m[4 * c + r]; }
    float El(int r, int c) const { return m[4 * c + r]; }
    float& operator()(int i) { return m[i]; }
    float operator()(int i) const { return m[i]; }

    void Identity();
    void Zero();

    Matrix operator*(const Matrix& o) const;
    Matrix& operator*=(const Matrix& o) { return *this = *this * o; }
    bool operator==(const Matrix& o) const;

    /** The point v transformed: rotation block times v plus the translation. */
    Vector3f Transform(const Vector3f& v) const;
    /** The direction v rotated by the rotation block only. */
    Vector3f Rotate(const Vector3f& v) const;
    /** The direction v rotated by the transposed rotation block (the inverse of a rotation). */
    Vector3f InverseRotate(const Vector3f& v) const;

    Vector3f Pos() const { return Vector3f(m[12], m[13], m[14]); }
    void SetPos(const Vector3f& p) {
        m[12] = p.x();
        m[13] = p.y();
        m[14] = p.z();
    }
    Vector3f Right() const { return Vector3f(m[0], m[1], m[2]); }
    Vector3f Up() const { return Vector3f(m[4], m[5], m[6]); }
    Vector3f Forward() const { return Vector3f(m[8], m[9], m[10]); }

    /** Sets this matrix to a rotation about the x, y or z axis by the angle in radians. */
    void RotationX(float rad);
    void RotationY(float rad);
    void RotationZ(float rad);
    /** Sets this matrix to a translation. */
    void Translation(const Vector3f& t);

    static Matrix RotX(float rad);
    static Matrix RotY(float rad);
    static Matrix RotZ(float rad);
    static Matrix Translate(const Vector3f& t);
    /** The rotation RotZ(z) * RotY(y) * RotX(x) for angles given in degrees. */
    static Matrix RotationDeg(const Vector3f& degrees);

    /** Inverts a rigid transform in place: transposed rotation, translation -R^T t. */
    void InvertRotationMatrix();
    Matrix Transposed() const;

    float m[16];
};

std::ostream& operator<<(std::ostream& os, const Matrix& mat);

}  // namespace salt

#endif
