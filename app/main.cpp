#include <memory>

#include "app/simspark.h"
#include "oxygen/simulationserver.h"

int main(int argc, char** argv) {
    auto app = std::make_unique<SimSpark>();
    if (!app->Init(argc, argv)) {
        return 1;
    }
    auto simulation = app->GetSimulationServer();
    if (!simulation) {
        return 1;
    }
    simulation->SetSimStep(0.02f);
    simulation->Run(argc, argv);
    return 0;
}
