#ifndef KORVANTI_AGENT_WORLDMODEL_H
#define KORVANTI_AGENT_WORLDMODEL_H

#include <array>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "agent/worldmodelids.h"
#include "oxygen/baseparser.h"
#include "oxygen/predicate.h"
#include "salt/matrix.h"
#include "salt/vector.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

// Localisation particles; the second build runs with fewer to save time per cycle.
#ifdef KORVANTI_SECOND_BUILD
inline constexpr int kParticleCount = 50;
// The first think measures the joint anchors of the in-process robot.
inline constexpr bool kSetupJointAnchors = true;
#else
inline constexpr int kParticleCount = 200;
inline constexpr bool kSetupJointAnchors = false;
#endif

// Everything known about one seen object. Polar values of -1000 were never measured.
struct SeenObject {
    double mDistance = -1000;   // m, from the last "pol"
    double mTheta = -1000;      // degrees, horizontal, from the last "pol"
    double mPhi = -1000;        // degrees, vertical, from the last "pol"
    salt::Vector3f mLocalPos;   // m, agent (torso) frame
    salt::Vector3f mGlobalPos;  // m, field frame; fixed for the landmarks
};

// A player's filtered track; -30 marks a position not yet known.
struct PlayerInfo {
    salt::Vector3f mLocalPos{-30, -30, -30};  // m, agent frame; z 0 seen this cycle, -1 not
    salt::Vector3f mPos{-30, -30, -30};       // m, field frame; z 0.3431 once known
    salt::Vector3f mVel;                      // m/s, field frame, z 0
    float mTime = 0;                          // s, simulation time of the last update
};

// The last team message of one teammate.
struct HearInfo {
    HearInfo();
    int64_t mMsgCycle = 0;                // cycle in which the sender spoke
    int mSender = 0;                      // sender's uniform number
    bool mSenderFallen = false;           // the sender was down
    bool mSeesBall = false;               // the sender saw the ball
    salt::Vector2f mBallPos{-30, -30};    // m, field frame, as told
    salt::Vector2f mSenderPos{-30, -30};  // m, field frame, as told
    std::map<int, int> mRoles;            // uniform number 1..11 to TRole
    float mBallBearing = 180;             // degrees, 5-degree steps
};

// One slot of the body-position ring; cycle -2 marks an empty slot.
struct BodyPosSample {
    salt::Vector3f mPos;  // m, field frame
    int mCycle = -2;
};

// One-axis Kalman filter of order N (2: position and velocity; 3: also acceleration).
// Matrices are row-major.
template <int N>
struct AxisFilter {
    AxisFilter();
    // Re-initialises at measurement z with zero velocity (and acceleration).
    void Reset(float z);
    // One predict-and-correct step from the start state s over dt seconds; false when the
    // estimate came out as not a finite number.
    bool Step(float z, float dt, const float (&s)[N]);

    float mP[N * N];   // estimate covariance
    float mQ[N];       // process-noise variances
    float mA[N * N];   // state transition over one step
    float mR = 0.02f;  // measurement variance
    float mX[N] = {};  // estimate
    float mS = 0;      // innovation variance of the last step
    float mK[N] = {};  // gain of the last step
    float mXPred[N] = {};
    float mPPred[N * N] = {};
    float mU[N] = {};    // input added to the prediction
    bool mReset = true;  // the next measurement re-initialises the filter
};

// Axis and offsets of one hinge joint, measured in the local robot scene.
struct JointAnchor {
    salt::Vector3f mAxis;        // world frame
    salt::Vector3f mAxis2;       // always zero for a hinge
    salt::Vector3f mToAnchor;    // m, from the first part's body through the anchor
    salt::Vector3f mFromAnchor;  // m, minus the anchor in the moved part's frame
};

// The agent's picture of itself and of the match, filled from every perception message.
// Angles in degrees, lengths in metres, times in seconds of simulation time; global positions
// are in the field frame whatever the own side.
class WorldModel : public zeitgeist::Leaf {
public:
    WorldModel();
    ~WorldModel() override;

    void OnLink() override;

    // Reads the seven "Soccer." script variables and places the landmarks.
    void InitFieldInfo();
    void SetupLandmarks();

    // The per-cycle entry: one perception message in.
    void Update(const std::string& message);

    // Joint anchors of the in-process robot, measured through the training server.
    void SetupJointAnchorMap();
    // The measurement over a robot scene: partPos gives the world position of a part's body,
    // partHinge the anchor (in the moved part's frame) and the world axis of the hinge joint
    // that moves a part, false when the part has none.
    using PartPosFn = std::function<salt::Vector3f(int part)>;
    using PartHingeFn = std::function<bool(int part, salt::Vector3f& anchor, salt::Vector3f& axis)>;
    void SetupJointAnchorMap(const PartPosFn& partPos, const PartHingeFn& partHinge);

    // --- queries ---
    salt::Vector2f GetMyPos();
    salt::Vector3f GetBallPos(int i);
    bool IsBodyStill(float limit);
    salt::Vector2f GetOppGoalPos();
    salt::Vector2f GetBallStopPos();
    salt::Vector3f GetBodyVel();
    salt::Vector2f ToTeamFrame(const salt::Vector2f& p);
    float ToTeamFrameAngle(float a);
    float UpdateFeetForceHistory();
    void SetWalkOffset(const salt::Vector3f& v);
    float GetTeammateBallConfidence(int unum);
    void SetTargetReached(bool reached);
    salt::Vector2f RotateToGlobal(const salt::Vector2f& v);
    salt::Vector2f RotateToLocal(const salt::Vector2f& v);
    salt::Vector2f LocalToGlobal(const salt::Vector2f& p);
    salt::Vector2f GlobalToLocal(const salt::Vector2f& p);
    salt::Vector3f GlobalToLocal3(const salt::Vector3f& p);
    salt::Vector2f GetGlobalDirection(float a);
    bool GetHeardSeesBall(int unum);
    bool GetHeardIsFallen(int unum);
    int GetHeardRoles(int unum, std::map<int, int>& out);
    void UpdateOwnHearInfo(const std::map<int, int>& roles);
    salt::Vector3f GetLocalPos(int id);
    float GetHJointAngle(int id);
    float GetPastJointAngle(int id, int n);
    float GetRobotPartRotation(int part, int axis);
    salt::Vector3f GetRobotPartPos(int part);
    salt::Matrix GetRobotPartTransform(int part);
    salt::Vector3f GetLFCenterWorld();
    salt::Vector3f GetRFCenterWorld();
    void PredictBallRoll();
    void ComputeBreakGoalPoint();
    bool HasBallStopPosMoved();
    bool IsBallStopInField();
    salt::Vector2f GetFeetCenterOffset();
    salt::Vector3f ToTeamFrame3(const salt::Vector3f& p);
    salt::Vector3f LocalToGlobal3(const salt::Vector3f& p);
    float GetLocalDirectionAngle(const salt::Vector2f& v);
    void SetGaitParams(float p0, float p1, float p2, float p3);
    void ResetBallHistory(const salt::Vector3f& p);
    float GetPrevJointAngle(int id);
    std::pair<float, float> GetUJointAngles(int id);
    bool IsStandingLevel(float limit);
    salt::Vector3f GetGyroInBodyFrame();
    // Element (row, column) of a part's pose; -1000 and an error line for a bad request.
    float getRobotPartMatrix(int part, int row, int column);

    // --- state (members read directly by the skills and the decision code) ---
    boost::shared_ptr<oxygen::BaseParser> mParser;
    std::map<int, float> mJointAngles;                             // degrees, by TJointId
    std::map<int, std::pair<float, float>> mUniversalJointAngles;  // degrees, axis 1 and 2
    std::map<std::string, int> mJointIds;                          // perceptor name to TJointId
    std::map<int, SeenObject> mSeenObjects;                        // by TObjectId
    std::map<std::string, int> mObjectIds;                         // object name to TObjectId
    std::map<int, salt::Matrix> mRobotPartMatrix;                  // by TRobotPartId; 3 = body pose
    std::map<std::string, int> mPlayModes;                         // play-mode name to TPlayMode
    std::map<int, JointAnchor> mJointAnchors;                      // by TJointId
    int64_t mCycle = -1;                                           // completed updates
    int mSeen[OI_COUNT] = {};     // 1 when in the last See predicate
    bool mVisionUpdated = false;  // this cycle's message held a See predicate
    bool mGyroFresh = false;      // this cycle's message held a gyro reading
    bool mBallHeard = false;      // this cycle's ball came from a teammate
    int mHeardSender = 0;         // unum of this cycle's accepted message, 0 none
    float mSimTime = 0;           // s
    float mFeetForceHistory[10];  // N, newest first
    float mLastSimTime = 0;       // s, before this cycle's parse
    int mUnum = 0;                // 0 until the game state reports it
    float mGameTime = 0;          // s
    TTeamIndex mTeamIndex = TI_NONE;
    int mPlayMode = PM_UNKNOWN;  // TPlayMode
    float mFieldLength = -1;     // m; -1 not configured
    float mFieldWidth = -1;
    float mGoalWidth = -1;
    float mGoalDepth = -1;
    float mGoalHeight = -1;
    float mPenaltyLength = -1;
    float mPenaltyWidth = -1;
    salt::Vector3f mLFCenter, mRFCenter;            // m, foot frame, cleared every update
    salt::Vector3f mLFForce, mRFForce;              // N, cleared every update
    salt::Vector3f mGyroAngularVel;                 // degrees/s, field axes after the update
    BodyPosSample mBodyPosHistory[20];              // slot = cycle modulo 20
    std::vector<salt::Vector3f> mBallHistory;       // field frame, newest first, <= 10
    std::vector<salt::Vector3f> mLocalBallHistory;  // agent frame, newest first, <= 6
    std::vector<salt::Vector3f> mBallPath;          // predicted ball path, none or two
    salt::Vector2f mBallStopPos;                    // m, GetBallStopPos at update start
    salt::Vector3f mBreakGoalPoint;                 // m; z -1 when there is none
    salt::Vector3f mBallLocalPos{-30, -30, -30};    // m, agent frame
    salt::Vector3f mBallPos{-30, -30, -30};         // m, field frame, filtered
    salt::Vector3f mBallVel;                        // m/s
    salt::Vector3f mBallAcc;                        // m/s^2
    float mBallUpdateTime = 0;                      // s, last ball measurement
    bool mIsFallen = false;                         // written by the decision step
    salt::Vector2f mFeetCenter{-1000, -1000};       // m, field frame; -1000 no contact
    float mOrientSin = 0;                           // heading: x of the forward axis
    float mOrientCos = 1;                           // heading: y of the forward axis
    salt::Matrix mMyPose;                           // field frame pose of the torso
    float mHearTime = 0;                            // s
    std::string mHearSender;
    std::string mHearMessage;
    salt::Vector3f mWalkOffset;  // (m, m, degrees), from the walk skill
    bool mWalkOffsetChanged = false;
    bool mTargetReached = false;  // written by the walk-to skill
    AxisFilter<3> mBallFilterX, mBallFilterY;
    std::vector<AxisFilter<2>> mPlayerFilterX, mPlayerFilterY;  // index as mPlayers
    std::array<salt::Vector3f, kParticleCount> mParticles;      // (x m, y m, angle degrees)
    salt::Vector3f mParticleSpread{32, 22, 360};
    float mMotionNoise[3] = {0.2f, 0.2f, 10};
    float mSensorNoise[2] = {1, 5};
    std::array<double, kParticleCount> mParticleWeights;
    float mOdometryModel[31];
    double mWeightSlow = 0;
    double mWeightFast = 0;
    double mSlowRate = 0.51;
    double mFastRate = 0.52;
    float mGaitParams[4] = {};
    HearInfo mHearInfo[11];                           // by sender unum - 1
    std::vector<PlayerInfo> mPlayers;                 // teammates 0..10, opponents 11..21
    std::vector<std::map<int, float>> mJointHistory;  // newest first, <= 10

protected:
    // Name tables and rest pose, built when linked.
    void SetupJointIdMap();
    void SetupObjectIdMap();
    void SetupPlayModeMap();
    void SetupRobotPartMatrix(float angle);

    // Perception readers.
    void ParsePerception(const std::string& message);
    void ParseTime(const oxygen::Predicate& pred);
    void ParseGameState(const oxygen::Predicate& pred);
    void ParseGyro(const oxygen::Predicate& pred);
    void ParseForce(const oxygen::Predicate& pred);
    void ParseHingeJoint(const oxygen::Predicate& pred);
    void ParseUniversalJoint(const oxygen::Predicate& pred);
    void ParseSee(const oxygen::Predicate& pred);
    void ParseHear(const oxygen::Predicate& pred);

    // Update steps.
    void UpdateLocalPositions();
    void RunParticleFilter();
    salt::Matrix Localize(int a, int b, int c);
    void UpdateUnseenObjects();
    void UpdatePlayers();
    void UpdateBall();
    void UpdateFeetCenter();
    void SetJointAnchor(int jointId, const salt::Vector3f& anchor, const salt::Vector3f& axis,
                        const salt::Vector3f& first, const salt::Vector3f& second);

    // Stops the program when a partner the world model cannot work without is missing.
    static void RequirePartner(bool bound, const char* function, const char* member);

    // Message cycle of the current simulation time.
    int64_t MessageCycle() const;
    PlayerInfo& OwnPlayer();
};

DECLARE_CLASS(WorldModel)

#endif
