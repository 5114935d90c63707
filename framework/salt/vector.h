/*
 * Small value types for plane and space vectors. Both keep their components in one float array,
 * and the accessors, indexing and raw pointer all reach into it. The arithmetic builds in layers:
 * compound assignments go through the binary operators, and lengths and normalising go through the
 * dot product, so a change to a lower layer shows in those above it. Indexes and divisors passed
 * in are used as given, without a check.
 */
#ifndef SALT_VECTOR_H
#define SALT_VECTOR_H

#include <cmath>
#include <ostream>

namespace salt {

/** A plane vector of single-precision floats. */
class Vector2f {
public:
    Vector2f() : mV{0.0f, 0.0f} {}
    Vector2f(float x, float y) : mV{x, y} {}

    float& x() { return mV[0]; }
    float& y() { return mV[1]; }
    float x() const { return mV[0]; }
    float y() const { return mV[1]; }
    // The caller keeps i at 0 or 1.
    float& operator[](int i) { return mV[i]; }
    float operator[](int i) const { return mV[i]; }
    // Points at the two floats inside this object, so it shows later changes and is valid only
    // while the vector lives.
    const float* GetData() const { return mV; }

    void Set(float x, float y) {
        mV[0] = x;
        mV[1] = y;
    }
    void Zero() { Set(0.0f, 0.0f); }

    Vector2f operator+(const Vector2f& v) const { return Vector2f(mV[0] + v.mV[0], mV[1] + v.mV[1]); }
    Vector2f operator-(const Vector2f& v) const { return Vector2f(mV[0] - v.mV[0], mV[1] - v.mV[1]); }
    Vector2f operator-() const { return Vector2f(-mV[0], -mV[1]); }
    Vector2f operator*(float f) const { return Vector2f(mV[0] * f, mV[1] * f); }
    Vector2f operator/(float f) const { return Vector2f(mV[0] / f, mV[1] / f); }
    // The sum is complete in a temporary before the assignment, so v may be this same vector: (1,
    // 2) added to itself gives (2, 4).
    Vector2f& operator+=(const Vector2f& v) { return *this = *this + v; }
    Vector2f& operator-=(const Vector2f& v) { return *this = *this - v; }
    Vector2f& operator*=(float f) { return *this = *this * f; }
    Vector2f& operator/=(float f) { return *this = *this / f; }
    // Exact comparison without a tolerance: 0.0f equals -0.0f, and a vector holding NaN is unequal
    // even to itself.
    bool operator==(const Vector2f& v) const { return mV[0] == v.mV[0] && mV[1] == v.mV[1]; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    float Dot(const Vector2f& v) const { return mV[0] * v.mV[0] + mV[1] * v.mV[1]; }
    // Saves the square root where only the order of lengths matters.
    float SquareLength() const { return Dot(*this); }
    float Length() const { return std::sqrt(SquareLength()); }
    /** Scales to unit length; the zero vector stays zero. Returns the old length. */
    float Normalize() {
        const float len = Length();
        // A NaN length fails this test too, so such a vector is left as it is and NaN is returned.
        if (len > 0.0f) *this /= len;
        return len;
    }
    Vector2f Normalized() const {
        Vector2f v(*this);
        v.Normalize();
        return v;
    }

private:
    float mV[2];
};

inline Vector2f operator*(float f, const Vector2f& v) { return v * f; }

/** A space vector of single-precision floats. */
class Vector3f {
public:
    Vector3f() : mV{0.0f, 0.0f, 0.0f} {}
    Vector3f(float x, float y, float z) : mV{x, y, z} {}

    float& x() { return mV[0]; }
    float& y() { return mV[1]; }
    float& z() { return mV[2]; }
    float x() const { return mV[0]; }
    float y() const { return mV[1]; }
    float z() const { return mV[2]; }
    // The caller keeps i between 0 and 2.
    float& operator[](int i) { return mV[i]; }
    float operator[](int i) const { return mV[i]; }
    const float* GetData() const { return mV; }

    void Set(float x, float y, float z) {
        mV[0] = x;
        mV[1] = y;
        mV[2] = z;
    }
    void Zero() { Set(0.0f, 0.0f, 0.0f); }

    Vector3f operator+(const Vector3f& v) const {
        return Vector3f(mV[0] + v.mV[0], mV[1] + v.mV[1], mV[2] + v.mV[2]);
    }
    Vector3f operator-(const Vector3f& v) const {
        return Vector3f(mV[0] - v.mV[0], mV[1] - v.mV[1], mV[2] - v.mV[2]);
    }
    Vector3f operator-() const { return Vector3f(-mV[0], -mV[1], -mV[2]); }
    Vector3f operator*(float f) const { return Vector3f(mV[0] * f, mV[1] * f, mV[2] * f); }
    Vector3f operator/(float f) const { return Vector3f(mV[0] / f, mV[1] / f, mV[2] / f); }
    Vector3f& operator+=(const Vector3f& v) { return *this = *this + v; }
    Vector3f& operator-=(const Vector3f& v) { return *this = *this - v; }
    Vector3f& operator*=(float f) { return *this = *this * f; }
    Vector3f& operator/=(float f) { return *this = *this / f; }
    bool operator==(const Vector3f& v) const {
        return mV[0] == v.mV[0] && mV[1] == v.mV[1] && mV[2] == v.mV[2];
    }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    float Dot(const Vector3f& v) const {
        return mV[0] * v.mV[0] + mV[1] * v.mV[1] + mV[2] * v.mV[2];
    }
    Vector3f Cross(const Vector3f& v) const {
        // The result is perpendicular to both operands, and swapping them flips its sign. For (1,
        // 0, 0) and (0, 1, 0) the last component is 1 * 1 - 0 * 0, which gives (0, 0, 1).
        return Vector3f(mV[1] * v.mV[2] - mV[2] * v.mV[1], mV[2] * v.mV[0] - mV[0] * v.mV[2],
                        mV[0] * v.mV[1] - mV[1] * v.mV[0]);
    }
    float SquareLength() const { return Dot(*this); }
    float Length() const { return std::sqrt(SquareLength()); }
    /** Scales to unit length; the zero vector stays zero. Returns the old length. */
    float Normalize() {
        const float len = Length();
        // For (0, 3, 4) len is 5, the vector becomes about (0, 0.6, 0.8) and 5 is returned.
        if (len > 0.0f) *this /= len;
        return len;
    }
    Vector3f Normalized() const {
        Vector3f v(*this);
        v.Normalize();
        return v;
    }

private:
    float mV[3];
};

inline Vector3f operator*(float f, const Vector3f& v) { return v * f; }

/** True when no component is NaN or infinite. */
inline bool IsFinite(const Vector3f& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// One blank separates the components, with no brackets and no newline.
inline std::ostream& operator<<(std::ostream& os, const Vector2f& v) {
    return os << v.x() << " " << v.y();
}
inline std::ostream& operator<<(std::ostream& os, const Vector3f& v) {
    return os << v.x() << " " << v.y() << " " << v.z();
}

}  // namespace salt

#endif
