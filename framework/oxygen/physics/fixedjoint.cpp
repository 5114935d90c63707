/*
 * Backs the joint with ODE's fixed joint; dJointSetFixed records the bodies' current relative
 * pose, so it must follow attachment.
 */
#include "oxygen/physics/fixedjoint.h"

namespace oxygen {

dJointID FixedJoint::CreateODEJoint(dWorldID world) {
    return dJointCreateFixed(world, nullptr);
}

void FixedJoint::OnAttached() {
    dJointSetFixed(GetODEJoint());
}

void CLASS(FixedJoint)::DefineClass() {
    AddBaseClass("oxygen/Joint");
}

}  // namespace oxygen
