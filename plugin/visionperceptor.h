#ifndef KORVANTI_PLUGIN_VISIONPERCEPTOR_H
#define KORVANTI_PLUGIN_VISIONPERCEPTOR_H

#include <vector>

#include "oxygen/perceptor.h"
#include "salt/random.h"
#include "salt/vector.h"
#include "zeitgeist/class.h"
#include "zeitgeist/structurecache.h"

namespace oxygen {
class AgentAspect;
class Scene;
class Transform;
}  // namespace oxygen
class AgentState;
class ObjectState;

/**
 * The robot's eye: every ObjectState of the scene (flags, goals, ball, players) in polar form
 * relative to the body part that carries it, as "See", with a fixed calibration offset and
 * normal noise on distance and angles. Angles are taken against the field axes of the robot's
 * team (static sense axes) or against the body part's own axes.
 */
class VisionPerceptor : public oxygen::Perceptor {
public:
    VisionPerceptor();

    /** New noise generators and a new calibration offset; sigmas and range must be finite and
        not negative (else false, logged, nothing changed). */
    bool SetNoiseParams(float distanceSigma, float phiSigma, float thetaSigma,
                        float calibrationRange);
    void SetAddNoise(bool addNoise) { mAddNoise = addNoise; }
    void SetUseRandomNoise(bool useRandomNoise) { mUseRandomNoise = useRandomNoise; }
    void SetSenseMyPos(bool senseMyPos) { mSenseMyPos = senseMyPos; }
    void SetStaticSenseAxis(bool staticAxis) { mStaticSenseAxis = staticAxis; }
    const salt::Vector3f& GetCalibration() const { return mCalibration; }

    void OnLink() override;
    void OnUnlink() override;
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;

private:
    /** One seen object of the current Percept. */
    struct ObjectData {
        boost::shared_ptr<ObjectState> mObject;
        /** Horizontal angle, degrees. */
        float mTheta = 0;
        /** Vertical angle, degrees. */
        float mPhi = 0;
        /** Distance from the observer, m. */
        float mDistance = 0;
        /** Object position minus observer position, m (world axes, later mirrored). */
        salt::Vector3f mRelPos;
    };
    typedef std::vector<ObjectData> TObjectList;
    typedef salt::NormalRNG<double> TNormalRng;

    void CollectObjects(TObjectList& objects);
    void PerceptStaticAxis(oxygen::Predicate& predicate, TObjectList& objects);
    void PerceptAgentAxis(oxygen::Predicate& predicate, TObjectList& objects);
    void ApplyNoise(ObjectData& od);
    void ApplyObjectNoise(ObjectData& od);
    void ApplyFixedNoise(ObjectData& od) const;
    void AppendObject(oxygen::Predicate& predicate, const ObjectData& od) const;
    void AppendMyPos(oxygen::Predicate& predicate) const;

    /** Fixed offset added to every relative position while noise is on, m; drawn by
        SetNoiseParams. */
    salt::Vector3f mCalibration;
    /** Append the robot's own position ("mypos"). */
    bool mSenseMyPos = false;
    /** Standard deviation of the distance noise, percent of the distance. */
    float mDistanceSigma = 0.0965f;
    /** Standard deviation of the horizontal-angle noise, degrees. */
    float mThetaSigma = 0.148f;
    /** Standard deviation of the vertical-angle noise, degrees. */
    float mPhiSigma = 0.1225f;
    /** Bound of the calibration offset per axis, m. */
    float mCalibrationRange = 0.005f;
    bool mAddNoise = true;
    /** Draw noise from the generators below (else the fixed noise). */
    bool mUseRandomNoise = true;
    bool mStaticSenseAxis = true;
    boost::shared_ptr<TNormalRng> mDistanceRng;
    boost::shared_ptr<TNormalRng> mThetaRng;
    boost::shared_ptr<TNormalRng> mPhiRng;
    /** The scene whose objects are seen; set in OnLink. */
    boost::shared_ptr<oxygen::Scene> mActiveScene;
    /** The body part carrying the eye: observer position and, for agent axes, its axes. */
    boost::shared_ptr<oxygen::Transform> mTransformParent;
    boost::shared_ptr<oxygen::AgentAspect> mAgentAspect;
    /** The robot's soccer state (team side); set in OnLink. */
    boost::shared_ptr<AgentState> mAgentState;
    /** The scene's objects, gathered again only once the tree changed shape; cleared in
        OnUnlink. */
    zeitgeist::ChildListCache<ObjectState> mSceneObjects;
    /** The seen objects of the running Percept, kept to spare the allocation each cycle. */
    TObjectList mObjects;
};

DECLARE_CLASS(VisionPerceptor)

#endif
