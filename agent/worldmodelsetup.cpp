// Name tables of the world model's numberings, built when the node is linked.
#include <string>

#include "agent/worldmodel.h"
#include "app/constants.h"
#include "oxygen/physics/body.h"
#include "oxygen/physics/hingejoint.h"
#include "train/trainserver.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

// The hinge's anchor for its first body, in the frame of that body (the moved part), m.
salt::Vector3f AnchorInMovedPart(const oxygen::HingeJoint& hinge) {
    const salt::Vector3f world = hinge.GetAnchor(oxygen::Joint::BI_FIRST);
    const boost::shared_ptr<oxygen::Body> part = hinge.GetBody(oxygen::Joint::BI_FIRST);
    // Subtracting the position and undoing the rotation expresses the world anchor in the part's
    // own axes. A hinge without a first body has no such frame, and the world anchor is returned
    // unchanged.
    return part ? part->GetRotation().InverseRotate(world - part->GetPosition()) : world;
}

}  // namespace

void WorldModel::SetupObjectIdMap() {
    static const char* const kLandmarks[] = {"F1L", "F1R", "F2L", "F2R", "G1L",
                                             "G1R", "G2L", "G2R", "B"};
    static const char* const kParts[PP_COUNT] = {"HEAD", "LLA", "RLA", "LF", "RF"};
    mObjectIds.clear();
    // The position in kLandmarks is the id, so the list must follow the OI_ numbering and end with
    // the ball at OI_BALL.
    for (int id = 0; id <= OI_BALL; ++id) mObjectIds[kLandmarks[id]] = id;
    for (int k = 1; k <= 11; ++k) {
        for (int p = 0; p < PP_COUNT; ++p) {
            // Uses the same slot formula as ParseSee, so a name and a sighting meet at the same
            // index: TEAMMATE2LLA is OI_TEAMMATE_BASE + PP_COUNT + 1. A change to one of them must
            // be made in both.
            mObjectIds["TEAMMATE" + std::to_string(k) + kParts[p]] =
                OI_TEAMMATE_BASE + PP_COUNT * (k - 1) + p;
        }
    }
    for (int k = 1; k <= 11; ++k) {
        for (int p = 0; p < PP_COUNT; ++p) {
            mObjectIds["OPPONENT" + std::to_string(k) + kParts[p]] =
                OI_OPPONENT_BASE + PP_COUNT * (k - 1) + p;
        }
    }
}

void WorldModel::SetupJointIdMap() {
    static const char* const kNames[JID_COUNT] = {
        "hj2",  "hj1",  "laj1", "raj1", "laj2", "raj2", "laj3", "raj3", "laj4", "raj4", "llj1",
        "rlj1", "llj2", "rlj2", "llj3", "rlj3", "llj4", "rlj4", "llj5", "rlj5", "llj6", "rlj6"};
    mJointIds.clear();
    // Joint ids start at 1 while the array starts at 0: "hj2" is 1 and "rlj6" is 22. The order
    // must also match the rows of kParts in SetupJointAnchorMap.
    for (int id = 1; id <= JID_COUNT; ++id) mJointIds[kNames[id - 1]] = id;
}

void WorldModel::SetupPlayModeMap() {
    static const char* const kNames[] = {"BeforeKickOff",    "KickOff_Left",      "KickOff_Right",
                                         "PlayOn",           "KickIn_Left",       "KickIn_Right",
                                         "corner_kick_left", "corner_kick_right", "goal_kick_left",
                                         "goal_kick_right",  "offside_left",      "offside_right",
                                         "GameOver",         "Goal_Left",         "Goal_Right",
                                         "free_kick_left",   "free_kick_right",   "unknown"};
    mPlayModes.clear();
    // The mode's value indexes kNames, so the list must keep the order of the PM_ constants.
    // ParseGameState looks names up exactly, which is why the mixed spelling and case have to
    // stay.
    for (int id = PM_BEFORE_KICK_OFF; id <= PM_UNKNOWN; ++id) mPlayModes[kNames[id]] = id;
}

void WorldModel::SetupJointAnchorMap() {
    const boost::shared_ptr<TrainServer> ts =
        boost::dynamic_pointer_cast<TrainServer>(GetCore()->Get(SERVER_PATH + "/trainserver"));
    RequirePartner(ts != nullptr, "void WorldModel::SetupJointAnchorMap()", "ts");
    // The callbacks hold ts by reference, which works because the overload calls them before it
    // returns and does not keep them.
    SetupJointAnchorMap([&ts](int part) { return ts->GetRobotPartPos(part); },
                        [&ts](int part, salt::Vector3f& anchor, salt::Vector3f& axis) {
                            const auto hinge = boost::dynamic_pointer_cast<oxygen::HingeJoint>(
                                ts->GetRobotPartJoint(part));
                            if (!hinge) return false;
                            anchor = AnchorInMovedPart(*hinge);
                            axis = hinge->GetAxis();
                            return true;
                        });
}

void WorldModel::SetupJointAnchorMap(const PartPosFn& partPos, const PartHingeFn& partHinge) {
    // Per joint: the part it moves, then the first and second part of its offsets. The head
    // joints run from the moved part to its parent, the others from the parent to the part.
    static const int kParts[JID_COUNT][3] = {
        {1, 1, 2},    {2, 2, 3},    {4, 3, 4},    {5, 3, 5},    {6, 4, 6},    {7, 5, 7},
        {8, 6, 8},    {9, 7, 9},    {10, 8, 10},  {11, 9, 11},  {12, 3, 12},  {13, 3, 13},
        {14, 12, 14}, {15, 13, 15}, {16, 14, 16}, {17, 15, 17}, {18, 16, 18}, {19, 17, 19},
        {20, 18, 20}, {21, 19, 21}, {22, 20, 22}, {23, 21, 23}};
    mJointAnchors.clear();
    // Parts are numbered from 1, so the array has one extra element and index 0 stays unused.
    // Reading all positions first lets joints that share a part use the same value.
    salt::Vector3f positions[RP_COUNT + 1];
    for (int part = 1; part <= RP_COUNT; ++part) positions[part] = partPos(part);
    for (int joint = 1; joint <= JID_COUNT; ++joint) {
        // Row 3, {4, 3, 4}, takes the hinge from part 4 and measures from part 3 to part 4.
        const int* parts = kParts[joint - 1];
        salt::Vector3f anchor, axis;
        if (!partHinge(parts[0], anchor, axis)) {
            // A robot without this hinge cannot be measured there; the joint is left out.
            GetLog()->Error() << "(WorldModel) ERROR: robot part " << parts[0]
                              << " has no hinge joint\n";
            continue;
        }
        SetJointAnchor(joint, anchor, axis, positions[parts[1]], positions[parts[2]]);
    }
}

void WorldModel::SetJointAnchor(int jointId, const salt::Vector3f& anchor,
                                const salt::Vector3f& axis, const salt::Vector3f& first,
                                const salt::Vector3f& second) {
    JointAnchor& entry = mJointAnchors[jointId];
    entry.mAxis = axis;
    // Expands to second - first + anchor. In one dimension, with first = 0, second = 0.10 and
    // anchor = 0.02, it is 0.12, and mFromAnchor is -0.02; together they give the 0.10 between the
    // parts. The positions are in world axes and the anchor in the part's, so the sum fits only
    // while the parts are unrotated.
    entry.mToAnchor = -((first - second) - anchor);
    entry.mFromAnchor = -anchor;
}
