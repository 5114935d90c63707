#ifndef OXYGEN_PHYSICS_VALUECHECK_H
#define OXYGEN_PHYSICS_VALUECHECK_H

#include <string>

#include "salt/matrix.h"
#include "zeitgeist/leaf.h"

namespace oxygen {
namespace physics {

/**
 * The checks of a value a wrapper is asked to hand ODE, made where a script, a scene or the code
 * sets it (the bounds are in physicsparams.h). A refused value changes nothing: the setter keeps
 * the previous one and the check writes one error line naming the setter, the node and the value:
 *   (<class>) ERROR: <method> of '<full path>' refused the <what> <value>[ <unit>]: <rule>
 * Every check answers true when the value is taken.
 */
class ValueCheck {
public:
    /** Checks for node's method (its script name where it has one). */
    ValueCheck(const zeitgeist::Leaf& node, const char* method) : mNode(node), mMethod(method) {}

    /** Writes the error line of a refused value (already written as text); false. */
    bool Refuse(const std::string& what, const std::string& value, const std::string& rule) const;

    /** A finite value from low to high. */
    bool InRange(const char* what, float value, float low, float high, const char* unit) const;
    /** A finite value over 0 and at most high. */
    bool Positive(const char* what, float value, float high, const char* unit) const;
    bool Finite(const char* what, float value, const char* unit) const;
    bool Finite(const char* what, const salt::Vector3f& value, const char* unit) const;
    /** A finite point or offset no farther than maxDistance from the origin of its frame. */
    bool Near(const char* what, const salt::Vector3f& value, float maxDistance,
              const char* unit) const;
    /** A finite direction of at least kMinAxisLength. */
    bool Direction(const char* what, const salt::Vector3f& value) const;
    /** A finite rotation block, a rotation within kRotationTolerance. */
    bool Rotation(const char* what, const salt::Matrix& value) const;
    /** A pose taken whole or not at all: its rotation and its position within kMaxCoordinate,
        each refused with its own line. */
    bool Pose(const salt::Matrix& value) const;

    /** A value as the error lines write it: a vector as "(x y z)". */
    static std::string Text(float value);
    static std::string Text(const salt::Vector3f& value);

private:
    /** Refuse, with the unit (if any) after the value. */
    bool RefuseIn(const char* what, const std::string& value, const char* unit,
                  const std::string& rule) const;

    const zeitgeist::Leaf& mNode;
    const char* const mMethod;
};

}  // namespace physics
}  // namespace oxygen

#endif
