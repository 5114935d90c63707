#ifndef OXYGEN_PHYSICS_JOINT_H
#define OXYGEN_PHYSICS_JOINT_H

#include <string>
#include <vector>

#include "oxygen/physics/odeobject.h"
#include "oxygen/physics/valuecheck.h"

namespace oxygen {

class Body;

/**
 * An ODE joint between two bodies (or a body and the static world). Made on link; "attach"
 * connects it. Anchors and axes are given in the frame of the first attached body (the moved
 * part, as scene files give them; the Transform above the joint when the first is the world),
 * whichever Transform holds the joint, and may be set before or after the bodies are attached.
 * Angles are reported in degrees (ODE radians * 57.29577951308232, as float), rates in deg/s.
 *
 * A joint is judged as ODE will step it, whatever the order of its setters. A setter refuses
 * (one error line, nothing changed, false) only what is wrong in its own value: a number that
 * is not finite, a zero axis, an anchor farther than physics::kMaxCoordinate in its frame, a
 * stop beyond its range, an axis the joint does not have, a path that leads to no body, one body
 * twice, and the world for a hinge-2 joint. What depends on more than one setter or on the
 * bodies (where the anchor lies from each body and whether its inertia bears it, the axes
 * against each other once turned into the world, the stop pair, the bodies' physics and world)
 * is judged on the whole joint: after each setter, when the joint as it then stands is one ODE
 * can step it is handed to ODE at once; else ODE keeps what it had and the joint is judged
 * again before the next physics step (Settle), where one that still cannot be stepped is
 * detached with one error line naming it, the rule and the values, until a change mends it.
 *
 * What a scene leaves unset is ODE's own default for a joint attached afresh (valuecheck.h):
 * the anchor at the first body's centre (at the origin when the world comes first), a hinge's or
 * slider's axis along the x of the body ODE holds first, a universal or hinge-2 joint's first
 * axis along the first body's x and its second along the second body's y (the world's y for the
 * world). A joint attached again to other bodies starts afresh, keeping its parameters.
 *
 * Script functions (axis 0 is the first axis, 1 the second):
 *   attach path1 path2           bodies by node path, relative to the joint or absolute; a path
 *                                may name a Body or the Transform holding it; "" is the world
 *   setMaxMotorForce axis f      the motor's force limit, N (slider) or N m
 *   setJointMaxSpeed1 v          speed limit of the first axis' motor commands, rad/s (abs)
 *   setJointMaxSpeed2 v          of the second axis
 *   setLowStopDeg axis deg       the joint's lower stop on that axis, degrees (-180 .. 180 for
 *                                a turning axis), not above the upper one when stepped
 *   setHighStopDeg axis deg      the upper stop
 */
class Joint : public ODEObject {
public:
    enum EBodyIndex { BI_FIRST = 0, BI_SECOND = 1 };

    Joint() = default;
    ~Joint() override = default;

    dJointID GetODEJoint() const { return mODEJoint; }
    /** The Joint node of an ODE joint, or null. */
    static boost::shared_ptr<Joint> GetJoint(dJointID joint);

    /** Asks for the bodies (null = the static world) and judges the joint with them; false
        (logged) for none, for one body twice and for a hinge-2 joint to the world. */
    bool Attach(const boost::shared_ptr<Body>& body1, const boost::shared_ptr<Body>& body2);
    /** Attach by node paths (see "attach"); false (logged) when a path leads to no body. */
    bool Attach(const std::string& path1, const std::string& path2);
    /** A body ODE holds the joint to, or null (the world, or not attached). */
    boost::shared_ptr<Body> GetBody(EBodyIndex index) const;

    /** An ODE joint parameter (dParamVel, dParamFMax2, ...; angles in radians); a value that
        is not finite, and a negative constraint force mixing, are refused. The parameter number
        is the caller's to get right: ODE ignores one the joint does not have. */
    bool SetParameter(int parameter, float value);
    float GetParameter(int parameter) const;

    /** The setters of an axis' parameters refuse an axis the joint does not have (see
        AxisCount) and a value that is not finite; a force must not be negative. */
    bool SetMaxMotorForce(int axis, float force);
    float GetMaxMotorForce(int axis) const;
    /** The motor's target velocity, given in deg/s and set in rad/s (converted in double). */
    bool SetAngularMotorVelocity(int axis, float degPerSec);
    /** The motor's target velocity, deg/s. */
    float GetAngularMotorVelocity(int axis) const;
    /** A turning axis' stops lie from -180 to 180 degrees, a sliding axis' (a position, read
        as degrees and turned into radians: metres) within physics::kMaxBodyExtent of its start.
        ODE holds a stop at once; a low stop above the high one is judged with the joint. */
    bool SetLowStopDeg(int axis, float deg);
    bool SetHighStopDeg(int axis, float deg);

    /** Speed limits of motor commands, stored as absolute values; false until set. A limit of
        an axis the joint does not have is refused. */
    bool SetJointMaxSpeed1(float speed);
    bool SetJointMaxSpeed2(float speed);
    bool GetJointMaxSpeed1(float& speed) const;
    bool GetJointMaxSpeed2(float& speed) const;

    /** Asks the step to write the joint's forces and torques (world frame). */
    void EnableFeedback(bool enable);
    bool FeedbackEnabled() const { return mFeedbackEnabled; }
    salt::Vector3f GetFeedbackForce(EBodyIndex index) const;
    salt::Vector3f GetFeedbackTorque(EBodyIndex index) const;

    /** The anchor in the frame of the first body. method names the setter in an error line. */
    bool SetLocalAnchor(const salt::Vector3f& anchor, const char* method = "setAnchor");
    /** An axis (below AxisCount) in the frame of the first body. */
    bool SetLocalAxis(int axis, const salt::Vector3f& direction, const char* method);
    /** The anchor ODE holds on the body of that index, world m; zero for a joint without
        anchors or not attached. */
    virtual salt::Vector3f GetAnchor(EBodyIndex index) const;
    /** How far the joint ODE steps holds body, one it connects, from the body's centre, m (the
        anchor; without anchors the partner's centre, for the world the body's own place); -1
        while not attached or while a change waits for the step's judgement. */
    double GetAnchorReach(dBodyID body) const;
    /** Why moving the bodies moved, and no other, would stretch a joint that holds one of them to
        a body that stays or to the world (naming the joint and the two), or empty. */
    static std::string StretchedBy(const std::vector<dBodyID>& moved);

    /** Before a physics step: a joint whose change was not handed to ODE is judged as it now
        stands, and handed, or detached with one error line. */
    void Settle();

    void OnLink() override;
    void DestroyODEObject() override;

protected:
    virtual dJointID CreateODEJoint(dWorldID world) = 0;
    /** Hands the anchor (world) to ODE. */
    virtual void ApplyAnchor(const salt::Vector3f& anchor) { (void)anchor; }
    /** The number of axes the joint takes: 0, 1 or 2. */
    virtual int AxisCount() const { return 0; }
    /** Hands the axes (world) to ODE, never two parallel ones; a one-axis joint takes the
        first. */
    virtual void ApplyAxes(const salt::Vector3f& first, const salt::Vector3f& second) {
        (void)first;
        (void)second;
    }
    /** The world direction ODE gives an axis of a joint attached afresh to first and second
        (null: the world) that the scene leaves unset: by default the x of the body ODE holds
        first (the second when the first is the world). */
    virtual salt::Vector3f DefaultAxis(int axis, dBodyID first, dBodyID second) const;
    /** Runs after ODE attached the bodies, before the anchor and axes are handed. */
    virtual void OnAttached() {}
    /** True for a joint ODE makes only between two bodies, never a body and the world. */
    virtual bool NeedsTwoBodies() const { return false; }
    /** True for a joint whose axes turn (its stops are angles), false for one that slides. */
    virtual bool TurningAxes() const { return true; }
    /** True for a joint that holds its bodies at an anchor, false for one that keeps their
        offset (fixed, slider). */
    virtual bool HasAnchor() const { return true; }
    /** True once ODE holds the joint to a body. */
    bool IsAttached() const;
    /** A direction in body's frame turned into the world (the world's own for null), in
        double. */
    static salt::Vector3f Turned(dBodyID body, const salt::Vector3f& direction);
    /** Whether two directions are too near parallel to be the two axes of one joint
        (physics::kMinAxisSine). */
    static bool Parallel(const salt::Vector3f& a, const salt::Vector3f& b);

private:
    /** The joint as ODE would step it: the bodies (null: the world) and the anchor and axes in
        world coordinates, set or ODE's defaults. */
    struct Plan {
        dWorldID world;
        dBodyID bodies[2];
        salt::Vector3f anchor;
        salt::Vector3f axes[2];
    };
    /** Why a plan cannot be stepped: an error line's what, value and rule; empty rule: it can. */
    struct Verdict {
        std::string what;
        std::string value;
        std::string rule;
    };

    /** The joint as it now stands, its bodies resolved to what ODE would get. */
    Plan MakePlan();
    Verdict Judge(const Plan& plan) const;
    /** Hands a plan ODE can step: attaches afresh where the bodies change, then the axes and the
        anchor that changed since ODE last took them. */
    void Hand(const Plan& plan);
    /** Judges the joint as it now stands and hands it to ODE if it can be stepped; the verdict
        says why not. */
    Verdict HandIfSound();
    /** Hands the joint to ODE when it can be stepped as it stands, else leaves it to Settle. */
    void Update();
    /** dJointAttach with ODE's defaults at hand: where a two-axis joint's default axes would be
        parallel, ODE's attach (which works from them) runs while the first body shares the
        second's turn, which is put back before the axes are handed. */
    void AttachODE(dBodyID first, dBodyID second);
    /** A fresh ODE joint in place of one attached before, with the same parameters. */
    void RenewODEJoint();
    /** The body of an attach request as ODE would get it: null for the world, and for a body out
        of the physics. */
    dBodyID RequestedBody(int index) const;
    /** An attach request as the error lines name it. */
    std::string RequestedText(int index) const;
    /** Where the plan holds body, whose partner is other (null: the world). */
    salt::Vector3f HoldPoint(const Plan& plan, dBodyID body, dBodyID other) const;
    /** True once a scene set an axis the joint has. */
    bool AxesSet() const;
    /** Refuses (with check's line) an axis number the joint does not have. */
    bool CheckAxisNumber(const physics::ValueCheck& check, int axis) const;
    bool CheckAxisParameter(const char* method, int axis, const char* what, float value, float low,
                            float high, const char* unit) const;
    /** A low or high stop (degrees), checked against its bound. */
    bool SetStopDeg(int axis, float deg, bool low);
    bool SetJointMaxSpeed(int axis, float speed, const char* method);

    // Owned by the World; made in OnLink, freed in DestroyODEObject (or with the World).
    dJointID mODEJoint = nullptr;
    // True while ODE's joint has never been attached: it holds ODE's defaults.
    bool mFresh = true;
    // Forces written by each step while enabled; at a fixed address ODE keeps a pointer to.
    dJointFeedback mFeedback{};
    bool mFeedbackEnabled = false;
    // The bodies "attach" asked for, once asked, and which of them is the world; set by the
    // scene.
    bool mAttachAsked = false;
    boost::weak_ptr<Body> mRequested[2];
    bool mRequestedWorld[2] = {false, false};
    // Anchor in the first body's frame, m, and axes there as unit vectors; set by the scene.
    salt::Vector3f mLocalAnchor;
    salt::Vector3f mLocalAxis[2];
    bool mAnchorSet = false;
    bool mAxisSet[2] = {false, false};
    // Set values ODE has not taken yet (changed, or the joint attached afresh).
    bool mAnchorChanged = false;
    bool mAxesChanged = false;
    // True while a change waits for the judgement before the next step (Settle).
    bool mPending = false;
    // Motor speed limits, rad/s (absolute); set by the scene.
    float mMaxSpeed[2] = {0.0f, 0.0f};
    bool mMaxSpeedSet[2] = {false, false};
};

DECLARE_ABSTRACTCLASS(Joint)

}  // namespace oxygen

#endif
