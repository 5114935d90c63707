/*
 * Ties a joint of one sliding axis to ODE: it makes the ODE joint, hands over the axis and reads
 * back travel and speed.
 */
#include "oxygen/physics/sliderjoint.h"

#include "oxygen/physics/jointfunctions.h"

namespace oxygen {

dJointID SliderJoint::CreateODEJoint(dWorldID world) {
    return dJointCreateSlider(world, nullptr);
}

// GetODEJoint must not be null here; only the getters below test for it.
void SliderJoint::ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) {
    (void)second;
    dJointSetSliderAxis(GetODEJoint(), first.x(), first.y(), first.z());
}

// Answers 0 without an ODE joint, so 0 need not mean the rest pose.
float SliderJoint::GetPosition() const {
    return GetODEJoint() ? static_cast<float>(dJointGetSliderPosition(GetODEJoint())) : 0.0f;
}

float SliderJoint::GetPositionRate() const {
    return GetODEJoint() ? static_cast<float>(dJointGetSliderPositionRate(GetODEJoint())) : 0.0f;
}

FUNCTION(SliderJoint, setAxis) {
    return CallWithJointVector(obj, in, &SliderJoint::SetAxis);
}

void CLASS(SliderJoint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
    DEFINE_FUNCTION(SliderJoint, setAxis);
}

}  // namespace oxygen
