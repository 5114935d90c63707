/*
 * Builds, multiplies and inverts the column-stored matrices that place things in space. The static
 * makers start from a zero matrix and call the member setters, which reset everything before
 * writing their own elements. Products apply the right-hand matrix first, so a parent's world
 * matrix stands left of a local one.
 */
#include "salt/matrix.h"

#include <cmath>

namespace salt {

// Arguments come row by row but are stored column by column: m03, the x translation, lands in
// m[12].
Matrix::Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
               float m13, float m20, float m21, float m22, float m23, float m30, float m31,
               float m32, float m33)
    : m{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33} {}

void Matrix::Identity() {
    Zero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix::Zero() {
    for (float& e : m) e = 0.0f;
}

// The result is built apart from both operands, so multiplying a matrix by itself works.
Matrix Matrix::operator*(const Matrix& o) const {
    Matrix r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += El(row, k) * o.El(k, c);
            r.El(row, c) = s;
        }
    }
    return r;
}

// Exact comparison without tolerance: a matrix holding a NaN is unequal even to itself.
bool Matrix::operator==(const Matrix& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

// Takes the point's fourth coordinate as 1 and ignores the last row.
Vector3f Matrix::Transform(const Vector3f& v) const {
    return Vector3f(m[0] * v.x() + m[4] * v.y() + m[8] * v.z() + m[12],
                    m[1] * v.x() + m[5] * v.y() + m[9] * v.z() + m[13],
                    m[2] * v.x() + m[6] * v.y() + m[10] * v.z() + m[14]);
}

Vector3f Matrix::Rotate(const Vector3f& v) const {
    return Vector3f(m[0] * v.x() + m[4] * v.y() + m[8] * v.z(),
                    m[1] * v.x() + m[5] * v.y() + m[9] * v.z(),
                    m[2] * v.x() + m[6] * v.y() + m[10] * v.z());
}

Vector3f Matrix::InverseRotate(const Vector3f& v) const {
    return Vector3f(m[0] * v.x() + m[1] * v.y() + m[2] * v.z(),
                    m[4] * v.x() + m[5] * v.y() + m[6] * v.z(),
                    m[8] * v.x() + m[9] * v.y() + m[10] * v.z());
}

void Matrix::RotationX(float rad) {
    Identity();
    const float c = std::cos(rad), s = std::sin(rad);
    El(1, 1) = c;
    El(1, 2) = -s;
    El(2, 1) = s;
    El(2, 2) = c;
}

void Matrix::RotationY(float rad) {
    Identity();
    const float c = std::cos(rad), s = std::sin(rad);
    El(0, 0) = c;
    El(0, 2) = s;
    El(2, 0) = -s;
    El(2, 2) = c;
}

void Matrix::RotationZ(float rad) {
    Identity();
    const float c = std::cos(rad), s = std::sin(rad);
    El(0, 0) = c;
    El(0, 1) = -s;
    El(1, 0) = s;
    El(1, 1) = c;
}

void Matrix::Translation(const Vector3f& t) {
    Identity();
    SetPos(t);
}

Matrix Matrix::RotX(float rad) {
    Matrix r;
    r.RotationX(rad);
    return r;
}

Matrix Matrix::RotY(float rad) {
    Matrix r;
    r.RotationY(rad);
    return r;
}

Matrix Matrix::RotZ(float rad) {
    Matrix r;
    r.RotationZ(rad);
    return r;
}

Matrix Matrix::RotationDeg(const Vector3f& degrees) {
    const float degToRad = 0.017453292519943295f;
    // The x rotation acts first, about fixed axes: for (90, 0, 90), the y axis turns to z and then
    // stays there.
    return RotZ(degrees.z() * degToRad) * RotY(degrees.y() * degToRad) *
           RotX(degrees.x() * degToRad);
}

Matrix Matrix::Translate(const Vector3f& t) {
    Matrix r;
    r.Translation(t);
    return r;
}

void Matrix::InvertRotationMatrix() {
    const Vector3f t = Pos();
    Matrix r = *this;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r.El(row, c) = El(c, row);
    // Needs the transposed block already in r. With 90 degrees about z and t = (1, 0, 0), the new
    // translation is (0, 1, 0), and t maps back to the origin.
    r.SetPos(-r.Rotate(t));
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    *this = r;
}

Matrix Matrix::Transposed() const {
    Matrix r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.El(row, c) = El(c, row);
    return r;
}

std::ostream& operator<<(std::ostream& os, const Matrix& mat) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) os << (c ? " " : "") << mat.El(r, c);
        os << "\n";
    }
    return os;
}

}  // namespace salt
