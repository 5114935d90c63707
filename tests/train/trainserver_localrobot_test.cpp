// The training server on the in-process robot built from "rsg/agent/nao/nao.rsg" and a ball.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "oxygen/physics/hingejoint.h"
#include "support/expectnear.h"
#include "support/localrobot.h"
#include "zeitgeist/scriptserver.h"

using korvanti_test::ExpectNear;
using salt::Vector3f;

namespace {

// Gathers the robot's bodies and checks its hinges for the tests below, which act on the training
// server from C++ or Ruby, advance the physics with Step() and then read the bodies back. Both
// helpers look the robot up anew at each call, so they see its present state.
class TrainServerLocalRobotTest : public korvanti_test::LocalRobotFixture {
protected:
    // Needs the agent's aspect to exist, since the cast result is used unchecked. Callers pair the
    // bodies with stored values by index, so the list must come in the same order while the tree
    // is unchanged.
    std::list<boost::shared_ptr<oxygen::Body> > Bodies() {
        std::list<boost::shared_ptr<oxygen::Body> > bodies;
        boost::dynamic_pointer_cast<zeitgeist::Node>(mCore->Get(SCENE_PATH + "AgentAspect1"))
            ->ListChildrenSupportingClass<oxygen::Body>(bodies);
        return bodies;
    }

    // Every hinge's anchor as seen from both of its bodies: apart only when the robot came apart.
    void ExpectAssembled() {
        for (int part = 1; part <= 23; ++part) {
            // The torso is the root of the robot and has no joint to ask for.
            if (part == TrainServer::kTorsoPart) continue;
            auto hinge = boost::dynamic_pointer_cast<oxygen::HingeJoint>(
                mTrainServer->GetRobotPartJoint(part));
            // A failed assertion leaves this helper, not the calling test, which goes on with its
            // next line.
            ASSERT_TRUE(hinge) << part;
            // Each anchor is computed from its own body's pose, so their distance is the error of
            // the joint.
            ExpectNear(hinge->GetAnchor(oxygen::Joint::BI_FIRST),
                       hinge->GetAnchor(oxygen::Joint::BI_SECOND), 1e-4f,
                       "part " + std::to_string(part));
        }
    }
};

TEST_F(TrainServerLocalRobotTest, EveryPartOfTheRobotIsFoundById) {
    for (int part = 1; part <= 23; ++part) {
        EXPECT_TRUE(mTrainServer->GetRobotPartBody(part)) << part;
        if (part != TrainServer::kTorsoPart) {
            EXPECT_TRUE(boost::dynamic_pointer_cast<oxygen::HingeJoint>(
                mTrainServer->GetRobotPartJoint(part)))
                << part;
        }
    }
    ExpectNear(mTrainServer->GetRobotPartPos(TrainServer::kTorsoPart), Vector3f(0, 0, 0.385f),
               1e-5f);
    // Together with the lookups above this rules out extra bodies that no id leads to.
    EXPECT_EQ(Bodies().size(), 23u);
}

TEST_F(TrainServerLocalRobotTest, RestoringGivesBackEveryBodysPoseAtRest) {
    ASSERT_TRUE(mTrainServer->SaveRobotScene());
    std::vector<salt::Matrix> saved;
    for (const auto& body : Bodies()) saved.push_back(body->GetWorldTransform());

    // Throw the robot up, spinning, and let it tumble for half a second.
    for (const auto& body : Bodies()) {
        body->SetVelocity(Vector3f(2, 1, 3));
        body->SetAngularVelocity(Vector3f(6, 0, 2));
    }
    // Half a second in 25 steps makes 0.02 s a step; the step counts in the other tests can be
    // read the same way.
    for (int step = 0; step < 25; ++step) Step();
    size_t i = 0, moved = 0;
    for (const auto& body : Bodies()) {
        // The comparison adds 1 for a body more than 0.3 m from its saved place and 0 otherwise.
        moved += (body->GetPosition() - saved[i++].Pos()).Length() > 0.3f;
    }
    // Had some body stayed near its place, the checks after the restore could pass for it without
    // any restoring.
    ASSERT_EQ(moved, saved.size());

    ASSERT_TRUE(mTrainServer->RestoreRobotScene());
    i = 0;
    for (const auto& body : Bodies()) {
        const salt::Matrix pose = body->GetWorldTransform();
        // Elements 0 to 14 cover rotation and position; the constant corner element 15 is left
        // out.
        for (int e = 0; e < 15; ++e)
            EXPECT_NEAR(pose(e), saved[i](e), 1e-5f) << body->GetFullPath();
        // The tolerance of 0 asks for exact rest: the speed of the tumble must be cleared, not
        // just damped.
        ExpectNear(body->GetVelocity(), Vector3f(0, 0, 0), 0.0f, body->GetFullPath());
        ExpectNear(body->GetAngularVelocity(), Vector3f(0, 0, 0), 0.0f, body->GetFullPath());
        ++i;
    }
    ExpectAssembled();
}

TEST_F(TrainServerLocalRobotTest, MoveAndRotateAgentPlacesTheWholeRobot) {
    // Taken before the move, as the reference for where the head has to end up.
    const Vector3f head = mTrainServer->GetRobotPartPos(1);
    EXPECT_EQ(mTrainServer->MoveAndRotateAgent(Vector3f(-3, 1, 0.385f), 90),
              TrainServer::Placement::kDone);
    auto torso = mTrainServer->GetRobotPartBody(TrainServer::kTorsoPart);
    ExpectNear(torso->GetPosition(), Vector3f(-3, 1, 0.385f), 1e-5f);
    // Heading 90: the robot's x axis along the field's y.
    ExpectNear(torso->GetRotation().Rotate(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-5f);
    // The torso goes from (0, 0) to (-3, 1) at unchanged height. The head sits on the vertical
    // axis through the torso, so the turn leaves it there and the shift alone remains.
    ExpectNear(mTrainServer->GetRobotPartPos(1), head + Vector3f(-3, 1, 0), 1e-5f);
    // The left foot, left of the torso (-x), ends at -y of it.
    EXPECT_LT(mTrainServer->GetRobotPartPos(22).y(), 1.0f);
    ExpectAssembled();
    for (const auto& body : Bodies()) ExpectNear(body->GetVelocity(), Vector3f(0, 0, 0), 0.0f);
}

TEST_F(TrainServerLocalRobotTest, TheBallIsDroppedAndKicked) {
    ExpectNear(mTrainServer->GetBallPos(), Vector3f(0, 0, 0.04f), 1e-5f);
    mTrainServer->DropBall(Vector3f(4, -1, 0.5f));
    ExpectNear(mTrainServer->GetBallPos(), Vector3f(4, -1, 0.5f), 1e-5f);
    // At 0.02 s a step this is one second, enough to fall from 0.5 m and settle with the centre at
    // 0.04 m again.
    for (int step = 0; step < 50; ++step) Step();
    ExpectNear(mTrainServer->GetBallPos(), Vector3f(4, -1, 0.04f), 0.01f);

    mTrainServer->SetBallVel(Vector3f(2, 0, 0));
    for (int step = 0; step < 10; ++step) Step();
    // Ten steps are 0.2 s, so 2 m/s would carry the ball from x = 4 to about 4.4; the bound leaves
    // half of that way for losses.
    EXPECT_GT(mTrainServer->GetBallPos().x(), 4.2f);
    EXPECT_NEAR(mTrainServer->GetBallPos().y(), -1.0f, 0.01f);
}

}  // namespace

namespace {

// Reads a float result of Ruby code.
float EvalFloat(zeitgeist::ScriptServer& script, const std::string& code) {
    // When the code fails or yields no number, the checks mark the test as failed and the caller
    // still gets -1.
    zeitgeist::GCValue out;
    float value = -1.0f;
    EXPECT_TRUE(script.Eval(code, out)) << code;
    EXPECT_TRUE(out.GetFloat(value)) << code;
    return value;
}

// A false result therefore passes an EXPECT_FALSE only if the script really returned false; a
// script error fails the checks in here.
bool EvalBool(zeitgeist::ScriptServer& script, const std::string& code) {
    zeitgeist::GCValue out;
    bool value = false;
    EXPECT_TRUE(script.Eval(code, out)) << code;
    EXPECT_TRUE(out.GetBool(value)) << code;
    return value;
}

// The physics neither moves a disabled body nor lets gravity act on it, so a drop that merely set
// the position would leave the ball hanging at 0.5 m.
TEST_F(TrainServerLocalRobotTest, ABallThatCameToRestFallsWhenDropped) {
    // On the ground away from the robot, whose touch would keep it awake.
    ASSERT_EQ(mTrainServer->DropBall(Vector3f(2, 1, 0.04f)), TrainServer::Placement::kDone);
    int steps = 0;
    // The limit of 100 steps ends the wait if the ball never falls asleep; the assertion below
    // then reports it.
    while (mBall->IsEnabled() && steps < 100) {
        Step();
        ++steps;
    }
    ASSERT_FALSE(mBall->IsEnabled()) << "the ball lying on the field never came to rest";

    zeitgeist::ScriptServer& script = *mCore->GetScriptServer();
    EXPECT_TRUE(EvalBool(script, "get('/sys/server/trainserver').dropBall(4, -1, 0.5)"));
    for (int step = 0; step < 50; ++step) Step();
    ExpectNear(mTrainServer->GetBallPos(), Vector3f(4, -1, 0.04f), 0.01f);
}

TEST_F(TrainServerLocalRobotTest, ScriptsPlaceTheRobotAndTheBall) {
    zeitgeist::ScriptServer& script = *mCore->GetScriptServer();
    const std::string ts = "get('/sys/server/trainserver')";
    EXPECT_TRUE(EvalBool(script, ts + ".saveRobotScene()"));
    // Whole numbers and floats alike.
    EXPECT_TRUE(EvalBool(script, ts + ".moveAndRotateAgent(-3, 1, 0.385, 90)"));
    ExpectNear(mTrainServer->GetRobotPartPos(TrainServer::kTorsoPart), Vector3f(-3, 1, 0.385f),
               1e-5f);
    // Without the heading the call returns false, and the torso must still be where the call
    // before put it.
    EXPECT_FALSE(EvalBool(script, ts + ".moveAndRotateAgent(5, 5, 0.385)"));
    ExpectNear(mTrainServer->GetRobotPartPos(TrainServer::kTorsoPart), Vector3f(-3, 1, 0.385f),
               1e-5f);
    // The scene was saved before the move, so the torso returns to the origin.
    EXPECT_TRUE(EvalBool(script, ts + ".restoreRobotScene()"));
    ExpectNear(mTrainServer->GetRobotPartPos(TrainServer::kTorsoPart), Vector3f(0, 0, 0.385f),
               1e-5f);

    EXPECT_TRUE(EvalBool(script, ts + ".dropBall(2, -1.5, 0.04)"));
    // Index 1 is y, the second number given to dropBall.
    EXPECT_FLOAT_EQ(EvalFloat(script, ts + ".getBallPos(1)"), -1.5f);
    // Past the last index, 2, the answer is the boolean false instead of a number.
    EXPECT_FALSE(EvalBool(script, ts + ".getBallPos(3)"));
    EXPECT_TRUE(EvalBool(script, ts + ".setBallVel(0, 1, 0)"));
    ExpectNear(mBall->GetVelocity(), Vector3f(0, 1, 0), 1e-5f);
    // Two numbers are one too few for a velocity.
    EXPECT_FALSE(EvalBool(script, ts + ".setBallVel(0, 1)"));
}

}  // namespace
