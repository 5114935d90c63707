#include "oxygen/physics/joint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "oxygen/physics/body.h"
#include "oxygen/physics/physicsparams.h"
#include "oxygen/physics/valuecheck.h"
#include "oxygen/transform.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace oxygen {

namespace {
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

// The parameter number of an axis: ODE numbers the second axis' parameters from dParamGroup.
int AxisParameter(int parameter, int axis) {
    return parameter + dParamGroup * axis;
}

// A body as the error lines name it: ODE reads a null body as the static world.
std::string BodyText(dBodyID body) {
    boost::shared_ptr<Body> node = Body::GetBody(body);
    return node ? "'" + node->GetFullPath() + "'" : std::string("the world");
}

// The unit vector along a direction (checked: finite, not zero), normalised in double: the
// squares of large float components overflow a float.
salt::Vector3f Unit(const salt::Vector3f& v) {
    const double x = v.x(), y = v.y(), z = v.z();
    const double length = std::sqrt(x * x + y * y + z * z);
    return salt::Vector3f(static_cast<float>(x / length), static_cast<float>(y / length),
                          static_cast<float>(z / length));
}
}  // namespace

bool Joint::Parallel(const salt::Vector3f& a, const salt::Vector3f& b) {
    // The sine of the angle between them, in double.
    const double ax = a.x(), ay = a.y(), az = a.z(), bx = b.x(), by = b.y(), bz = b.z();
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) /
               (std::sqrt(ax * ax + ay * ay + az * az) * std::sqrt(bx * bx + by * by + bz * bz)) <
           physics::kMinAxisSine;
}

boost::shared_ptr<Joint> Joint::GetJoint(dJointID joint) {
    Joint* node = joint ? static_cast<Joint*>(dJointGetData(joint)) : nullptr;
    return node ? boost::static_pointer_cast<Joint>(node->GetSelf()) : boost::shared_ptr<Joint>();
}

void Joint::OnLink() {
    ODEObject::OnLink();
    if (mODEJoint) return;
    dWorldID world = GetWorldID();
    if (!world) {
        GetLog()->Error() << "(Joint) ERROR: no world to create joint '" << GetName() << "' in\n";
        return;
    }
    mODEJoint = CreateODEJoint(world);
    dJointSetData(mODEJoint, this);
    for (int axis = 0; axis < 2; ++axis) {
        SetParameter(AxisParameter(dParamFudgeFactor, axis),
                     static_cast<float>(physics::kJointFudgeFactor));
    }
    if (mFeedbackEnabled) dJointSetFeedback(mODEJoint, &mFeedback);
}

void Joint::DestroyODEObject() {
    if (!mODEJoint) return;
    dJointDestroy(mODEJoint);
    mODEJoint = nullptr;
}

bool Joint::Attach(const boost::shared_ptr<Body>& body1, const boost::shared_ptr<Body>& body2) {
    if (!mODEJoint) return false;
    // What ODE gets: a body node not (or no longer) in a world's physics is the world to it.
    dBodyID b1 = body1 ? body1->GetODEBody() : nullptr;
    dBodyID b2 = body2 ? body2->GetODEBody() : nullptr;
    if (!b1 && !b2) return false;
    const physics::ValueCheck check(*this, "attach");
    if (b1 == b2) {
        return check.Refuse("bodies", BodyText(b1) + " and " + BodyText(b2),
                            "a joint connects two different bodies");
    }
    const dWorldID world = GetWorldID();
    for (dBodyID body : {b1, b2}) {
        if (body && dBodyGetWorld(body) != world)
            return check.Refuse("body", BodyText(body), "it moves in another scene's world");
    }
    if (NeedsTwoBodies() && (!b1 || !b2)) {
        return check.Refuse("bodies", BodyText(b1) + " and " + BodyText(b2),
                            "the joint connects two bodies, not a body and the world");
    }
    // The anchor and axes are checked for the new bodies before ODE holds any of it.
    const WorldGeometry geometry =
        ToWorld(b1 ? body1->GetWorldTransform() : GetParentWorldTransform());
    if (!CheckWorldGeometry(check, geometry, b1, b2, true, AxesSet())) return false;
    dJointAttach(mODEJoint, b1, b2);
    HandGeometry(geometry, mAnchorSet, AxesSet());
    OnAttached();
    return true;
}

bool Joint::Attach(const std::string& path1, const std::string& path2) {
    boost::shared_ptr<Body> bodies[2];
    const std::string* paths[2] = {&path1, &path2};
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    for (int i = 0; i < 2; ++i) {
        if (paths[i]->empty()) continue;
        boost::shared_ptr<zeitgeist::Leaf> node =
            core ? core->Get(*paths[i], boost::static_pointer_cast<zeitgeist::Leaf>(GetSelf()))
                 : nullptr;
        bodies[i] = boost::dynamic_pointer_cast<Body>(node);
        boost::shared_ptr<zeitgeist::Node> holder =
            boost::dynamic_pointer_cast<zeitgeist::Node>(node);
        if (!bodies[i] && holder) bodies[i] = holder->GetChildOfClass<Body>();
        if (!bodies[i]) {
            GetLog()->Error() << "(Joint) ERROR: '" << GetFullPath() << "' found no body at '"
                              << *paths[i] << "'\n";
            return false;
        }
    }
    return Attach(bodies[0], bodies[1]);
}

boost::shared_ptr<Body> Joint::GetBody(EBodyIndex index) const {
    if (!mODEJoint) return boost::shared_ptr<Body>();
    return Body::GetBody(dJointGetBody(mODEJoint, index));
}

bool Joint::IsAttached() const {
    return mODEJoint && (dJointGetBody(mODEJoint, 0) || dJointGetBody(mODEJoint, 1));
}

salt::Matrix Joint::GetAnchorFrame() const {
    boost::shared_ptr<Body> first = GetBody(BI_FIRST);
    if (first) return first->GetWorldTransform();
    return GetParentWorldTransform();
}

bool Joint::AxesSet() const {
    return mAxisSet[0] || (AxisCount() == 2 && mAxisSet[1]);
}

Joint::WorldGeometry Joint::ToWorld(const salt::Matrix& frame) const {
    WorldGeometry geometry;
    geometry.anchor = frame.Transform(mLocalAnchor);
    for (int axis = 0; axis < 2; ++axis) geometry.axes[axis] = frame.Rotate(LocalAxis(axis));
    return geometry;
}

bool Joint::CheckWorldGeometry(const physics::ValueCheck& check, const WorldGeometry& geometry,
                               dBodyID b1, dBodyID b2, bool hold, bool axes) const {
    if (hold) {
        // Each body holds the anchor as an offset of its own: a far one makes the step fail, and
        // so does one farther out than the body's inertia bears, as a contact there would.
        for (dBodyID body : {b1, b2}) {
            const dBodyID other = body == b1 ? b2 : b1;
            const double distance = physics::ValueCheck::Length(
                HoldPoint(geometry, body, other) -
                (body ? ToVector(dBodyGetPosition(body)) : salt::Vector3f()));
            const std::string problem =
                !(distance <= physics::kMaxCoordinate)
                    ? "it must be finite and at most " +
                          physics::ValueCheck::Text(physics::kMaxCoordinate) + " m from " +
                          (body ? BodyText(body) : std::string("the origin"))
                    : AnchorLeverProblem(body, distance);
            if (problem.empty()) continue;
            if (mAnchorSet) {
                return check.Refuse(
                    "anchor", physics::ValueCheck::Text(geometry.anchor) + " m (world)", problem);
            }
            return check.Refuse("bodies", BodyText(b1) + " and " + BodyText(b2),
                                std::string(HasAnchor() ? "without an anchor of its own the joint "
                                                          "holds each where the other is: "
                                                        : "the joint holds each where the other "
                                                          "is: ") +
                                    problem);
        }
    }
    if (!axes) return true;
    for (int axis = 0; axis < AxisCount(); ++axis)
        if (!check.Direction("axis (world)", geometry.axes[axis])) return false;
    if (AxisCount() == 2 && Parallel(geometry.axes[0], geometry.axes[1])) {
        return check.Refuse("axes (world)",
                            physics::ValueCheck::Text(geometry.axes[0]) + " and " +
                                physics::ValueCheck::Text(geometry.axes[1]),
                            "they must not be parallel");
    }
    return true;
}

std::string Joint::AnchorLeverProblem(dBodyID body, double distance) {
    const boost::shared_ptr<Body> node = Body::GetBody(body);
    const std::string lever =
        node ? Body::LeverProblem(node->GetSmallestMoment(), distance) : std::string();
    if (lever.empty()) return lever;
    return "it lies " + physics::ValueCheck::Text(distance) + " m from the centre of " +
           BodyText(body) + ", " + lever;
}

salt::Vector3f Joint::HoldPoint(const WorldGeometry& geometry, dBodyID body, dBodyID other) const {
    if (HasAnchor() && mAnchorSet) return geometry.anchor;
    if (other) return ToVector(dBodyGetPosition(other));
    // Without an anchor ODE holds a body to the world at the origin; a joint without anchors
    // keeps the place the body had.
    return HasAnchor() || !body ? salt::Vector3f() : ToVector(dBodyGetPosition(body));
}

double Joint::GetAnchorReach(dBodyID body) const {
    if (!IsAttached() || !body) return -1.0;
    const dBodyID first = dJointGetBody(mODEJoint, 0);
    const dBodyID other = first == body ? dJointGetBody(mODEJoint, 1) : first;
    const WorldGeometry geometry = ToWorld(GetAnchorFrame());
    return physics::ValueCheck::Length(HoldPoint(geometry, body, other) -
                                       ToVector(dBodyGetPosition(body)));
}

void Joint::HandGeometry(const WorldGeometry& geometry, bool anchor, bool axes) {
    if (anchor) ApplyAnchor(geometry.anchor);
    if (axes) ApplyAxes(geometry.axes[0], geometry.axes[1]);
}

bool Joint::ApplyGeometry(const physics::ValueCheck& check, bool anchor, bool axes) {
    if (!IsAttached()) return true;
    anchor = anchor && mAnchorSet;
    axes = axes && AxesSet();
    const WorldGeometry geometry = ToWorld(GetAnchorFrame());
    if (!CheckWorldGeometry(check, geometry, dJointGetBody(mODEJoint, 0),
                            dJointGetBody(mODEJoint, 1), anchor, axes))
        return false;
    HandGeometry(geometry, anchor, axes);
    return true;
}

salt::Vector3f Joint::LocalAxis(int axis) const {
    if (mAxisSet[axis]) return mLocalAxis[axis];
    const salt::Vector3f fallback = axis == 0 ? salt::Vector3f(1, 0, 0) : salt::Vector3f(0, 1, 0);
    const int other = 1 - axis;
    if (mAxisSet[other] && Parallel(fallback, mLocalAxis[other])) return salt::Vector3f(0, 0, 1);
    return fallback;
}

bool Joint::SetLocalAnchor(const salt::Vector3f& anchor, const char* method) {
    const physics::ValueCheck check(*this, method);
    if (!check.Near("anchor", anchor, physics::kMaxCoordinate, "m")) return false;
    const salt::Vector3f before = mLocalAnchor;
    const bool wasSet = mAnchorSet;
    mLocalAnchor = anchor;
    mAnchorSet = true;
    if (ApplyGeometry(check, true, false)) return true;
    mLocalAnchor = before;
    mAnchorSet = wasSet;
    return false;
}

bool Joint::CheckAxisNumber(const physics::ValueCheck& check, int axis) const {
    if (axis >= 0 && axis < AxisCount()) return true;
    return check.Refuse("axis number", std::to_string(axis),
                        "the joint has " + std::to_string(AxisCount()) + " axes");
}

bool Joint::SetLocalAxis(int axis, const salt::Vector3f& direction, const char* method) {
    const physics::ValueCheck check(*this, method);
    if (!CheckAxisNumber(check, axis) || !check.Direction("axis", direction)) return false;
    const salt::Vector3f unit = Unit(direction);
    const int other = 1 - axis;
    if (AxisCount() == 2 && mAxisSet[other] && Parallel(unit, mLocalAxis[other])) {
        return check.Refuse(
            "axis", physics::ValueCheck::Text(direction),
            "it is parallel to the other axis " + physics::ValueCheck::Text(mLocalAxis[other]));
    }
    const salt::Vector3f before = mLocalAxis[axis];
    const bool wasSet = mAxisSet[axis];
    mLocalAxis[axis] = unit;
    mAxisSet[axis] = true;
    if (ApplyGeometry(check, false, true)) return true;
    mLocalAxis[axis] = before;
    mAxisSet[axis] = wasSet;
    return false;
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
    if (!mODEJoint) return false;
    switch (dJointGetType(mODEJoint)) {
        case dJointTypeHinge:
            dJointSetHingeParam(mODEJoint, parameter, value);
            break;
        case dJointTypeHinge2:
            dJointSetHinge2Param(mODEJoint, parameter, value);
            break;
        case dJointTypeUniversal:
            dJointSetUniversalParam(mODEJoint, parameter, value);
            break;
        case dJointTypeSlider:
            dJointSetSliderParam(mODEJoint, parameter, value);
            break;
        case dJointTypeBall:
            dJointSetBallParam(mODEJoint, parameter, value);
            break;
        case dJointTypeFixed:
            dJointSetFixedParam(mODEJoint, parameter, value);
            break;
        default:
            break;
    }
    return true;
}

float Joint::GetParameter(int parameter) const {
    if (!mODEJoint) return 0.0f;
    switch (dJointGetType(mODEJoint)) {
        case dJointTypeHinge:
            return static_cast<float>(dJointGetHingeParam(mODEJoint, parameter));
        case dJointTypeHinge2:
            return static_cast<float>(dJointGetHinge2Param(mODEJoint, parameter));
        case dJointTypeUniversal:
            return static_cast<float>(dJointGetUniversalParam(mODEJoint, parameter));
        case dJointTypeSlider:
            return static_cast<float>(dJointGetSliderParam(mODEJoint, parameter));
        case dJointTypeBall:
            return static_cast<float>(dJointGetBallParam(mODEJoint, parameter));
        case dJointTypeFixed:
            return static_cast<float>(dJointGetFixedParam(mODEJoint, parameter));
        default:
            return 0.0f;
    }
}

bool Joint::CheckAxisParameter(const char* method, int axis, const char* what, float value,
                               float low, float high, const char* unit) const {
    const physics::ValueCheck check(*this, method);
    return CheckAxisNumber(check, axis) && check.InRange(what, value, low, high, unit);
}

bool Joint::SetMaxMotorForce(int axis, float force) {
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
    const double radPerSec = static_cast<double>(degPerSec) * kDegToRad;
    return SetParameter(AxisParameter(dParamVel, axis), static_cast<float>(radPerSec));
}

float Joint::GetAngularMotorVelocity(int axis) const {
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
    // ODE ignores crossed stops (the joint would move freely); they are compared as ODE holds
    // them, so that equal stops lock the joint.
    const float rad = static_cast<float>(deg * kDegToRad);
    const float otherRad = GetParameter(AxisParameter(low ? dParamHiStop : dParamLoStop, axis));
    if (mODEJoint && (low ? rad > otherRad : rad < otherRad)) {
        return check.Refuse("angle", physics::ValueCheck::Text(deg) + " deg",
                            std::string("it must not be ") +
                                (low ? "above the high" : "below the low") + " stop, " +
                                physics::ValueCheck::Text(otherRad * kRadToDeg) + " deg");
    }
    return SetParameter(AxisParameter(low ? dParamLoStop : dParamHiStop, axis), rad);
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
            const dBodyID other = first == body ? dJointGetBody(joint, 1) : first;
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
    mMaxSpeed[axis] = std::fabs(speed);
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
    if (mMaxSpeedSet[0]) speed = mMaxSpeed[0];
    return mMaxSpeedSet[0];
}

bool Joint::GetJointMaxSpeed2(float& speed) const {
    if (mMaxSpeedSet[1]) speed = mMaxSpeed[1];
    return mMaxSpeedSet[1];
}

void Joint::EnableFeedback(bool enable) {
    mFeedbackEnabled = enable;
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
