#ifndef KORVANTI_TESTS_SUPPORT_LOCALROBOT_H
#define KORVANTI_TESTS_SUPPORT_LOCALROBOT_H

#include <memory>
#include <string>

#include "app/agentsetup.h"
#include "app/constants.h"
#include "app/plugin.h"
#include "oxygen/agentaspect.h"
#include "oxygen/basenode.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/sceneserver.h"
#include "spark/spark.h"
#include "support/logcapture.h"
#include "train/trainserver.h"
#include "zeitgeist/logserver.h"

namespace korvanti_test {

/**
 * The process's local simulation as a normal start makes it: the framework's and the program's
 * classes, spark.rb's servers and scene, the training server, agent 1's robot imported from
 * "rsg/agent/nao/nao.rsg" and the field from "rsg/agent/soccer.rsg" (ground, goals and the ball at
 * rest on the centre spot). The error log is watched like CoreFixture's.
 */
class LocalRobotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StartSimulation();
        ImportRobot(1);
    }

    /** The servers, the training server and the field, without a robot. */
    void StartSimulation() {
        mApp.reset(new spark::Spark(KORVANTI_SOURCE_DIR "/"));
        mCore = mApp->GetCore();
        plugin::Plugin classes(*mCore);
        RegisterAgentClasses(*mCore);
        mCore->GetLogServer()->RemoveAllStreams();
        mErrors.reset(new LogCapture(mCore->GetLogServer(), zeitgeist::LogServer::eError));
        ASSERT_TRUE(mApp->Init(0, nullptr));
        mTrainServer = boost::dynamic_pointer_cast<TrainServer>(
            mCore->CreateNode(TEAM_PREFIX + "/TrainServer", SERVER_PATH + "trainserver"));
        ASSERT_TRUE(mTrainServer);
        mGameControl = boost::dynamic_pointer_cast<oxygen::GameControlServer>(
            mCore->Get(SERVER_PATH + "gamecontrol"));
        ASSERT_TRUE(mGameControl);

        auto scene = boost::dynamic_pointer_cast<oxygen::BaseNode>(mCore->Get(SCENE_PATH));
        ASSERT_TRUE(scene && scene->ImportScene("rsg/agent/soccer.rsg", NoParameters()));
        mBall = boost::dynamic_pointer_cast<oxygen::Body>(mCore->Get(SCENE_PATH + "Ball/physics"));
        ASSERT_TRUE(mBall);
        mCore->GetLogServer()->Flush();
    }

    /** Builds the robot into agent id's aspect, connecting the agent first when it is not. */
    void ImportRobot(int id) {
        if (!mGameControl->GetAgentAspect(id)) {
            ASSERT_TRUE(mGameControl->AgentConnect(id));
        }
        ASSERT_TRUE(
            mGameControl->GetAgentAspect(id)->ImportScene("rsg/agent/nao/nao.rsg", NoParameters()));
        mCore->GetLogServer()->Flush();
    }

    void TearDown() override {
        mCore->GetLogServer()->Flush();
        ExpectOnlyAnnouncedErrors(*mErrors, mExpected);
        mErrors.reset();
        mTrainServer.reset();
        mGameControl.reset();
        mBall.reset();
        mCore.reset();
        mApp.reset();
    }

    static boost::shared_ptr<zeitgeist::ParameterList> NoParameters() {
        return boost::shared_ptr<zeitgeist::ParameterList>(new zeitgeist::ParameterList());
    }

    void ExpectErrorLine(const std::string& piece) { mExpected.push_back(piece); }

    /** One physics step of the active scene. */
    void Step(float seconds = 0.02f) {
        boost::dynamic_pointer_cast<oxygen::SceneServer>(mCore->Get(SERVER_PATH + "scene"))
            ->Update(seconds);
    }

    std::unique_ptr<spark::Spark> mApp;
    boost::shared_ptr<zeitgeist::Core> mCore;
    std::unique_ptr<LogCapture> mErrors;
    boost::shared_ptr<TrainServer> mTrainServer;
    boost::shared_ptr<oxygen::GameControlServer> mGameControl;
    boost::shared_ptr<oxygen::Body> mBall;

private:
    std::vector<std::string> mExpected;
};

}  // namespace korvanti_test

#endif
