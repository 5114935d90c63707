#include "oxygen/physics/joint.h"

#include <cmath>
#include <limits>

#include "oxygen/physics/body.h"
#include "oxygen/physics/physicsparams.h"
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
}  // namespace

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
    for (int axis = 0; axis < 2; ++axis)
        if (mAxisSet[axis]) ApplyAxis(axis, frame.Rotate(mLocalAxis[axis]));
}

void Joint::SetLocalAnchor(const salt::Vector3f& anchor) {
    mLocalAnchor = anchor;
    mAnchorSet = true;
    ApplyGeometry();
}

void Joint::SetLocalAxis(int axis, const salt::Vector3f& direction) {
    if (axis < 0 || axis > 1) return;
    mLocalAxis[axis] = direction;
    mAxisSet[axis] = true;
    ApplyGeometry();
}

void Joint::SetParameter(int parameter, float value) {
    if (!mODEJoint) return;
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

void Joint::SetMaxMotorForce(int axis, float force) {
    if (ValidAxis(axis) && std::isfinite(force) && force >= 0.0f)
        SetParameter(AxisParameter(dParamFMax, axis), force);
}

float Joint::GetMaxMotorForce(int axis) const {
    return ValidAxis(axis) ? GetParameter(AxisParameter(dParamFMax, axis)) : 0.0f;
}

void Joint::SetAngularMotorVelocity(int axis, float degPerSec) {
    if (!ValidAxis(axis) || !mODEJoint) return;
    const double radPerSec = static_cast<double>(degPerSec) * kDegToRad;
    SetParameter(AxisParameter(dParamVel, axis), static_cast<float>(radPerSec));
}

float Joint::GetAngularMotorVelocity(int axis) const {
    if (!ValidAxis(axis)) return 0.0f;
    return static_cast<float>(GetParameter(AxisParameter(dParamVel, axis)) * kRadToDeg);
}

void Joint::SetLowStopDeg(int axis, float deg) {
    if (ValidAxis(axis) && std::isfinite(deg))
        SetParameter(AxisParameter(dParamLoStop, axis), static_cast<float>(deg * kDegToRad));
}

void Joint::SetHighStopDeg(int axis, float deg) {
    if (ValidAxis(axis) && std::isfinite(deg))
        SetParameter(AxisParameter(dParamHiStop, axis), static_cast<float>(deg * kDegToRad));
}

void Joint::SetJointMaxSpeed1(float speed) {
    mMaxSpeed[0] = std::fabs(speed);
    mMaxSpeedSet[0] = true;
}

void Joint::SetJointMaxSpeed2(float speed) {
    mMaxSpeed[1] = std::fabs(speed);
    mMaxSpeedSet[1] = true;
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

// Runs a script function taking "axis value": the setter with them; false (nothing set) for
// another call or an axis or value out of range.
static bool CallWithAxisValue(Joint* joint, const zeitgeist::ParameterList& in,
                              void (Joint::*setter)(int, float), float minValue) {
    int axis = 0;
    float value = 0.0f;
    zeitgeist::ParameterList::TIterator it = in.begin();
    if (in.GetSize() != 2 || !in.AdvanceValue(it, axis) || !in.AdvanceValue(it, value) ||
        !ValidAxis(axis) || !std::isfinite(value) || value < minValue)
        return false;
    (joint->*setter)(axis, value);
    return true;
}

// Runs a script function taking one finite float.
static bool CallWithValue(Joint* joint, const zeitgeist::ParameterList& in,
                          void (Joint::*setter)(float)) {
    float value = 0.0f;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), value) || !std::isfinite(value)) return false;
    (joint->*setter)(value);
    return true;
}

FUNCTION(Joint, setMaxMotorForce) {
    return CallWithAxisValue(obj, in, &Joint::SetMaxMotorForce, 0.0f);
}

FUNCTION(Joint, setJointMaxSpeed1) {
    return CallWithValue(obj, in, &Joint::SetJointMaxSpeed1);
}

FUNCTION(Joint, setJointMaxSpeed2) {
    return CallWithValue(obj, in, &Joint::SetJointMaxSpeed2);
}

FUNCTION(Joint, setLowStopDeg) {
    return CallWithAxisValue(obj, in, &Joint::SetLowStopDeg, -std::numeric_limits<float>::max());
}

FUNCTION(Joint, setHighStopDeg) {
    return CallWithAxisValue(obj, in, &Joint::SetHighStopDeg, -std::numeric_limits<float>::max());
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
