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
 * part, as scene files give them; the Transform above the joint when the first is the world)
 * and may be set before the bodies are attached: they take effect when attached. Angles are
 * reported in degrees (ODE radians * 57.29577951308232, as float), rates in deg/s.
 *
 * Until the scene sets it, an axis is the joint's default: the first axis x, the second y, or z
 * where that default would be parallel to the other axis a scene set. An axis is kept as a unit
 * vector, normalised in double where it is set, so that no turn into world coordinates can
 * overflow it.
 *
 * What ODE cannot take is refused with one error line (valuecheck.h), keeping what was there:
 * attaching one body twice, a body of another scene's world, or a hinge-2 joint to one body; an
 * anchor farther than physics::kMaxCoordinate; a zero axis, the two axes of a universal or hinge-2
 * joint parallel; a value for an axis the joint does not have; and any value that is not finite.
 * The anchor and axes are checked again as ODE gets them, in world coordinates: the anchor within
 * physics::kMaxCoordinate of each body the joint connects (of the origin for the world) and no
 * farther from a body's centre than its inertia bears (Body::LeastMoment), the axes directions,
 * not parallel. A joint without an anchor of its own holds each body where the other is (to the
 * world: at the origin; a slider and a fixed joint keep the offset the bodies had): the distance
 * of the two bodies is checked the same way when it is attached.
 *
 * Script functions (axis 0 is the first axis, 1 the second):
 *   attach path1 path2           bodies by node path, relative to the joint or absolute; a path
 *                                may name a Body or the Transform holding it; "" is the world
 *   setMaxMotorForce axis f      the motor's force limit, N (slider) or N m
 *   setJointMaxSpeed1 v          speed limit of the first axis' motor commands, rad/s (abs)
 *   setJointMaxSpeed2 v          of the second axis
 *   setLowStopDeg axis deg       the joint's lower stop on that axis, degrees (-180 .. 180 for
 *                                a turning axis), not above the upper one
 *   setHighStopDeg axis deg      the upper stop, not below the lower one
 */
class Joint : public ODEObject {
public:
    enum EBodyIndex { BI_FIRST = 0, BI_SECOND = 1 };

    Joint() = default;
    ~Joint() override = default;

    dJointID GetODEJoint() const { return mODEJoint; }
    /** The Joint node of an ODE joint, or null. */
    static boost::shared_ptr<Joint> GetJoint(dJointID joint);

    /** Connects the bodies (null = the static world) and applies the stored anchor and axes;
        false without an ODE joint, when both are null, and (logged) for one body twice or a body
        of another world. */
    bool Attach(const boost::shared_ptr<Body>& body1, const boost::shared_ptr<Body>& body2);
    /** Attach by node paths (see "attach"); false (logged) when a path leads to no body. */
    bool Attach(const std::string& path1, const std::string& path2);
    /** An attached body, or null (the world, or not attached). */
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
        as degrees and turned into radians: metres) within physics::kMaxBodyExtent of its start;
        a low stop above the high one, or a high one below the low one, is refused. */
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

    /** The anchor in the frame of the first body; applied when attached. method names the
        setter in an error line. */
    bool SetLocalAnchor(const salt::Vector3f& anchor, const char* method = "setAnchor");
    /** An axis (below AxisCount) in the frame of the first body; applied when attached. */
    bool SetLocalAxis(int axis, const salt::Vector3f& direction, const char* method);
    /** How far the joint holds body, one it connects, from the body's centre, m (see
        HoldPoint); -1 while not attached. */
    double GetAnchorReach(dBodyID body) const;
    /** Why moving the bodies moved, and no other, would stretch a joint that holds one of them to
        a body that stays or to the world (naming the joint and the two), or empty. */
    static std::string StretchedBy(const std::vector<dBodyID>& moved);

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
    /** Runs after the bodies were attached and the anchor and axes applied. */
    virtual void OnAttached() {}
    /** True for a joint ODE makes only between two bodies, never a body and the world. */
    virtual bool NeedsTwoBodies() const { return false; }
    /** True for a joint whose axes turn (its stops are angles), false for one that slides. */
    virtual bool TurningAxes() const { return true; }
    /** True for a joint that holds its bodies at an anchor, false for one that keeps their
        offset (fixed, slider). */
    virtual bool HasAnchor() const { return true; }
    /** A world point or direction from the frame anchors and axes are given in. */
    salt::Matrix GetAnchorFrame() const;
    /** Whether two directions are too near parallel to be the two axes of one joint
        (physics::kMinAxisSine). */
    static bool Parallel(const salt::Vector3f& a, const salt::Vector3f& b);

private:
    /** The anchor and axes as ODE gets them: world coordinates. */
    struct WorldGeometry {
        salt::Vector3f anchor;
        salt::Vector3f axes[2];
    };

    /** True once the joint connects a body: ODE then takes anchors and axes. */
    bool IsAttached() const;
    /** The stored anchor and axes in world coordinates, for a first body (or frame) at frame. */
    WorldGeometry ToWorld(const salt::Matrix& frame) const;
    /** Whether ODE can take geometry in a joint of b1 and b2 (null: the world): where each body
        is held (hold) and the axes, where asked for; refused with check's line. */
    bool CheckWorldGeometry(const physics::ValueCheck& check, const WorldGeometry& geometry,
                            dBodyID b1, dBodyID b2, bool hold, bool axes) const;
    /** Where the joint holds body, whose partner is other (null: the world): the anchor, or
        without one the partner's centre (the world's origin, or for a joint without anchors the
        body's own place). */
    salt::Vector3f HoldPoint(const WorldGeometry& geometry, dBodyID body, dBodyID other) const;
    /** Why body's inertia does not bear an anchor distance m from its centre (an error line's
        rule), or empty when it does. */
    static std::string AnchorLeverProblem(dBodyID body, double distance);
    /** Hands the anchor and the axes, where asked for, to ODE. */
    void HandGeometry(const WorldGeometry& geometry, bool anchor, bool axes);
    /** Checks and hands the stored anchor and axes, where asked for, to an attached joint; false
        (with check's line, nothing handed) for geometry ODE cannot take. */
    bool ApplyGeometry(const physics::ValueCheck& check, bool anchor, bool axes);
    /** True once a scene set an axis that ODE takes. */
    bool AxesSet() const;
    /** An axis in the first body's frame: the one set, else the default (see above). */
    salt::Vector3f LocalAxis(int axis) const;
    /** Refuses (with check's line) an axis number the joint does not have. */
    bool CheckAxisNumber(const physics::ValueCheck& check, int axis) const;
    bool CheckAxisParameter(const char* method, int axis, const char* what, float value, float low,
                            float high, const char* unit) const;
    /** A low or high stop (degrees), checked against its bound and the other stop. */
    bool SetStopDeg(int axis, float deg, bool low);
    bool SetJointMaxSpeed(int axis, float speed, const char* method);

    // Owned by the World; made in OnLink, freed in DestroyODEObject (or with the World).
    dJointID mODEJoint = nullptr;
    // Forces written by each step while enabled; at a fixed address ODE keeps a pointer to.
    dJointFeedback mFeedback{};
    bool mFeedbackEnabled = false;
    // Anchor in the first body's frame, m, and axes there as unit vectors; set by the scene,
    // applied on attach.
    salt::Vector3f mLocalAnchor;
    salt::Vector3f mLocalAxis[2] = {salt::Vector3f(1, 0, 0), salt::Vector3f(0, 1, 0)};
    bool mAnchorSet = false;
    bool mAxisSet[2] = {false, false};
    // Motor speed limits, rad/s (absolute); set by the scene.
    float mMaxSpeed[2] = {0.0f, 0.0f};
    bool mMaxSpeedSet[2] = {false, false};
};

DECLARE_ABSTRACTCLASS(Joint)

}  // namespace oxygen

#endif
