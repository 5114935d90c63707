#ifndef KORVANTI_SKILL_ACTION_H
#define KORVANTI_SKILL_ACTION_H

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "salt/matrix.h"
#include "salt/vector.h"
#include "zeitgeist/class.h"
#include "zeitgeist/core.h"
#include "zeitgeist/leaf.h"
#include "zeitgeist/logserver.h"

class WorldModel;
class OppModel;
class Kinematics;

// Number of hinge joints; joint arrays are indexed by TJointId 1..22 and leave element 0 alone.
constexpr int kJointCount = 22;

// The skills convert between degrees and radians with this value of pi.
constexpr double kPi = 3.14159265358979323846;

// Turns a plane vector by an angle in degrees (the skills' own rotation, not Rotate2D).
salt::Vector2f RotateByAngle(const salt::Vector2f& in, float angleDeg);

// Fall type from the body's roll in degrees: 1 below -10, 2 above 10, else 0.
int ClassifyFall(float angleDeg);

// Wraps an angle in degrees into [-180, 180] the shorter way. A value that is not finite has no
// direction and gives NaN; a huge one is first reduced by whole turns, so the steps stay few.
template <typename T>
T WrapAngle180(T a) {
    if (!std::isfinite(a)) {
        return std::numeric_limits<T>::quiet_NaN();
    }
    if (std::fabs(a) > T(3600)) {
        a = std::fmod(a, T(360));
    }
    while (a > T(180)) {
        a -= T(360);
    }
    while (a < T(-180)) {
        a += T(360);
    }
    return a;
}

// One key-frame entry: a joint (TJointId), its target angle in degrees and the speed limit.
struct JointTarget {
    int id;
    float target;
    float maxVel;
};

// Base of every motion skill: reads the joint angles before the skill's step, offers the
// velocity laws, the head controller and the leg kinematics calls, and writes the joint
// effector text after the step.
class Action : public zeitgeist::Leaf {
public:
    Action();
    ~Action() override;

    void OnLink() override;
    void OnUnlink() override;

    // Refreshes mJointAngle from the world model and clears mJointVel.
    virtual void ReadJointAngles();
    // One control step of the skill: sets mJointVel for the joints it drives.
    virtual void Execute() = 0;
    // The 22 joint effectors of this cycle: legs, arms, head.
    virtual std::string GetCommand();
    // (Re)starts the skill with the decision's parameter.
    virtual void SetParam(const boost::any& param) = 0;
    // Current angle of a joint in degrees; -1000 for an id outside 1..22.
    virtual float GetJointAngle(int id);
    virtual bool IsFinished();
    // A new parameter while the same action keeps running; only WalkTo takes it.
    virtual void UpdateParam(const boost::any& param);

    // Plain velocity law: maxVel limits the angle error (degrees) it acts on.
    static float CalculateVel(float current, float target, float maxVel);

    // Set by the decision step to ask the running skill to stop; cleared by WalkTo::SetParam.
    bool mStopRequest;

protected:
    // The node at an absolute path if it is a T, else empty.
    template <class T>
    boost::shared_ptr<T> FindPartner(const std::string& path) const {
        const boost::shared_ptr<zeitgeist::Core> core = GetCore();
        return core ? boost::dynamic_pointer_cast<T>(core->Get(path)) : boost::shared_ptr<T>();
    }
    void MoveJoint(int id, float target, float maxVel);
    // MoveJoint for every entry, in order.
    void MoveJoints(std::initializer_list<JointTarget> pose);
    float CalculateVelWalk(int id, float current, float target, float maxVel);
    void MoveJointWalk(int id, float target, float maxVel);
    float CalculateVelKick(int id, float current, float target, float maxVel);
    void MoveJointKick(int id, float target, float maxVel);
    // Both legs toward the crouched stance; k scales the speed limits of the three pitch joints.
    void MoveToStance(float k);
    // Tracks the object with the head, or sweeps for it while it or the landmarks are lost.
    void MoveHead(bool forceSearch, int objectId);
    bool SolveLegIK(const salt::Matrix& hip, const salt::Matrix& foot, bool left);
    bool SolveFootIK(const salt::Vector3f& footVel, const salt::Vector3f& footAngVel, bool left);
    salt::Vector2f RotateByBodyYaw(const salt::Vector2f& in);

    // Partners from the agent directory, bound in OnLink.
    boost::shared_ptr<WorldModel> mWM;
    boost::shared_ptr<OppModel> mOppModel;
    boost::shared_ptr<Kinematics> mIK;

    // Joint angles in degrees as the skill sees them (legs swapped when mirrored), by TJointId.
    float mJointAngle[kJointCount + 1];
    // Joint velocities commanded this cycle, by TJointId; zeroed by ReadJointAngles.
    float mJointVel[kJointCount + 1];
    // Simulation time (s) of the last ReadJointAngles.
    float mReadTime;
    // Run the skill for the other side: leg angles and leg velocities are swapped.
    bool mMirror;
    bool mFinished;

    // Head controller state, kept across activations.
    // Tenth-of-a-second digit of the last landmark sample; -1 before the first.
    int mSampleTenth;
    // Landmark-count samples (0..3), newest first, at most 10.
    std::vector<int> mLandmarkHistory;
    // Head-yaw velocity of the previous sweep step.
    float mScanLastVel;
    // The tracked object was seen, or the sweep has not reversed twice since; read by WalkTo.
    bool mObjectKnown;
    // Sweep reversals since the tracked object was last seen.
    int mScanTurns;

    // Leg angles in radians (order yaw-pitch, roll, hip pitch, knee, ankle pitch, ankle roll),
    // handed to and returned by the leg kinematics.
    float mLeftLegAngles[6];
    float mRightLegAngles[6];
    // Leg joint velocities from the foot velocity solution.
    float mLeftFootAngles[6];
    float mRightFootAngles[6];

private:
    // Velocity law over the joint's last four angles with gains g and h.
    float CalculateVelHistory(int id, float current, float target, float maxVel, float g, float h);
    void SweepHead(bool seen);
    void TrackHead(float theta, float phi);
};

DECLARE_ABSTRACTCLASS(Action)

#endif
