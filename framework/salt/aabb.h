#ifndef SALT_AABB_H
#define SALT_AABB_H

#include <algorithm>

#include "salt/vector.h"

namespace salt {

/**
 * An axis-aligned box over N axes of the vector type V, given by its minimum and maximum corner.
 * The empty box has every minimum at the largest finite float and every maximum at its negative,
 * so growing it by a point or box needs no special case and it meets nothing.
 */
template <class V, int N>
class AxisAlignedBox {
public:
    static constexpr float kEmptyMin = 3.4028235e38f;

    AxisAlignedBox() { Init(); }
    AxisAlignedBox(const V& minCorner, const V& maxCorner) : minVec(minCorner), maxVec(maxCorner) {}

    /** Makes the box empty. */
    void Init() {
        for (int i = 0; i < N; ++i) {
            minVec[i] = kEmptyMin;
            maxVec[i] = -kEmptyMin;
        }
    }

    /** True when some axis has its minimum above its maximum (the empty box among them). */
    bool IsEmpty() const {
        for (int i = 0; i < N; ++i)
            if (minVec[i] > maxVec[i]) return true;
        return false;
    }

    /** Grows the box so that it holds the point. */
    void Encapsulate(const V& p) {
        for (int i = 0; i < N; ++i) {
            minVec[i] = std::min(minVec[i], p[i]);
            maxVec[i] = std::max(maxVec[i], p[i]);
        }
    }

    /** Grows the box so that it holds the other box; an empty other box changes nothing. */
    void Encapsulate(const AxisAlignedBox& box) {
        for (int i = 0; i < N; ++i) {
            minVec[i] = std::min(minVec[i], box.minVec[i]);
            maxVec[i] = std::max(maxVec[i], box.maxVec[i]);
        }
    }

    /** The centre; halves are added so the empty box gives the origin instead of an overflow. */
    V GetMiddle() const {
        V m;
        for (int i = 0; i < N; ++i) m[i] = 0.5f * minVec[i] + 0.5f * maxVec[i];
        return m;
    }

    /** The extent per axis; zero for an empty box, whose corner difference would overflow. */
    V GetSize() const {
        V s;
        if (IsEmpty()) return s;
        for (int i = 0; i < N; ++i) s[i] = maxVec[i] - minVec[i];
        return s;
    }

    /** True when the point lies in the box, bounds included. */
    bool Contains(const V& p) const {
        for (int i = 0; i < N; ++i)
            if (p[i] < minVec[i] || p[i] > maxVec[i]) return false;
        return true;
    }

    /** True when the other box lies wholly in this one, bounds included; never for an empty one. */
    bool Contains(const AxisAlignedBox& box) const {
        return !box.IsEmpty() && Contains(box.minVec) && Contains(box.maxVec);
    }

    /** True when the boxes overlap; touching faces count. An empty box meets nothing. */
    bool Intersects(const AxisAlignedBox& box) const {
        for (int i = 0; i < N; ++i)
            if (minVec[i] > box.maxVec[i] || box.minVec[i] > maxVec[i]) return false;
        return true;
    }

    /**
     * True when the sphere around the centre meets the box: the squared distances by which the
     * centre lies outside the box on each axis add up to at most radius^2.
     */
    bool IntersectsSphere(const V& centre, float radius) const {
        if (IsEmpty()) return false;
        float sum = 0.0f;
        for (int i = 0; i < N; ++i) {
            float d = 0.0f;
            if (centre[i] < minVec[i])
                d = minVec[i] - centre[i];
            else if (centre[i] > maxVec[i])
                d = centre[i] - maxVec[i];
            sum += d * d;
        }
        return sum <= radius * radius;
    }

    V minVec;
    V maxVec;
};

/** A bounding rectangle in the x-y plane. */
class AABB2 : public AxisAlignedBox<Vector2f, 2> {
public:
    using AxisAlignedBox::AxisAlignedBox;
};

/** A bounding box in space. */
class AABB3 : public AxisAlignedBox<Vector3f, 3> {
public:
    using AxisAlignedBox::AxisAlignedBox;
};

}  // namespace salt

#endif
