#ifndef KORVANTI_AGENT_PLANAR_H
#define KORVANTI_AGENT_PLANAR_H

#include <salt/vector.h>

// Degrees per radian to five digits: the decision code's angle rules use this value.
constexpr double kRadToDeg = 57.2958;

// The x and y of a position: decision making works in the plane.
inline salt::Vector2f PlanarXY(const salt::Vector3f& v) {
    return salt::Vector2f(v.x(), v.y());
}

// Unit vector; the zero vector stays zero, so a degenerate direction gives no NaN decision.
inline salt::Vector2f Unit(const salt::Vector2f& v) {
    return v.Normalized();
}

#endif
