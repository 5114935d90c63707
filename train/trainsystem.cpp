/*
 * Links a training system to the training server through a cached path, and logs an error if no
 * server is found there at link time.
 */
#include "train/trainsystem.h"

#include "app/constants.h"
#include "train/trainserver.h"
#include "zeitgeist/logserver.h"

void TrainSystem::OnLink() {
    zeitgeist::Node::OnLink();
    mTrainServer.SetKey(GetCore(), SERVER_PATH + "trainserver");
    if (mTrainServer.expired()) {
        GetLog()->Error() << "(TrainSystem) ERROR: TrainServer get failed" << std::endl;
    }
}

void TrainSystem::OnUnlink() {
    zeitgeist::Node::OnUnlink();
}

void CLASS(TrainSystem)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
}
