#ifndef OXYGEN_PHYSICS_JOINTFUNCTIONS_H
#define OXYGEN_PHYSICS_JOINTFUNCTIONS_H

#include "oxygen/physics/joint.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {

/** Reads the three finite floats of a "setAnchor"/"setAxis" call. */
inline bool ReadJointVector(const zeitgeist::ParameterList& in, salt::Vector3f& v) {
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, v) && salt::IsFinite(v);
}

/** Runs a "setAnchor"/"setAxis" style script function: the setter with the call's vector;
    false (nothing set) for a call that is not three finite floats. */
template <class J>
bool CallWithJointVector(J* joint, const zeitgeist::ParameterList& in,
                         void (J::*setter)(const salt::Vector3f&)) {
    salt::Vector3f v;
    if (!ReadJointVector(in, v)) return false;
    (joint->*setter)(v);
    return true;
}

/** Degrees from ODE radians, as the joints report them. */
inline float JointDegrees(dReal rad) {
    return static_cast<float>(rad * 57.29577951308232);
}

}  // namespace oxygen

#endif
