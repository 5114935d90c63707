#include <memory>

#include "app/simspark.h"
#include "oxygen/simulationserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

// The run from the start-up scripts to its end; the exit code.
int Run(SimSpark& app, int argc, char** argv) {
    if (!app.Init(argc, argv)) {
        return 1;
    }
    auto simulation = app.GetSimulationServer();
    if (!simulation) {
        return 1;
    }
    simulation->SetSimStep(0.02f);
    simulation->Run(argc, argv);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    auto app = std::make_unique<SimSpark>();
    const int exitCode = Run(*app, argc, argv);
    // However the run ended, and while the application's Ctrl-C handling is still in place.
    app->GetScriptServer()->Finish();
    return exitCode;
}
