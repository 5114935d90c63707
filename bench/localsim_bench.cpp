// The local simulation in debug mode, measured through the program itself.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "app/simspark.h"
#include "oxygen/simulationserver.h"

namespace {

/**
 * Plays one whole local game in debug mode in a child process (one program run per process:
 * the control node is numbered per process) and returns the simulated seconds, or a negative
 * value when the run failed. The child's output is discarded.
 */
double PlayLocalGame() {
    int fds[2];
    if (pipe(fds) != 0) return -1.0;
    const pid_t pid = fork();
    if (pid < 0) return -1.0;
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        setenv("KORVANTI_DEBUG_MODE", "1", 1);
        char name[] = "korvanti";
        char* argv[] = {name, nullptr};
        double simulated = -1.0;
        {
            SimSpark app;
            if (app.Init(1, argv) && app.GetSimulationServer()) {
                app.GetSimulationServer()->SetSimStep(0.02f);
                app.GetSimulationServer()->Run(1, argv);
                simulated = app.GetSimulationServer()->GetCycle() * 0.02;
            }
        }
        const ssize_t written = write(fds[1], &simulated, sizeof(simulated));
        _exit(written == sizeof(simulated) ? 0 : 1);
    }
    close(fds[1]);
    double simulated = -1.0;
    if (read(fds[0], &simulated, sizeof(simulated)) != sizeof(simulated)) simulated = -1.0;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? simulated : -1.0;
}

// A whole local game in debug mode (both halves, the pauses and the ten seconds of GameOver
// until the referee's quit request): simulated seconds per wall-clock second.
void BM_LocalGame(benchmark::State& state) {
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double run = PlayLocalGame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run < 0.0) {
            state.SkipWithError("the local game did not end by itself");
            return;
        }
        simulated += run;
    }
    state.counters["game_sim_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["game_sim_per_wall"] = simulated / wall;
}
BENCHMARK(BM_LocalGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
