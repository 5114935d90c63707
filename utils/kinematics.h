#ifndef KORVANTI_UTILS_KINEMATICS_H
#define KORVANTI_UTILS_KINEMATICS_H

#include <string>
#include <vector>

#include "salt/matrix.h"
#include "salt/vector.h"
#include "utils/geometry.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

/** Leg model of the robot: a tree of the torso and the six joints of each leg, with forward
 * kinematics, route Jacobians, a numerical inverse kinematics and a closed-form leg solution.
 *
 * Frame: x to the robot's right, y forward, z up; lengths in metres, angles in radians.
 */
class Kinematics : public zeitgeist::Leaf {
public:
    /** One link of the tree: its joint, its place in the tree and its last computed pose. */
    struct TLink {
        std::string name;
        /** next link with the same mother, 0 for none */
        int sister = 0;
        /** first child, 0 for none */
        int child = 0;
        /** parent link, 0 for the root */
        int mother = 0;
        /** joint axis in the link's own frame */
        salt::Vector3f axis;
        /** the link's joint relative to the link's body centre */
        salt::Vector3f anchor;
        /** the link's joint relative to the mother's joint, in the mother's frame */
        salt::Vector3f offset;
        /** joint angle, radians; written by SolveLeg and InverseKinematics */
        float angle = 0.0f;
        /** world position of the joint (torso: of its centre), metres; written by
            ForwardKinematics */
        salt::Vector3f pos;
        /** world orientation; only the rotation block is meaningful */
        salt::Matrix rot;
    };

    /** A route of link indices from below the torso down to a link. */
    typedef std::vector<int> TIndex;

    /** Link indices: 1 torso, 2..7 left leg (hip yaw-pitch to ankle roll), 8..13 right leg. */
    enum ELink { LINK_TORSO = 1, LINK_LEFT_FOOT = 7, LINK_RIGHT_FOOT = 13, LINK_COUNT = 14 };
    /** Longest route (one leg) and the rows of a Jacobian (linear, then angular). */
    static const int kMaxRoute = 6;
    static const int kJacobianRows = 6;
    typedef float TJacobian[kJacobianRows][kMaxRoute];

    Kinematics();

    /** Recomputes pos and rot of the link (unless it is the root), its children and sisters. */
    void ForwardKinematics(int link);
    /** The links from the first one below the torso down to `to`; `to` must have a mother. */
    TIndex FindRoute(int to);
    /** Rows 0-2: linear part, rows 3-5: angular part; one column per route link. */
    void CalcJacobian(const TIndex& route, TJacobian& jacobian) const;
    /** Position error then orientation error (rotation vector) from current toward target. */
    void CalcVWerr(const salt::Matrix& target, const salt::Matrix& current, float err[6]) const;
    /** Moves the route's joints until link `to` reaches the target pose; false when it does not
        get there within the iteration budget. */
    bool InverseKinematics(int to, const salt::Matrix& target);
    /** Closed-form leg angles (yaw-pitch, roll, hip pitch, knee, ankle pitch, ankle roll) that
        put the ankle at the ankle pose under the hip pose; q is written on success only. */
    bool SolveLegAnalytic(const salt::Matrix& hip, const salt::Matrix& ankle, float q[6], bool left,
                          float thighLength, float shankLength);
    /** Leg angles that put the foot (body centre pose) under the torso pose. q holds the
        current angles on entry; on success the solution, on failure the closed-form angles
        when those were found, else it is unchanged. */
    bool SolveLeg(const salt::Matrix& torso, const salt::Matrix& foot, float q[6], bool left);
    /** Joint velocities that move the foot with (vf, wf) while the body moves with (vb, wb);
        dq is written on success only (a velocity that is not finite fails). */
    bool SolveFoot(const salt::Vector3f& vb, const salt::Vector3f& wb, const salt::Vector3f& vf,
                   const salt::Vector3f& wf, float dq[6], bool left);

    /** The link tree; index 0 unused. Holds the pose of the last SolveLeg. */
    TLink mLinks[LINK_COUNT];

    // Robot dimensions: body centre of each leg part relative to that of its mother (metres).
    /** hip relative to the torso, right leg (x negated for the left) */
    salt::Vector3f mHipBody;
    salt::Vector3f mHip2Body;
    salt::Vector3f mThighBody;
    salt::Vector3f mShankBody;
    salt::Vector3f mAnkleBody;
    salt::Vector3f mFootBody;
    /** hip yaw-pitch axis of the right leg (z negated for the left) */
    salt::Vector3f mHipAxis;
    /** torso centre at construction */
    salt::Vector3f mTorsoPos;

    // Derived from the zero pose at construction.
    /** hip to knee, metres */
    float mThighLength;
    /** knee to ankle, metres */
    float mShankLength;
    /** hip joints relative to the torso centre, torso frame */
    salt::Vector3f mLeftHipOffset;
    salt::Vector3f mRightHipOffset;
    /** ankle joint relative to the foot body centre, foot frame */
    salt::Vector3f mFootAnchor;

private:
    /** pos and rot of one link from its mother's pose and its own angle. */
    void UpdateLinkPose(int link);
    /** FindRoute into a fixed array; returns the route length, 0 when `to` has no route. */
    int RouteTo(int to, int route[kMaxRoute]) const;
    /** CalcJacobian for a route of n links given as an array. */
    void CalcJacobian(const int* route, int n, TJacobian& jacobian) const;

    /** Angle-free rotation terms of each link's axis, made once by the constructor. */
    RodriguesTerms mAxisTerms[LINK_COUNT];
};

DECLARE_CLASS(Kinematics)

#endif  // KORVANTI_UTILS_KINEMATICS_H
