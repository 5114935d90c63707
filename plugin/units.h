#ifndef KORVANTI_PLUGIN_UNITS_H
#define KORVANTI_PLUGIN_UNITS_H

/** Degrees per radian, the factor of every angle the robot's senses report. */
constexpr double kDegPerRad = 57.29577951308232;

/** Radians to degrees: the product taken in double precision, then stored as float. */
inline float RadToDeg(float rad) {
    return static_cast<float>(static_cast<double>(rad) * kDegPerRad);
}

#endif
