#include "plugin/visionperceptor.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <list>
#include <typeinfo>

#include "oxygen/agentaspect.h"
#include "oxygen/scene.h"
#include "oxygen/transform.h"
#include "plugin/agentstate.h"
#include "plugin/predicatetext.h"
#include "plugin/soccerbase.h"
#include "plugin/units.h"
#include "zeitgeist/logserver.h"

using salt::Vector3f;

namespace {

// Objects this close to the eye (the robot's own state node) are not reported, m.
const float kMinDistance = 0.1f;

const double kPi = 3.14159265358979323846;

// The streams of the noise model. Distance draws from a copy of the process-wide engine; the
// other streams are seeded from further draws of such a copy, so that no two of them repeat the
// same sequence (angle noise equal to distance noise would be one error, not three).
enum NoiseStream { NS_DISTANCE = 0, NS_PHI = 1, NS_THETA = 2, NS_CALIBRATION = 3 };

salt::RandomEngine StreamEngine(NoiseStream stream) {
    salt::RandomEngine engine = salt::RandomEngine::instance();
    if (stream == NS_DISTANCE) return engine;
    salt::RandomEngine::result_type seed = 0;
    for (int i = 0; i < stream; ++i) seed = engine();
    return salt::RandomEngine(seed);
}

// An angle in radians brought into -pi..pi, stored as float after each step.
float WrapRad(float a) {
    while (a > kPi) a = static_cast<float>(a - 2.0 * kPi);
    while (a < -kPi) a = static_cast<float>(a + 2.0 * kPi);
    return a;
}

}  // namespace

VisionPerceptor::VisionPerceptor() {
    SetPredicateName("See");
    SetNoiseParams(0.0965f, 0.1225f, 0.148f, 0.005f);
}

bool VisionPerceptor::SetNoiseParams(float distanceSigma, float phiSigma, float thetaSigma,
                                     float calibrationRange) {
    // The normal and uniform generators are undefined for negative spreads, and an infinite
    // one would make every later distance and angle infinite or not a number.
    for (const float spread : {distanceSigma, phiSigma, thetaSigma, calibrationRange}) {
        if (!(spread >= 0) || !std::isfinite(spread)) {
            GetLog()->Error()
                << "(VisionPerceptor) ERROR: noise parameters must be finite, not negative\n";
            return false;
        }
    }
    mDistanceSigma = distanceSigma;
    mPhiSigma = phiSigma;
    mThetaSigma = thetaSigma;
    mCalibrationRange = calibrationRange;

    mDistanceRng = boost::make_shared<TNormalRng>(0.0, distanceSigma, StreamEngine(NS_DISTANCE));
    mPhiRng = boost::make_shared<TNormalRng>(0.0, phiSigma, StreamEngine(NS_PHI));
    mThetaRng = boost::make_shared<TNormalRng>(0.0, thetaSigma, StreamEngine(NS_THETA));

    salt::UniformRNG<float> calibration(-calibrationRange, calibrationRange,
                                        StreamEngine(NS_CALIBRATION));
    mCalibration.z() = calibration();
    mCalibration.y() = calibration();
    mCalibration.x() = calibration();
    return true;
}

void VisionPerceptor::OnLink() {
    oxygen::Perceptor::OnLink();
    SoccerBase::GetTransformParent(*this, mTransformParent);
    SoccerBase::GetActiveScene(*this, mActiveScene);

    boost::shared_ptr<oxygen::AgentAspect> aspect =
        FindParentSupportingClass<oxygen::AgentAspect>();
    if (!aspect) {
        GetLog()->Error() << "Error: (RestrictedVisionPerceptor) cannot find AgentAspect.\n";
        return;
    }
    // An aspect inside another aspect is a part of that robot.
    boost::shared_ptr<oxygen::AgentAspect> outer =
        aspect->FindParentSupportingClass<oxygen::AgentAspect>();
    mAgentAspect = outer ? outer : aspect;

    mAgentState.reset();
    std::list<boost::shared_ptr<ObjectState> > states;
    mAgentAspect->ListChildrenSupportingClass<ObjectState>(states);
    for (const auto& state : states) {
        // Exactly an AgentState: a class derived from it is something else's state.
        const ObjectState& object = *state;
        if (typeid(object) == typeid(AgentState)) {
            mAgentState = boost::dynamic_pointer_cast<AgentState>(state);
            break;
        }
    }
    if (!mAgentState) {
        GetLog()->Error() << "Error: (RestrictedVisionPerceptor) cannot find AgentState.\n";
    }
}

void VisionPerceptor::OnUnlink() {
    oxygen::Perceptor::OnUnlink();
    // The noise generators stay: a perceptor linked again keeps seeing with noise.
    mActiveScene.reset();
    mTransformParent.reset();
    mAgentAspect.reset();
    mAgentState.reset();
    mSceneObjects.Clear();
}

bool VisionPerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (!mTransformParent || !mActiveScene || !mAgentState) return false;

    oxygen::Predicate& predicate = predList->AddPredicate();
    predicate.name = GetPredicateName();
    predicate.parameter.Clear();

    CollectObjects(mObjects);
    if (mStaticSenseAxis) {
        PerceptStaticAxis(predicate, mObjects);
    } else {
        PerceptAgentAxis(predicate, mObjects);
    }
    // The records die with the Percept; their room stays for the next one.
    mObjects.clear();
    return true;
}

void VisionPerceptor::CollectObjects(TObjectList& objects) {
    objects.clear();
    const auto states = mSceneObjects.Get(*mActiveScene);
    const Vector3f eye = mTransformParent->GetWorldTransform().Pos();
    objects.reserve(states->size());
    for (const auto& state : *states) {
        boost::shared_ptr<oxygen::Transform> where = state->GetTransformParent();
        if (!where) continue;
        ObjectData od;
        od.mObject = state;
        od.mRelPos = where->GetWorldTransform().Pos() - eye;
        od.mDistance = od.mRelPos.Length();
        objects.push_back(od);
    }
}

void VisionPerceptor::PerceptStaticAxis(oxygen::Predicate& predicate, TObjectList& objects) {
    const TTeamIndex team = mAgentState->GetTeamIndex();
    for (ObjectData& od : objects) {
        od.mRelPos = SoccerBase::MirrorForTeam(od.mRelPos, team);
        if (mAddNoise) od.mRelPos += mCalibration;
        if (od.mRelPos.Length() <= kMinDistance) continue;

        od.mTheta = static_cast<float>(
            static_cast<float>(std::atan2(od.mRelPos.y(), od.mRelPos.x())) * kDegPerRad);
        // The distance before calibration is the one reported; a zero one (possible only with
        // an offset beyond the cut) takes the calibrated length so the angle stays a number.
        const float length = od.mDistance > 0 ? od.mDistance : od.mRelPos.Length();
        const float cosine = std::clamp(od.mRelPos.z() / length, -1.0f, 1.0f);
        od.mPhi = static_cast<float>(90.0 - static_cast<float>(std::acos(cosine) * kDegPerRad));

        ApplyNoise(od);
        AppendObject(predicate, od);
    }
    if (mSenseMyPos) AppendMyPos(predicate);
}

void VisionPerceptor::PerceptAgentAxis(oxygen::Predicate& predicate, TObjectList& objects) {
    const salt::Matrix& pose = mTransformParent->GetWorldTransform();
    const Vector3f xAxis = pose.Right();
    const Vector3f yAxis = pose.Up();
    const Vector3f zAxis = pose.Forward();
    for (ObjectData& od : objects) {
        if (mAddNoise) od.mRelPos += mCalibration;
        if (od.mRelPos.Length() <= kMinDistance) continue;

        const float lx = od.mRelPos.Dot(xAxis);
        const float ly = od.mRelPos.Dot(yAxis);
        const float lz = od.mRelPos.Dot(zAxis);

        // The body part's y axis is straight ahead (theta 0).
        double theta = WrapRad(static_cast<float>(std::atan2(ly, lx))) * kDegPerRad - 90.0;
        while (theta > 180) theta -= 360;
        while (theta < -180) theta += 360;
        od.mTheta = static_cast<float>(theta);

        const float b = WrapRad(static_cast<float>(std::atan2(lz, std::sqrt(lx * lx + ly * ly))));
        od.mPhi = static_cast<float>(b * kDegPerRad);

        ApplyNoise(od);
        AppendObject(predicate, od);
    }
    if (mSenseMyPos) AppendMyPos(predicate);
}

void VisionPerceptor::ApplyNoise(ObjectData& od) {
    if (!mAddNoise) return;
    if (mUseRandomNoise) {
        ApplyObjectNoise(od);
    } else {
        ApplyFixedNoise(od);
    }
}

void VisionPerceptor::ApplyObjectNoise(ObjectData& od) {
    const double n = (*mDistanceRng)();
    od.mDistance = static_cast<float>(od.mDistance + n * od.mDistance / 100.0);
    od.mTheta = static_cast<float>(od.mTheta + (*mThetaRng)());
    od.mPhi = static_cast<float>(od.mPhi + (*mPhiRng)());
}

void VisionPerceptor::ApplyFixedNoise(ObjectData& od) const {
    // While the process-wide engine stays as it is, every call adds the same three values.
    od.mDistance = static_cast<float>(od.mDistance +
                                      TNormalRng(0.0, mDistanceSigma, StreamEngine(NS_DISTANCE))());
    od.mTheta =
        static_cast<float>(od.mTheta + TNormalRng(0.0, mThetaSigma, StreamEngine(NS_THETA))());
    od.mPhi = static_cast<float>(od.mPhi + TNormalRng(0.0, mPhiSigma, StreamEngine(NS_PHI))());
}

void VisionPerceptor::AppendObject(oxygen::Predicate& predicate, const ObjectData& od) const {
    zeitgeist::ParameterList& entry = predicate.parameter.AddList();
    const std::string name = od.mObject->GetPerceptName(PT_DEFAULT);
    entry.AddText(name);
    if (name == "P") {
        zeitgeist::ParameterList& team = entry.AddList();
        team.AddText("team");
        team.AddText(od.mObject->GetPerceptName(PT_TEAM));
    }
    const std::string id = od.mObject->GetID(PT_DEFAULT);
    if (!id.empty()) {
        zeitgeist::ParameterList& idList = entry.AddList();
        idList.AddText("id");
        idList.AddText(id);
    }
    AddVectorList(entry, "pol", Vector3f(od.mDistance, od.mTheta, od.mPhi));
}

void VisionPerceptor::AppendMyPos(oxygen::Predicate& predicate) const {
    const Vector3f pos = SoccerBase::MirrorForTeam(mTransformParent->GetWorldTransform().Pos(),
                                                   mAgentState->GetTeamIndex());
    AddVectorList(predicate.parameter, "mypos", pos);
}

FUNCTION(VisionPerceptor, setNoiseParams) {
    if (in.GetSize() != 4) return false;
    float values[4];
    auto it = in.begin();
    for (float& v : values) {
        if (!in.AdvanceValue(it, v)) return false;
    }
    return obj->SetNoiseParams(values[0], values[1], values[2], values[3]);
}

namespace {

// A flag setter of the script: exactly one bool, else false and nothing changes.
template <void (VisionPerceptor::*Setter)(bool)>
bool SetFlag(VisionPerceptor* obj, const zeitgeist::ParameterList& in) {
    bool flag = false;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), flag)) return false;
    (obj->*Setter)(flag);
    return true;
}

}  // namespace

FUNCTION(VisionPerceptor, addNoise) {
    return SetFlag<&VisionPerceptor::SetAddNoise>(obj, in);
}

FUNCTION(VisionPerceptor, useRandomNoise) {
    return SetFlag<&VisionPerceptor::SetUseRandomNoise>(obj, in);
}

FUNCTION(VisionPerceptor, setSenseMyPos) {
    return SetFlag<&VisionPerceptor::SetSenseMyPos>(obj, in);
}

FUNCTION(VisionPerceptor, setStaticSenseAxis) {
    return SetFlag<&VisionPerceptor::SetStaticSenseAxis>(obj, in);
}

void CLASS(VisionPerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
    DEFINE_FUNCTION(VisionPerceptor, setNoiseParams);
    DEFINE_FUNCTION(VisionPerceptor, addNoise);
    DEFINE_FUNCTION(VisionPerceptor, useRandomNoise);
    DEFINE_FUNCTION(VisionPerceptor, setSenseMyPos);
    DEFINE_FUNCTION(VisionPerceptor, setStaticSenseAxis);
}
