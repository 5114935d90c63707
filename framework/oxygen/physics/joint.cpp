#include "oxygen/physics/joint.h"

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

bool ValidAxis(int axis) {
    return axis == 0 || axis == 1 || axis == 2;
}

std::string BodyText(const boost::shared_ptr<Body>& body) {
    return body ? "'" + body->GetFullPath() + "'" : std::string("the world");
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
    dBodyID b1 = body1 ? body1->GetODEBody() : nullptr;
    dBodyID b2 = body2 ? body2->GetODEBody() : nullptr;
    if (!b1 && !b2) return false;
    const physics::ValueCheck check(*this, "attach");
    if (b1 == b2) {
        return check.Refuse("bodies", BodyText(body1) + " and " + BodyText(body2),
                            "a joint connects two different bodies");
    }
    const dWorldID world = GetWorldID();
    for (const auto& body : {body1, body2}) {
        if (body && body->GetODEBody() && dBodyGetWorld(body->GetODEBody()) != world)
            return check.Refuse("body", BodyText(body), "it moves in another scene's world");
    }
    dJointAttach(mODEJoint, b1, b2);
    ApplyGeometry();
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

bool Joint::CanApplyGeometry() const {
    return mODEJoint && (dJointGetBody(mODEJoint, 0) || dJointGetBody(mODEJoint, 1));
}

salt::Matrix Joint::GetAnchorFrame() const {
    boost::shared_ptr<Body> first = GetBody(BI_FIRST);
    if (first) return first->GetWorldTransform();
    return GetParentWorldTransform();
}

void Joint::ApplyGeometry() {
    if (!CanApplyGeometry()) return;
    const salt::Matrix frame = GetAnchorFrame();
    if (mAnchorSet) ApplyAnchor(frame.Transform(mLocalAnchor));
    if (mAxisSet[0] || (AxisCount() == 2 && mAxisSet[1]))
        ApplyAxes(frame.Rotate(LocalAxis(0)), frame.Rotate(LocalAxis(1)));
}

salt::Vector3f Joint::LocalAxis(int axis) const {
    if (mAxisSet[axis]) return mLocalAxis[axis];
    const salt::Vector3f fallback = axis == 0 ? salt::Vector3f(1, 0, 0) : salt::Vector3f(0, 1, 0);
    const int other = 1 - axis;
    if (mAxisSet[other] && Parallel(fallback, mLocalAxis[other])) return salt::Vector3f(0, 0, 1);
    return fallback;
}

bool Joint::SetLocalAnchor(const salt::Vector3f& anchor, const char* method) {
    if (!physics::ValueCheck(*this, method).Near("anchor", anchor, physics::kMaxCoordinate, "m"))
        return false;
    mLocalAnchor = anchor;
    mAnchorSet = true;
    ApplyGeometry();
    return true;
}

bool Joint::SetLocalAxis(int axis, const salt::Vector3f& direction, const char* method) {
    const physics::ValueCheck check(*this, method);
    if (axis < 0 || axis >= AxisCount()) {
        return check.Refuse("axis number", std::to_string(axis),
                            "the joint has " + std::to_string(AxisCount()) + " axes");
    }
    if (!check.Direction("axis", direction)) return false;
    const int other = 1 - axis;
    if (AxisCount() == 2 && mAxisSet[other] && Parallel(direction, mLocalAxis[other])) {
        return check.Refuse(
            "axis", physics::ValueCheck::Text(direction),
            "it is parallel to the other axis " + physics::ValueCheck::Text(mLocalAxis[other]));
    }
    mLocalAxis[axis] = direction;
    mAxisSet[axis] = true;
    ApplyGeometry();
    return true;
}

bool Joint::SetParameter(int parameter, float value) {
    if (!std::isfinite(value)) {
        return physics::ValueCheck(*this, "SetParameter")
            .Refuse("value of parameter " + std::to_string(parameter),
                    physics::ValueCheck::Text(value), "it must be finite");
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
                               float low, const char* unit) const {
    const physics::ValueCheck check(*this, method);
    if (!ValidAxis(axis))
        return check.Refuse("axis number", std::to_string(axis), "it must be 0, 1 or 2");
    return check.InRange(what, value, low, std::numeric_limits<float>::max(), unit);
}

bool Joint::SetMaxMotorForce(int axis, float force) {
    return CheckAxisParameter("setMaxMotorForce", axis, "force", force, 0.0f, "N m") &&
           SetParameter(AxisParameter(dParamFMax, axis), force);
}

float Joint::GetMaxMotorForce(int axis) const {
    return ValidAxis(axis) ? GetParameter(AxisParameter(dParamFMax, axis)) : 0.0f;
}

bool Joint::SetAngularMotorVelocity(int axis, float degPerSec) {
    if (!CheckAxisParameter("SetAngularMotorVelocity", axis, "velocity", degPerSec,
                            -std::numeric_limits<float>::max(), "deg/s") ||
        !mODEJoint)
        return false;
    const double radPerSec = static_cast<double>(degPerSec) * kDegToRad;
    return SetParameter(AxisParameter(dParamVel, axis), static_cast<float>(radPerSec));
}

float Joint::GetAngularMotorVelocity(int axis) const {
    if (!ValidAxis(axis)) return 0.0f;
    return static_cast<float>(GetParameter(AxisParameter(dParamVel, axis)) * kRadToDeg);
}

bool Joint::SetLowStopDeg(int axis, float deg) {
    return CheckAxisParameter("setLowStopDeg", axis, "angle", deg,
                              -std::numeric_limits<float>::max(), "deg") &&
           SetParameter(AxisParameter(dParamLoStop, axis), static_cast<float>(deg * kDegToRad));
}

bool Joint::SetHighStopDeg(int axis, float deg) {
    return CheckAxisParameter("setHighStopDeg", axis, "angle", deg,
                              -std::numeric_limits<float>::max(), "deg") &&
           SetParameter(AxisParameter(dParamHiStop, axis), static_cast<float>(deg * kDegToRad));
}

bool Joint::SetJointMaxSpeed1(float speed) {
    if (!physics::ValueCheck(*this, "setJointMaxSpeed1").Finite("speed", speed, "rad/s"))
        return false;
    mMaxSpeed[0] = std::fabs(speed);
    mMaxSpeedSet[0] = true;
    return true;
}

bool Joint::SetJointMaxSpeed2(float speed) {
    if (!physics::ValueCheck(*this, "setJointMaxSpeed2").Finite("speed", speed, "rad/s"))
        return false;
    mMaxSpeed[1] = std::fabs(speed);
    mMaxSpeedSet[1] = true;
    return true;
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
