/*
 * Builds the small zeitgeist tree that the decision tests run on. SetUp registers the classes,
 * sets the field variables, creates the world model ahead of the nodes that work from it and adds
 * fake skills under action names. The Place functions then write the world model by hand, in field
 * coordinates and relative to the agent. The relative values are computed from mAgentPos at the
 * time of the call, so a test places the agent first and places the ball and players again after
 * moving it.
 */
#include "decisionfixture.h"

#include <boost/make_shared.hpp>

#include "agent/worldmodelids.h"
#include "app/sexpparser.h"
#include "train/trainserver.h"
#include "zeitgeist/scriptserver.h"

namespace decision_test {

DECLARE_CLASS(FakeSkill)
void CLASS(FakeSkill)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
}

void SetFieldVariables(zeitgeist::ScriptServer& script) {
    script.SetVariable("Soccer.FieldLength", 30.0f);
    script.SetVariable("Soccer.FieldWidth", 20.0f);
    script.SetVariable("Soccer.GoalWidth", 2.1f);
    script.SetVariable("Soccer.GoalDepth", 0.6f);
    script.SetVariable("Soccer.GoalHeight", 0.8f);
    script.SetVariable("Soccer.PenaltyLength", 1.8f);
    script.SetVariable("Soccer.PenaltyWidth", 3.9f);
}

// Ends in a slash because node names are appended to it directly.
const std::string DecisionFixture::kDir = "/sys/server/korvan1/";

void DecisionFixture::SetUp() {
    CoreFixture::SetUp();
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(SexpParser)), "/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(WorldModel)),
                               "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(OppModel)), "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Tactic)), "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(Behavior)), "korvan/");
    mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(new CLASS(FakeSkill)),
                               "korvan/");

    const boost::shared_ptr<zeitgeist::ScriptServer> script = mCore->GetScriptServer();
    // The variables are set before the world model exists and InitFieldInfo runs, so the 30 x 20 m
    // field is there to be read.
    SetFieldVariables(*script);

    mWM = boost::dynamic_pointer_cast<WorldModel>(
        mCore->CreateNode("korvan/WorldModel", kDir + "worldmodel"));
    ASSERT_TRUE(mWM);
    mWM->InitFieldInfo();
    mOpp = boost::dynamic_pointer_cast<OppModel>(
        mCore->CreateNode("korvan/OppModel", kDir + "oppmodel"));
    ASSERT_TRUE(mOpp);
    mTactic =
        boost::dynamic_pointer_cast<Tactic>(mCore->CreateNode("korvan/Tactic", kDir + "tactic"));
    ASSERT_TRUE(mTactic);
    for (const char* name : {"walkto", "kick", "shoot", "getup", "block", "keeppos"}) {
        ASSERT_TRUE(mCore->CreateNode("korvan/FakeSkill", kDir + name));
    }
    mWM->mUnum = 1;
    mWM->mTeamIndex = TI_LEFT;
    // PlaceAgent picks the player slot from mUnum, so the number is set first.
    PlaceAgent(0.0f, 0.0f);
#ifdef KORVANTI_SECOND_BUILD
    // The first think measures the joint anchors through the training server; this tree has
    // neither a simulation nor a robot, so nothing is measured.
    ExpectErrorLine("(TrainServer)");
    ExpectErrorLine("has no hinge joint");
    mCore->Install(boost::make_shared<TrainServer>(), "/sys/server/trainserver");
#endif
}

FakeSkill& DecisionFixture::Skill(const std::string& name) {
    // The reference cast throws std::bad_cast if the node is of another class.
    return dynamic_cast<FakeSkill&>(*mCore->Get(kDir + name));
}

void DecisionFixture::PlaceAgent(float x, float y) {
    mAgentPos = salt::Vector2f(x, y);
    mWM->mMyPose.Identity();
    mWM->mMyPose.SetPos(salt::Vector3f(x, y, 0.0f));
    mWM->mOrientSin = 0.0f;
    mWM->mOrientCos = 1.0f;
    // A number outside 1 to 11 falls back to 1, which keeps the index within the team's slots 0 to
    // 10.
    const int own = (mWM->mUnum >= 1 && mWM->mUnum <= 11) ? mWM->mUnum : 1;
    mWM->mPlayers[own - 1].mPos = salt::Vector3f(x, y, 0.3431f);
    mWM->mPlayers[own - 1].mLocalPos = salt::Vector3f(0.0f, 0.0f, 0.0f);
    UpdateLandmarks();
}

void DecisionFixture::PlaceBall(float x, float y) {
    mWM->mBallPos = salt::Vector3f(x, y, 0.04f);
    mWM->mSeenObjects[OI_BALL].mGlobalPos = mWM->mBallPos;
    // A plain difference is enough because PlaceAgent leaves the agent unrotated: agent (1, 1) and
    // ball (0, 0) give (-1, -1).
    mWM->mSeenObjects[OI_BALL].mLocalPos =
        salt::Vector3f(x - mAgentPos.x(), y - mAgentPos.y(), 0.04f);
}

void DecisionFixture::PlaceTeammate(int unum, float x, float y) {
    mWM->mPlayers[unum - 1].mPos = salt::Vector3f(x, y, 0.3431f);
    mWM->mPlayers[unum - 1].mLocalPos = salt::Vector3f(x - mAgentPos.x(), y - mAgentPos.y(), 0.0f);
}

void DecisionFixture::PlaceOpponent(int k, float x, float y) {
    // Opponents follow the eleven teammates, so opponent 1 is in slot 11 and opponent 11 in slot
    // 21.
    mWM->mPlayers[11 + k - 1].mPos = salt::Vector3f(x, y, 0.3431f);
    mWM->mPlayers[11 + k - 1].mLocalPos =
        salt::Vector3f(x - mAgentPos.x(), y - mAgentPos.y(), 0.0f);
}

void DecisionFixture::UpdateLandmarks() {
    // Relies on the flag and goal ids being consecutive from OI_FLAG_1_L to OI_GOAL_2_R.
    for (int id = OI_FLAG_1_L; id <= OI_GOAL_2_R; ++id) {
        SeenObject& o = mWM->mSeenObjects[id];
        o.mLocalPos = salt::Vector3f(o.mGlobalPos.x() - mAgentPos.x(),
                                     o.mGlobalPos.y() - mAgentPos.y(), o.mGlobalPos.z());
    }
}

}  // namespace decision_test
