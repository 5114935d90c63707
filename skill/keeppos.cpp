/*
 * Steers head, arms and legs toward the crouched stance and reports finished without waiting for
 * them to arrive.
 */
#include "skill/keeppos.h"

#include "agent/worldmodelids.h"

void KeepPos::SetParam(const boost::any& /*param*/) {}

void KeepPos::Execute() {
    MoveHead(false, OI_BALL);
    MoveJointWalk(3, -60, 10);
    MoveJointWalk(4, -60, 10);
    MoveToStance(1.0f);
    mFinished = true;
}

void CLASS(KeepPos)::DefineClass() {
    AddBaseClass("Action");
}
