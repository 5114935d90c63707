#include "train/trainserver.h"

#include "app/constants.h"
#include "oxygen/simulationserver.h"
#include "train/trainsystem.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

TrainServer::TrainServer() = default;

void TrainServer::OnLink() {
    zeitgeist::Node::OnLink();
    mSimulationServer = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
        GetCore()->Get(SERVER_PATH + "simulation"));
    if (!mSimulationServer) {
        GetLog()->Error() << "(TrainServer) ERROR: SimulationServer not found\n";
    }
    mActiveId = "1";
}

void TrainServer::OnUnlink() {
    zeitgeist::Node::OnUnlink();
    mTrainSystem.reset();
}

void TrainServer::SetActiveId(const std::string& id) {
    if (!id.empty()) {
        mActiveId = id;
    }
}

bool TrainServer::Init(const std::string& name) {
    GetLog()->Normal() << "(TrainServer) Init " << name << "\n";
    mTrainSystem.reset();
    if (name.empty()) {
        return true;
    }
    mTrainSystem = boost::dynamic_pointer_cast<TrainSystem>(
        GetCore()->CreateNode(name, SERVER_PATH + "trainserver/" + name));
    if (!mTrainSystem) {
        GetLog()->Error() << "(TrainServer) ERROR: unable to create " << name << "\n";
        return false;
    }
    if (!mTrainSystem->Init()) {
        GetLog()->Error() << "(TrainServer) ERROR: unable to initialize " << name << "\n";
        // A training system that could not set itself up is not stepped on a broken state.
        mTrainSystem.reset();
        return false;
    }
    return true;
}

void TrainServer::Update() {
    if (!mTrainSystem || !mSimulationServer) {
        return;
    }
    if (mSimulationServer->GetTime() > kEpisodeLength) {
        ResetTime();
        mTrainSystem->Reset();
    } else {
        mTrainSystem->Update();
    }
}

void TrainServer::ResetTime() {
    if (!mSimulationServer) {
        return;
    }
    mSimulationServer->ResetTime();
    mSimulationServer->ResetControlNodeTimes();
}

FUNCTION(TrainServer, init) {
    std::string name;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), name)) {
        return false;
    }
    obj->Init(name);
    return true;
}

FUNCTION(TrainServer, setActiveId) {
    std::string id;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), id)) {
        return false;
    }
    obj->SetActiveId(id);
    return true;
}

FUNCTION(TrainServer, getActiveId) {
    return obj->GetActiveId();
}

// The scene operations below need the local simulation, which this build does not have yet.
FUNCTION(TrainServer, moveAndRotateAgent) {
    (void)obj;
    return false;
}

FUNCTION(TrainServer, dropBall) {
    (void)obj;
    return false;
}

FUNCTION(TrainServer, setBallVel) {
    (void)obj;
    return false;
}

FUNCTION(TrainServer, saveRobotScene) {
    (void)obj;
    return false;
}

FUNCTION(TrainServer, restoreRobotScene) {
    (void)obj;
    return false;
}

FUNCTION(TrainServer, getBallPos) {
    (void)obj;
    return false;
}

void CLASS(TrainServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(TrainServer, init);
    DEFINE_FUNCTION(TrainServer, setActiveId);
    DEFINE_FUNCTION(TrainServer, getActiveId);
    DEFINE_FUNCTION(TrainServer, moveAndRotateAgent);
    DEFINE_FUNCTION(TrainServer, dropBall);
    DEFINE_FUNCTION(TrainServer, setBallVel);
    DEFINE_FUNCTION(TrainServer, saveRobotScene);
    DEFINE_FUNCTION(TrainServer, restoreRobotScene);
    DEFINE_FUNCTION(TrainServer, getBallPos);
}
