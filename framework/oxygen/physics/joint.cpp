/*
 * Keeps an ODE joint in step with what a scene asked of it, in whatever order the requests arrive.
 * Setters check their own value, store it in the frame of the first body and call Update, which
 * builds a Plan in world coordinates, judges it and, if it can be stepped, hands it to ODE. A plan
 * that fails is queued with the World and judged again by Settle, which detaches the joint if it
 * still fails. Axis parameters such as stops and motor values are different: they are kept in the
 * ODE joint alone, so they need a linked joint and are copied across when that joint is replaced.
 * Script functions at the end unpack parameters and call the same setters.
 */
#include "oxygen/physics/joint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "oxygen/physics/body.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/physics/world.h"
#include "oxygen/transform.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
// Scripts and callers use degrees while ODE holds radians, so 90 degrees is handed over as about
// 1.5708.
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

// The parameter number of an axis: ODE numbers the second axis' parameters from dParamGroup.
int AxisParameter(int parameter, int axis) {
    // For axis 0 the number is unchanged; for axis 1 dParamVel becomes dParamVel + dParamGroup,
    // which is ODE's dParamVel2.
    return parameter + dParamGroup * axis;
}

// A body as the error lines name it; none is the static world.
std::string BodyText(const boost::shared_ptr<Body>& node) {
    return node ? "'" + node->GetFullPath() + "'" : std::string("the world");
}

// ODE reads a null body as the static world.
std::string BodyText(dBodyID body) {
    return BodyText(Body::GetBody(body));
}

// The unit vector along a direction (checked: finite, not zero), normalised in double: the
// squares of large float components overflow a float.
salt::Vector3f Unit(const salt::Vector3f& v) {
    // A component of 1e20 squares to 1e40, past the float limit of about 3.4e38 but well within a
    // double. A zero vector would divide by zero here, hence the caller's check beforehand.
    const double x = v.x(), y = v.y(), z = v.z();
    const double length = std::sqrt(x * x + y * y + z * z);
    return salt::Vector3f(static_cast<float>(x / length), static_cast<float>(y / length),
                          static_cast<float>(z / length));
}

salt::Vector3f BodyPosition(dBodyID body) {
    // The world has no centre, so the origin stands in for it; distances measured for the world
    // side of a joint are therefore distances from the origin.
    return body ? ToVector(dBodyGetPosition(body)) : salt::Vector3f();
}

// ODE's parameter calls of each joint type, on any joint of this system's types.
void SetODEParameter(dJointID joint, int parameter, dReal value) {
    // ODE has a separate parameter call for each joint type, so the type is looked up at run time.
    // A type not listed is left unchanged.
    switch (dJointGetType(joint)) {
        case dJointTypeHinge:
            dJointSetHingeParam(joint, parameter, value);
            break;
        case dJointTypeHinge2:
            dJointSetHinge2Param(joint, parameter, value);
            break;
        case dJointTypeUniversal:
            dJointSetUniversalParam(joint, parameter, value);
            break;
        case dJointTypeSlider:
            dJointSetSliderParam(joint, parameter, value);
            break;
        case dJointTypeBall:
            dJointSetBallParam(joint, parameter, value);
            break;
        case dJointTypeFixed:
            dJointSetFixedParam(joint, parameter, value);
            break;
        default:
            break;
    }
}

dReal GetODEParameter(dJointID joint, int parameter) {
    switch (dJointGetType(joint)) {
        case dJointTypeHinge:
            return dJointGetHingeParam(joint, parameter);
        case dJointTypeHinge2:
            return dJointGetHinge2Param(joint, parameter);
        case dJointTypeUniversal:
            return dJointGetUniversalParam(joint, parameter);
        case dJointTypeSlider:
            return dJointGetSliderParam(joint, parameter);
        case dJointTypeBall:
            return dJointGetBallParam(joint, parameter);
        case dJointTypeFixed:
            return dJointGetFixedParam(joint, parameter);
        default:
            return 0;
    }
}
}  // namespace

bool Joint::Parallel(const salt::Vector3f& a, const salt::Vector3f& b) {
    // The sine of the angle between them, in double.
    const double ax = a.x(), ay = a.y(), az = a.z(), bx = b.x(), by = b.y(), bz = b.z();
    // The length of the cross product over the product of both lengths is the sine. Opposite
    // directions count as parallel too: (1,0,0) and (-1,0,0) give 0. Neither vector may be zero,
    // since 0/0 is not a number and would compare as not parallel; Judge checks the lengths first.
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) /
               (std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz)) <
           physics::kMinAxisSine;
}

salt::Vector3f Joint::Turned(dBodyID body, const salt::Vector3f& direction) {
    if (!body) return direction;
    // ODE stores a rotation as three rows of four values, the fourth being padding, so the rows
    // start at 0, 4 and 8. With a quarter turn about z, (1,0,0) comes out as (0,1,0).
    const dReal* r = dBodyGetRotation(body);
    const double x = direction.x(), y = direction.y(), z = direction.z();
    return salt::Vector3f(static_cast<float>(r[0] * x + r[1] * y + r[2] * z),
                          static_cast<float>(r[4] * x + r[5] * y + r[6] * z),
                          static_cast<float>(r[8] * x + r[9] * y + r[10] * z));
}

boost::shared_ptr<Joint> Joint::GetJoint(dJointID joint) {
    // The cast relies on the joint's user data being either null or the Joint that OnLink or
    // RenewODEJoint stored there.
    Joint* node = joint ? static_cast<Joint*>(dJointGetData(joint)) : nullptr;
    return node ? boost::static_pointer_cast<Joint>(node->GetSelf()) : boost::shared_ptr<Joint>();
}

void Joint::OnLink() {
    ODEObject::OnLink();
    // A joint that already has its ODE counterpart keeps it, with its parameters and attachment.
    if (mODEJoint) return;
    dWorldID world = GetWorldID();
    if (!world) {
        GetLog()->Error() << "(Joint) ERROR: no world to create joint '" << GetName() << "' in\n";
        return;
    }
    // The pointer must be set before the loop below, because SetParameter does nothing without an
    // ODE joint.
    mODEJoint = CreateODEJoint(world);
    mFresh = true;
    dJointSetData(mODEJoint, this);
    // Both parameter groups are written whatever AxisCount says; ODE ignores a number the joint
    // type does not have.
    for (int axis = 0; axis < 2; ++axis) {
        SetParameter(AxisParameter(dParamFudgeFactor, axis),
                     static_cast<float>(physics::kJointFudgeFactor));
    }
    if (mFeedbackEnabled) dJointSetFeedback(mODEJoint, &mFeedback);
    // Attached before it was linked: ODE gets the joint now.
    mAnchorChanged = mAnchorSet;
    // A newly made ODE joint has taken nothing yet, so all the scene has set counts as changed.
    // Without an attach request Update returns at once and the flags wait.
    mAxesChanged = AxesSet();
    Update();
}

void Joint::DestroyODEObject() {
    if (!mODEJoint) return;
    dJointDestroy(mODEJoint);
    mODEJoint = nullptr;
    // The World's queue may still hold this joint; with the flag cleared, Settle returns at once.
    // The requested bodies, anchor and axes stay, so a later OnLink can attach the joint again,
    // but parameters set on the old ODE joint are gone.
    mPending = false;
}

bool Joint::Attach(const boost::shared_ptr<Body>& body1, const boost::shared_ptr<Body>& body2) {
    const physics::ValueCheck check(*this, "attach");
    // Tested before the equality below, because two null pointers are equal too and would get the
    // wrong message.
    if (!body1 && !body2)
        return check.Refuse("bodies", "the world and the world",
                            "a joint connects at least one body");
    if (body1 == body2) {
        return check.Refuse("bodies", BodyText(body1) + " and " + BodyText(body2),
                            "a joint connects two different bodies");
    }
    if (NeedsTwoBodies() && (!body1 || !body2)) {
        return check.Refuse("bodies", BodyText(body1) + " and " + BodyText(body2),
                            "the joint connects two bodies, not a body and the world");
    }
    // The bodies are held weakly, so the joint does not keep them alive. A weak pointer to a
    // removed body and one to no body both lock to null, which is why the world is recorded
    // separately.
    mRequested[0] = body1;
    mRequested[1] = body2;
    mRequestedWorld[0] = !body1;
    mRequestedWorld[1] = !body2;
    mAttachAsked = true;
    // The true returned after this says only that the request was accepted. ODE may not have the
    // bodies yet if the whole joint cannot be stepped as it stands.
    Update();
    return true;
}

bool Joint::Attach(const std::string& path1, const std::string& path2) {
    boost::shared_ptr<Body> bodies[2];
    const std::string* paths[2] = {&path1, &path2};
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    for (int i = 0; i < 2; ++i) {
        // An empty path leaves the pointer null, which the other Attach reads as the world.
        if (paths[i]->empty()) continue;
        boost::shared_ptr<zeitgeist::Leaf> node =
            core ? core->Get(*paths[i], boost::static_pointer_cast<zeitgeist::Leaf>(GetSelf()))
                 : nullptr;
        bodies[i] = boost::dynamic_pointer_cast<Body>(node);
        boost::shared_ptr<zeitgeist::Node> holder =
            boost::dynamic_pointer_cast<zeitgeist::Node>(node);
        // The node itself is taken if it is a Body; otherwise its child of that class is used, so
        // a path may stop at the Transform above.
        if (!bodies[i] && holder) bodies[i] = holder->GetChildOfClass<Body>();
        if (!bodies[i]) {
            GetLog()->Error() << "(Joint) ERROR: '" << GetFullPath() << "' found no body at '"
                              << *paths[i] << "'\n";
            // Nothing has been stored by now, so a failed path leaves the earlier request in force
            // even if the other path was good.
            return false;
        }
    }
    return Attach(bodies[0], bodies[1]);
}

boost::shared_ptr<Body> Joint::GetBody(EBodyIndex index) const {
    // Answers from ODE and not from the request: while a change is pending this can still be the
    // previous body.
    if (!mODEJoint) return boost::shared_ptr<Body>();
    return Body::GetBody(dJointGetBody(mODEJoint, index));
}

bool Joint::IsAttached() const {
    // One body is enough, since the other side is null for a joint to the world.
    return mODEJoint && (dJointGetBody(mODEJoint, 0) || dJointGetBody(mODEJoint, 1));
}

bool Joint::AxesSet() const {
    return mAxisSet[0] || (AxisCount() == 2 && mAxisSet[1]);
}

dBodyID Joint::RequestedBody(int index) const {
    const boost::shared_ptr<Body> body = mRequested[index].lock();
    // Null has three causes here: the world, a removed body, or a body without an ODE body. Judge
    // tells the world from the others through mRequestedWorld.
    return body ? body->GetODEBody() : nullptr;
}

std::string Joint::RequestedText(int index) const {
    if (mRequestedWorld[index]) return "the world";
    const boost::shared_ptr<Body> body = mRequested[index].lock();
    return body ? BodyText(body) : std::string("a body removed since");
}

salt::Vector3f Joint::DefaultAxis(int axis, dBodyID first, dBodyID second) const {
    (void)axis;
    // Both axis numbers get the same direction here, so a joint with two axes has to override this
    // to get a distinct second default.
    return Turned(first ? first : second, salt::Vector3f(1, 0, 0));
}

// Worked out from the poses the bodies have at this moment, so a plan must be used at once. A
// joint that waits gets a new plan in Settle.
Joint::Plan Joint::MakePlan() {
    Plan plan;
    plan.world = GetWorldID();
    plan.bodies[0] = RequestedBody(0);
    plan.bodies[1] = RequestedBody(1);
    const dBodyID first = plan.bodies[0];
    // Given in the first body's frame; ODE's own default lies at its centre, or at the origin
    // when the world comes first.
    const salt::Matrix frame =
        first ? Body::GetBody(first)->GetWorldTransform() : GetParentWorldTransform();
    // An anchor is a point and takes the frame's position and turn, while an axis below takes the
    // turn only. For an unturned body at (2,0,0), the anchor (0,0,1) becomes (2,0,1) but the axis
    // (0,0,1) stays as it is.
    plan.anchor = mAnchorSet ? frame.Transform(mLocalAnchor) : BodyPosition(first);
    for (int axis = 0; axis < 2; ++axis) {
        plan.axes[axis] = mAxisSet[axis] ? frame.Rotate(mLocalAxis[axis])
                                         : DefaultAxis(axis, first, plan.bodies[1]);
    }
    return plan;
}

salt::Vector3f Joint::HoldPoint(const Plan& plan, dBodyID body, dBodyID other) const {
    if (HasAnchor()) return plan.anchor;
    // A fixed joint or slider keeps the offset the bodies have: it holds each where the other
    // is, and a body to the world where it is.
    return other ? BodyPosition(other) : BodyPosition(body);
}

// Reports the first rule broken and changes nothing. The order matters: missing bodies are caught
// before any are measured, and axis lengths before the angle between the axes. It reads the stops
// from mODEJoint, so the joint must be linked.
Joint::Verdict Joint::Judge(const Plan& plan) const {
    using physics::ValueCheck;
    const dBodyID b1 = plan.bodies[0];
    const dBodyID b2 = plan.bodies[1];
    const std::string bodies = RequestedText(0) + " and " + RequestedText(1);
    // ODE would take a body out of the physics for the world.
    for (int i = 0; i < 2; ++i) {
        if (!mRequestedWorld[i] && !plan.bodies[i])
            return {"body", RequestedText(i), "it is not in the physics"};
    }
    for (dBodyID body : {b1, b2}) {
        if (body && dBodyGetWorld(body) != plan.world)
            return {"body", BodyText(body), "it moves in another scene's world"};
    }
    if (NeedsTwoBodies() && (!b1 || !b2))
        return {"bodies", bodies, "the joint connects two bodies, not a body and the world"};

    // Each body holds the anchor as an offset of its own: a far one makes the step fail, and so
    // does one farther out than the body's inertia bears, as a contact there would.
    for (dBodyID body : {b1, b2}) {
        const double distance =
            ValueCheck::Length(HoldPoint(plan, body, body == b1 ? b2 : b1) - BodyPosition(body));
        std::string problem;
        // Written as a negated comparison so that a distance that is not a number fails as well;
        // distance > limit would let it through.
        if (!(distance <= physics::kMaxCoordinate)) {
            problem = "it must be finite and at most " + ValueCheck::Text(physics::kMaxCoordinate) +
                      " m from " + (body ? BodyText(body) : std::string("the origin"));
        } else if (body) {
            // Only a body has inertia to test; for the world the distance limit above is the whole
            // check.
            const std::string lever =
                Body::LeverProblem(Body::GetBody(body)->GetSmallestMoment(), distance);
            if (!lever.empty()) {
                problem = "it lies " + ValueCheck::Text(distance) + " m from the centre of " +
                          BodyText(body) + ", " + lever;
            }
        }
        if (problem.empty()) continue;
        if (!HasAnchor())
            return {"bodies", bodies, "the joint holds each where the other is: " + problem};
        if (mAnchorSet) return {"anchor", ValueCheck::Text(plan.anchor) + " m (world)", problem};
        return {"default anchor", ValueCheck::Text(plan.anchor) + " m (world)",
                problem +
                    "; ODE holds an anchor left unset at the first body's centre, at the "
                    "origin when the world comes first: set the anchor"};
    }

    for (int axis = 0; axis < AxisCount(); ++axis) {
        const salt::Vector3f& a = plan.axes[axis];
        // Stored axes are already unit vectors, but here they have passed through the frame's
        // matrix, so its values are covered by this check as well.
        if (!salt::IsFinite(a) || ValueCheck::Length(a) < physics::kMinAxisLength) {
            return {"axis (world)", ValueCheck::Text(a),
                    "a direction must be finite and not zero in the world"};
        }
    }
    if (AxisCount() == 2 && Parallel(plan.axes[0], plan.axes[1])) {
        const std::string axes =
            ValueCheck::Text(plan.axes[0]) + " and " + ValueCheck::Text(plan.axes[1]);
        if (mAxisSet[0] && mAxisSet[1]) return {"axes (world)", axes, "they must not be parallel"};
        return {std::string(mAxisSet[0] || mAxisSet[1] ? "axes (world, one of them ODE's default)"
                                                       : "default axes (world)"),
                axes,
                "they must not be parallel; ODE's defaults are the first body's x and the second "
                "body's y (the world's y): set both axes"};
    }

    // The pair is judged here because stops arrive one at a time. Going from -10..10 to 20..30 by
    // setting the low one first gives 20 above 10, which leaves the joint pending; the high stop
    // of 30 then makes it sound.
    for (int axis = 0; axis < AxisCount(); ++axis) {
        const dReal low = GetODEParameter(mODEJoint, AxisParameter(dParamLoStop, axis));
        const dReal high = GetODEParameter(mODEJoint, AxisParameter(dParamHiStop, axis));
        if (low <= high) continue;
        return {"stops",
                ValueCheck::Text(low * kRadToDeg) + " deg (low) and " +
                    ValueCheck::Text(high * kRadToDeg) + " deg (high) of axis " +
                    std::to_string(axis),
                "the low stop must not be above the high one (ODE would ignore both)"};
    }
    return Verdict();
}

void Joint::RenewODEJoint() {
    const dJointID old = mODEJoint;
    // The new joint is made while the old one still exists, since its parameters are read from
    // there. The dJointID changes, so a value taken earlier from GetODEJoint must not be used
    // after an attach.
    mODEJoint = CreateODEJoint(GetWorldID());
    for (int group = 0; group < 2; ++group) {
        for (int parameter = 0; parameter < dParamsInGroup; ++parameter) {
            const int number = AxisParameter(parameter, group);
            SetODEParameter(mODEJoint, number, GetODEParameter(old, number));
        }
    }
    // User data and the feedback address belong to the ODE joint and are not among the copied
    // parameters, so they are set again.
    dJointSetData(mODEJoint, this);
    if (mFeedbackEnabled) dJointSetFeedback(mODEJoint, &mFeedback);
    dJointDestroy(old);
    mFresh = true;
}

void Joint::AttachODE(dBodyID first, dBodyID second) {
    // A joint attached before holds the anchor and axes of then, relative to those bodies.
    if (!mFresh) RenewODEJoint();
    mFresh = false;
    // Example: with the first body unturned and the second turned 90 degrees about z, the first
    // body's x is (1,0,0) and the second's y is (-1,0,0), which are parallel.
    if (AxisCount() == 2 &&
        Parallel(DefaultAxis(0, first, second), DefaultAxis(1, first, second))) {
        // ODE's attach derives the joint's rest rotations from its default axes: for parallel
        // ones a hinge-2 joint aborts and a universal one keeps garbage. Sharing one turn, the
        // bodies' x and y are at right angles; the axes handed next replace what it derived.
        const dBodyID turned = first ? first : second;
        // When the world comes first, the one body is turned to match the world itself, whose
        // rotation is the identity.
        const dBodyID other = first ? second : nullptr;
        dMatrix3 own;
        // Copied because dBodyGetRotation returns a pointer into the body, and the call that sets
        // the shared rotation overwrites what it points to.
        std::copy(dBodyGetRotation(turned), dBodyGetRotation(turned) + 12, own);
        dMatrix3 shared;
        if (other) {
            std::copy(dBodyGetRotation(other), dBodyGetRotation(other) + 12, shared);
        } else {
            dRSetIdentity(shared);
        }
        dBodySetRotation(turned, shared);
        dJointAttach(mODEJoint, first, second);
        // Must come before the axes are applied: they are given in world coordinates and ODE
        // stores them relative to the bodies' current rotations.
        dBodySetRotation(turned, own);
    } else {
        dJointAttach(mODEJoint, first, second);
    }
    OnAttached();
}

void Joint::Hand(const Plan& plan) {
    // Compared with what ODE holds, so a joint that Settle detached differs from its plan and is
    // attached again once it is sound.
    if (dJointGetBody(mODEJoint, 0) != plan.bodies[0] ||
        dJointGetBody(mODEJoint, 1) != plan.bodies[1]) {
        AttachODE(plan.bodies[0], plan.bodies[1]);
        // The attach left ODE's defaults in place, so each value the scene set has to be handed
        // again, including those ODE had taken before.
        mAnchorChanged = mAnchorSet;
        mAxesChanged = AxesSet();
    }
    // The axes first: ODE derives a hinge-2's frame from the axes it holds when an anchor is set.
    if (mAxesChanged) ApplyAxes(plan.axes[0], plan.axes[1]);
    if (mAnchorChanged && HasAnchor()) ApplyAnchor(plan.anchor);
    mAnchorChanged = false;
    mAxesChanged = false;
}

Joint::Verdict Joint::HandIfSound() {
    const Plan plan = MakePlan();
    Verdict verdict = Judge(plan);
    // The changed flags are cleared only in Hand. After a failed verdict they stay set, so the
    // next sound plan also delivers the earlier changes.
    if (verdict.rule.empty()) Hand(plan);
    return verdict;
}

void Joint::Update() {
    // Before both link and attach, setters only store their values; OnLink and Attach call this
    // again later.
    if (!mODEJoint || !mAttachAsked) return;
    if (HandIfSound().rule.empty()) {
        // The joint may still be in the World's queue from an earlier failure; clearing the flag
        // turns that Settle into a no-op.
        mPending = false;
        return;
    }
    // ODE keeps what it had until the step: a later setter may still mend the joint.
    if (mPending) return;
    const boost::shared_ptr<World> world = GetWorld();
    if (!world) return;
    // The flag also keeps the joint from being queued twice when several setters fail before one
    // step.
    mPending = true;
    world->AddPendingJoint(boost::static_pointer_cast<Joint>(GetSelf()));
}

void Joint::Settle() {
    if (!mPending) return;
    // Cleared before judging, so that a setter called after a failed Settle can queue the joint
    // again.
    mPending = false;
    if (!mODEJoint || !mAttachAsked) return;
    const Verdict verdict = HandIfSound();
    if (verdict.rule.empty()) return;
    physics::ValueCheck(*this, "Step", "the joint is detached until a change mends it")
        .Refuse(verdict.what, verdict.value, verdict.rule);
    // The ODE joint stays alive with its parameters but holds no body.
    if (IsAttached()) dJointAttach(mODEJoint, nullptr, nullptr);
}

salt::Vector3f Joint::GetAnchor(EBodyIndex index) const {
    (void)index;
    return salt::Vector3f();
}

double Joint::GetAnchorReach(dBodyID body) const {
    if (mPending || !IsAttached() || !body) return -1.0;
    // Any body that is not the first is taken for the second, so the caller must pass one the
    // joint connects.
    const EBodyIndex index = dJointGetBody(mODEJoint, 0) == body ? BI_FIRST : BI_SECOND;
    const dBodyID other = dJointGetBody(mODEJoint, index == BI_FIRST ? 1 : 0);
    // Follows HoldPoint, but with the anchor ODE holds instead of a planned one. For a fixed joint
    // between bodies at (0,0,0) and (3,0,4) the reach is 5 for either; for one to the world it is
    // 0.
    const salt::Vector3f hold =
        HasAnchor() ? GetAnchor(index) : (other ? BodyPosition(other) : BodyPosition(body));
    return physics::ValueCheck::Length(hold - BodyPosition(body));
}

bool Joint::SetLocalAnchor(const salt::Vector3f& anchor, const char* method) {
    const physics::ValueCheck check(*this, method);
    if (!check.Near("anchor", anchor, physics::kMaxCoordinate, "m")) return false;
    // Stored in the local frame, so the value stays valid whichever bodies are attached later.
    mLocalAnchor = anchor;
    mAnchorSet = true;
    mAnchorChanged = true;
    Update();
    return true;
}

bool Joint::CheckAxisNumber(const physics::ValueCheck& check, int axis) const {
    if (axis >= 0 && axis < AxisCount()) return true;
    return check.Refuse("axis number", std::to_string(axis),
                        "the joint has " + std::to_string(AxisCount()) + " axes");
}

bool Joint::SetLocalAxis(int axis, const salt::Vector3f& direction, const char* method) {
    const physics::ValueCheck check(*this, method);
    // The axis number is checked first and stops the chain, since it indexes the two-element
    // arrays below.
    if (!CheckAxisNumber(check, axis) || !check.Direction("axis", direction)) return false;
    mLocalAxis[axis] = Unit(direction);
    mAxisSet[axis] = true;
    mAxesChanged = true;
    Update();
    return true;
}

bool Joint::SetParameter(int parameter, float value) {
    if (!std::isfinite(value)) {
        return physics::ValueCheck(*this, "SetParameter")
            .Refuse("value of parameter " + std::to_string(parameter),
                    physics::ValueCheck::Text(value), "it must be finite");
    }
    // A negative constraint force mixing makes the step's system unsolvable.
    const int kind = parameter % dParamGroup;
    if (value < 0.0f &&
        (kind == dParamCFM || kind == dParamStopCFM || kind == dParamSuspensionCFM)) {
        return physics::ValueCheck(*this, "SetParameter")
            .Refuse("value of parameter " + std::to_string(parameter),
                    physics::ValueCheck::Text(value),
                    "a constraint force mixing must not be negative");
    }
    // An unlinked joint gives false without an error line, and the value is not remembered for
    // later.
    if (!mODEJoint) return false;
    SetODEParameter(mODEJoint, parameter, value);
    return true;
}

float Joint::GetParameter(int parameter) const {
    return mODEJoint ? static_cast<float>(GetODEParameter(mODEJoint, parameter)) : 0.0f;
}

bool Joint::CheckAxisParameter(const char* method, int axis, const char* what, float value,
                               float low, float high, const char* unit) const {
    const physics::ValueCheck check(*this, method);
    return CheckAxisNumber(check, axis) && check.InRange(what, value, low, high, unit);
}

bool Joint::SetMaxMotorForce(int axis, float force) {
    // The upper bound is the largest finite float, so an infinite force is refused.
    return CheckAxisParameter("setMaxMotorForce", axis, "force", force, 0.0f,
                              std::numeric_limits<float>::max(), "N m") &&
           SetParameter(AxisParameter(dParamFMax, axis), force);
}

float Joint::GetMaxMotorForce(int axis) const {
    return axis >= 0 && axis < AxisCount() ? GetParameter(AxisParameter(dParamFMax, axis)) : 0.0f;
}

bool Joint::SetAngularMotorVelocity(int axis, float degPerSec) {
    if (!CheckAxisParameter("SetAngularMotorVelocity", axis, "velocity", degPerSec,
                            -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            "deg/s") ||
        !mODEJoint)
        return false;
    // ODE takes rad/s: 180 deg/s is set as about 3.14159.
    const double radPerSec = static_cast<double>(degPerSec) * kDegToRad;
    return SetParameter(AxisParameter(dParamVel, axis), static_cast<float>(radPerSec));
}

float Joint::GetAngularMotorVelocity(int axis) const {
    // A reader gives 0 for an axis the joint lacks, without the error line a setter would write.
    if (axis < 0 || axis >= AxisCount()) return 0.0f;
    return static_cast<float>(GetParameter(AxisParameter(dParamVel, axis)) * kRadToDeg);
}

bool Joint::SetStopDeg(int axis, float deg, bool low) {
    const char* const method = low ? "setLowStopDeg" : "setHighStopDeg";
    const physics::ValueCheck check(*this, method);
    if (!CheckAxisNumber(check, axis)) return false;
    if (TurningAxes()) {
        // ODE measures a turning axis' angle from -180 to 180 degrees: a stop beyond is never met
        // or always passed, and the stop's push then throws the parts apart.
        if (!check.InRange("angle", deg, -180.0f, 180.0f, "deg")) return false;
    } else if (!(std::fabs(deg * kDegToRad) <= physics::kMaxBodyExtent)) {
        // A sliding axis' stop is a position along it: the value read as degrees and turned into
        // radians is metres.
        return check.Refuse("stop",
                            physics::ValueCheck::Text(deg) + " deg (" +
                                physics::ValueCheck::Text(deg * kDegToRad) + " m)",
                            "a sliding axis' stop must be finite and at most " +
                                physics::ValueCheck::Text(physics::kMaxBodyExtent) +
                                " m from its start");
    }
    // Held by ODE at once, as float radians; the pair is judged with the joint.
    const float rad = static_cast<float>(deg * kDegToRad);
    if (!SetParameter(AxisParameter(low ? dParamLoStop : dParamHiStop, axis), rad)) return false;
    // ODE has the stop already; this call judges the pair, and may queue the joint or hand over a
    // change that this stop has just made sound.
    Update();
    return true;
}

bool Joint::SetLowStopDeg(int axis, float deg) {
    return SetStopDeg(axis, deg, true);
}

bool Joint::SetHighStopDeg(int axis, float deg) {
    return SetStopDeg(axis, deg, false);
}

std::string Joint::StretchedBy(const std::vector<dBodyID>& moved) {
    for (dBodyID body : moved) {
        for (int i = 0; i < dBodyGetNumJoints(body); ++i) {
            const dJointID joint = dBodyGetJoint(body, i);
            // Contact joints live only within a step.
            if (dJointGetType(joint) == dJointTypeContact) continue;
            const dBodyID first = dJointGetBody(joint, 0);
            // Whichever end is not this body; null means the joint holds it to the world.
            const dBodyID other = first == body ? dJointGetBody(joint, 1) : first;
            // A joint with both ends in the list moves as a whole and is not stretched. The world
            // is never in the list, so a joint to it is always reported.
            if (other && std::find(moved.begin(), moved.end(), other) != moved.end()) continue;
            const boost::shared_ptr<Joint> node = GetJoint(joint);
            return "the joint '" + (node ? node->GetFullPath() : std::string()) +
                   "' would be stretched between " + BodyText(body) + " and " + BodyText(other);
        }
    }
    return std::string();
}

bool Joint::SetJointMaxSpeed(int axis, float speed, const char* method) {
    const physics::ValueCheck check(*this, method);
    if (!CheckAxisNumber(check, axis) || !check.Finite("speed", speed, "rad/s")) return false;
    // Only stored here and not passed to ODE; whoever commands the motor has to ask for it. A
    // limit of -3 is kept as 3.
    mMaxSpeed[axis] = std::fabs(speed);
    // A separate flag, because 0 is a valid limit and must differ from none being set.
    mMaxSpeedSet[axis] = true;
    return true;
}

bool Joint::SetJointMaxSpeed1(float speed) {
    return SetJointMaxSpeed(0, speed, "setJointMaxSpeed1");
}

bool Joint::SetJointMaxSpeed2(float speed) {
    return SetJointMaxSpeed(1, speed, "setJointMaxSpeed2");
}

bool Joint::GetJointMaxSpeed1(float& speed) const {
    // Without a limit the caller's variable is left untouched, so it can hold a fallback
    // beforehand.
    if (mMaxSpeedSet[0]) speed = mMaxSpeed[0];
    return mMaxSpeedSet[0];
}

bool Joint::GetJointMaxSpeed2(float& speed) const {
    if (mMaxSpeedSet[1]) speed = mMaxSpeed[1];
    return mMaxSpeedSet[1];
}

void Joint::EnableFeedback(bool enable) {
    mFeedbackEnabled = enable;
    // Zeroed on each call, so forces from before are not read as new ones; until the next step the
    // getters return zero.
    mFeedback = dJointFeedback{};
    if (mODEJoint) dJointSetFeedback(mODEJoint, enable ? &mFeedback : nullptr);
}

salt::Vector3f Joint::GetFeedbackForce(EBodyIndex index) const {
    return ToVector(index == BI_FIRST ? mFeedback.f1 : mFeedback.f2);
}

salt::Vector3f Joint::GetFeedbackTorque(EBodyIndex index) const {
    return ToVector(index == BI_FIRST ? mFeedback.t1 : mFeedback.t2);
}

FUNCTION(Joint, attach) {
    std::string path1;
    std::string path2;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // AdvanceValue moves the iterator, so the paths are read in the order given, and Attach runs
    // only if both could be read.
    return in.GetSize() == 2 && in.AdvanceValue(it, path1) && in.AdvanceValue(it, path2) &&
           obj->Attach(path1, path2);
}

// Runs a script function taking "axis value": the setter (which checks them) with them; false
// for another call.
static bool CallWithAxisValue(Joint* joint, const zeitgeist::ParameterList& in,
                              bool (Joint::*setter)(int, float)) {
    int axis = 0;
    float value = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    // The count must match exactly: a missing or an extra parameter makes the call false before
    // the setter is reached.
    return in.GetSize() == 2 && in.AdvanceValue(it, axis) && in.AdvanceValue(it, value) &&
           (joint->*setter)(axis, value);
}

// Runs a script function taking one float.
static bool CallWithValue(Joint* joint, const zeitgeist::ParameterList& in,
                          bool (Joint::*setter)(float)) {
    float value = 0.0f;
    return in.GetSize() == 1 && in.GetValue(in.begin(), value) && (joint->*setter)(value);
}

FUNCTION(Joint, setMaxMotorForce) {
    return CallWithAxisValue(obj, in, &Joint::SetMaxMotorForce);
}

FUNCTION(Joint, setJointMaxSpeed1) {
    return CallWithValue(obj, in, &Joint::SetJointMaxSpeed1);
}

FUNCTION(Joint, setJointMaxSpeed2) {
    return CallWithValue(obj, in, &Joint::SetJointMaxSpeed2);
}

FUNCTION(Joint, setLowStopDeg) {
    return CallWithAxisValue(obj, in, &Joint::SetLowStopDeg);
}

FUNCTION(Joint, setHighStopDeg) {
    return CallWithAxisValue(obj, in, &Joint::SetHighStopDeg);
}

// Registers the functions scripts can call by name. Motor velocity and feedback are not among
// them, so this class offers those to C++ callers only.
void CLASS(Joint)::DefineClass() {
    AddBaseClass("oxygen/ODEObject");
    DEFINE_FUNCTION(Joint, attach);
    DEFINE_FUNCTION(Joint, setMaxMotorForce);
    DEFINE_FUNCTION(Joint, setJointMaxSpeed1);
    DEFINE_FUNCTION(Joint, setJointMaxSpeed2);
    DEFINE_FUNCTION(Joint, setLowStopDeg);
    DEFINE_FUNCTION(Joint, setHighStopDeg);
}

}  // namespace oxygen
