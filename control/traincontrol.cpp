#include "control/traincontrol.h"

#include <boost/make_shared.hpp>
#include <cmath>
#include <ctime>

#include "agent/agentdirectory.h"
#include "agent/behavior.h"
#include "app/constants.h"
#include "app/network.h"
#include "oxygen/agentaspect.h"
#include "oxygen/baseparser.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/simulationserver.h"
#include "salt/decimal.h"
#include "train/trainserver.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/parameterlist.h"
#include "zeitgeist/scriptserver.h"

namespace {

const std::string kSceneFile = "rsg/agent/nao/nao.rsg";
const std::string kSceneRequest = "(scene " + kSceneFile + ")";
const std::string kSynMarker = "(syn)";

// Control nodes constructed so far; each takes the next number as its agent number.
int gControlNodeCount = 0;

// Where the in-process robot stands when a debug run starts: the walk challenge's own start
// place, facing the opponent goal along +x (the robot's model faces its +y, hence the turn).
const salt::Vector3f kDebugStartPos(-5.0f, 0.0f, 0.0f);
const float kDebugStartTurnRad = static_cast<float>(-M_PI / 2);

// The longest think time accepted, ms: a second of processor time before each send of a 20 ms
// cycle already leaves the agent fifty cycles behind; anything longer (up to infinity) is a
// mistake that would only stall the agent.
const float kMaxThinkingTimeMs = 1000.0f;
const char kThinkingTimeVariable[] = "Agent.ThinkingTime";

// Whether a script value may be a number: a text must begin with one (it reads by its leading
// number like every script variable, and one without would read as 0).
bool HoldsNumber(const zeitgeist::Value& value) {
    const std::string* text = value.As<std::string>();
    if (text == nullptr) return true;
    double ignored = 0.0;
    bool found = false;
    zeitgeist::ParseLeadingNumber(*text, ignored, &found);
    return found;
}

// A script value (int, float, bool or text, as setVar stores them) as the script gave it: a
// number at full precision, a text in quotes.
std::string ScriptText(const zeitgeist::Value& value) {
    if (const std::string* text = value.As<std::string>()) return "'" + *text + "'";
    if (const float* f = value.As<float>()) return salt::ShortestText(*f);
    if (const int* i = value.As<int>()) return std::to_string(*i);
    if (const bool* b = value.As<bool>()) return *b ? "true" : "false";
    return "(not a script value)";
}

}  // namespace

TrainControl::TrainControl()
    : mLastSendTime(static_cast<std::int64_t>(std::clock())),
      mPlayerId(++gControlNodeCount),
      mThinkingTime(0.0f) {}

void TrainControl::OnLink() {
    oxygen::SimControlNode::OnLink();

    mSimulationServer = GetSimulationServer();
    if (!mSimulationServer) {
        GetLog()->Error() << "(TrainControl) ERROR: SimulationServer not found\n";
        return;
    }

    mGameControlServer = mSimulationServer->GetGameControlServer();
    if (!mGameControlServer) {
        GetLog()->Error() << "(TrainControl) GameControlServer not found." << std::endl;
    }

    const std::string agentDir = SERVER_PATH + TEAM_PREFIX + std::to_string(mPlayerId);
    mNetwork = boost::dynamic_pointer_cast<Network>(GetCore()->Get(agentDir + "/network"));
    if (!mNetwork) {
        GetLog()->Normal() << "(TrainControl) Network not found.Entering Debug Mode" << std::endl;
    }

    mBehavior = boost::dynamic_pointer_cast<Behavior>(GetCore()->Get(agentDir + "/behavior"));
    RequireDecisionPartner(mBehavior != nullptr, "control/traincontrol", "mBehavior");

    mTrainServer =
        boost::dynamic_pointer_cast<TrainServer>(GetCore()->Get(SERVER_PATH + "trainserver"));
    RequireDecisionPartner(mTrainServer != nullptr, "control/traincontrol", "mTrainServer");

    ReadThinkingTime();
}

void TrainControl::ReadThinkingTime() {
    auto script = GetScript();
    const zeitgeist::Value* given = script ? script->FindVariable(kThinkingTimeVariable) : nullptr;
    if (given == nullptr) return;
    float thinkingTime = 0.0f;
    // Written so that not-a-number fails too.
    if (HoldsNumber(*given) && script->GetVariable(kThinkingTimeVariable, thinkingTime) &&
        thinkingTime >= 0.0f && thinkingTime <= kMaxThinkingTimeMs) {
        mThinkingTime = thinkingTime;
        return;
    }
    GetLog()->Error() << "(TrainControl) ERROR: " << kThinkingTimeVariable << ' '
                      << ScriptText(*given) << " is not between 0 and "
                      << salt::ShortestText(kMaxThinkingTimeMs) << " ms; keeping "
                      << salt::ShortestText(mThinkingTime) << "\n";
}

void TrainControl::OnUnlink() {
    oxygen::SimControlNode::OnUnlink();
    mSimulationServer.reset();
    mGameControlServer.reset();
    mNetwork.reset();
    mBehavior.reset();
}

bool TrainControl::IsDebugMode() const {
    return mSimulationServer && mGameControlServer && !mNetwork;
}

void TrainControl::InitSimulation() {
    if (mNetwork) {
        mNetwork->Connect();
        mNetwork->PutMessage(kSceneRequest);
    }

    if (!mGameControlServer) {
        return;
    }
    mAgentConnected = mGameControlServer->AgentConnect(mPlayerId);
    if (!mAgentConnected) {
        GetLog()->Error() << "(TrainControl) ERROR: cannot connect agent " << mPlayerId
                          << std::endl;
        return;
    }
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect) {
        GetLog()->Error() << "(TrainControl) ERROR: agent not found" << std::endl;
        return;
    }
    if (!mNetwork) {
        salt::Matrix start = salt::Matrix::RotZ(kDebugStartTurnRad);
        start.SetPos(kDebugStartPos);
        aspect->SetLocalTransform(start);
    }
    aspect->ImportScene(kSceneFile, boost::make_shared<zeitgeist::ParameterList>());
}

void TrainControl::DoneSimulation() {
    if (mNetwork) {
        mNetwork->Close();
    }
}

void TrainControl::StartCycle() {
    // Without its own agent the node has nothing to drive; the init event said why, once.
    if (!IsDebugMode() || !mAgentConnected) {
        return;
    }
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect) {
        GetLog()->Error() << "(TrainControl) ERROR: agent not found" << std::endl;
        return;
    }
    aspect->RealizeActions(mGameControlServer->Parse(mPlayerId, mCommand));
}

void TrainControl::SenseAgent() {
    if (!mNetwork) {
        mPerception = mLocalPerception;
        return;
    }
    if (!mNetwork->GetMessage(mPerception)) {
        StopRun();
    }
}

void TrainControl::StopRun() {
    if (mSimulationServer) {
        mSimulationServer->Quit();
    } else {
        GetLog()->Error() << "(TrainControl) ERROR: SimulationServer not found\n";
    }
}

void TrainControl::WaitThinkingTime() const {
    // Busy wait on the process clock: the agent's think time is measured in processor time.
    // Ctrl-C cuts it short, as the run ends after this cycle anyway.
    while (static_cast<double>(mThinkingTime) >
               static_cast<double>(static_cast<std::int64_t>(std::clock()) - mLastSendTime) /
                   CLOCKS_PER_SEC * 1000.0 &&
           !oxygen::SimulationServer::Interrupted()) {
    }
}

void TrainControl::ActAgent() {
    mCommand = mBehavior ? mBehavior->Think(mPerception) : std::string();

    if (!mNetwork) {
        mTrainServer->Update();
        return;
    }

    WaitThinkingTime();
    if (kSendSynMarker) {
        mCommand += kSynMarker;
    }
    if (!mNetwork->PutMessage(mCommand)) {
        StopRun();
        if (!mSimulationServer) {
            return;
        }
    }
    mLastSendTime = static_cast<std::int64_t>(std::clock());
}

void TrainControl::EndCycle() {
    if (!IsDebugMode() || !mAgentConnected) {
        return;
    }
    auto parser = mGameControlServer->GetParser();
    if (!parser) {
        GetLog()->Error() << "(TrainControl) ERROR: got no parser from "
                          << " the GameControlServer" << std::endl;
        return;
    }
    auto aspect = mGameControlServer->GetAgentAspect(mPlayerId);
    if (!aspect) {
        GetLog()->Error() << "(TrainControl) ERROR: agent not found" << mPlayerId << std::endl;
        return;
    }
    const std::string text = parser->Generate(aspect->QueryPerceptors());
    if (!text.empty()) {
        mLocalPerception = text;
    }
}

FUNCTION(TrainControl, getTime) {
    return obj->GetTime();
}

FUNCTION(TrainControl, getPlayerId) {
    return obj->GetPlayerId();
}

void CLASS(TrainControl)::DefineClass() {
    AddBaseClass("oxygen/SimControlNode");
    DEFINE_FUNCTION(TrainControl, getTime);
    DEFINE_FUNCTION(TrainControl, getPlayerId);
}
