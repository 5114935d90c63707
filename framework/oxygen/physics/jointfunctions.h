#ifndef OXYGEN_PHYSICS_JOINTFUNCTIONS_H
#define OXYGEN_PHYSICS_JOINTFUNCTIONS_H

#include "oxygen/physics/joint.h"
#include "zeitgeist/parameterlist.h"

namespace oxygen {

/** Runs a "setAnchor"/"setAxis" style script function: the setter (which checks the value)
    with the call's vector; false (nothing set) for a call that is not three floats. */
template <class J>
bool CallWithJointVector(J* joint, const zeitgeist::ParameterList& in,
                         bool (J::*setter)(const salt::Vector3f&)) {
    salt::Vector3f v;
    zeitgeist::ParameterList::TIterator it = in.begin();
    return in.GetSize() == 3 && in.AdvanceValue(it, v) && (joint->*setter)(v);
}

/** Degrees from ODE radians, as the joints report them. */
inline float JointDegrees(dReal rad) {
    return static_cast<float>(rad * 57.29577951308232);
}

}  // namespace oxygen

#endif
