#include "train/trainsystem.h"

void CLASS(TrainSystem)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
}
