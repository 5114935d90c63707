// The local simulation in debug mode, measured through the program itself: the imported robot
// standing on the field, the agent walking with its own gait, and a whole local game.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <list>
#include <vector>

#include "agent/worldmodel.h"
#include "app/agentsetup.h"
#include "app/simspark.h"
#include "bench/benchsupport.h"
#include "oxygen/agentaspect.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/physics/body.h"
#include "oxygen/simcontrolnode.h"
#include "oxygen/simulationserver.h"
#include "oxygen/transform.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace {

const char kRobotScene[] = "rsg/agent/nao/nao.rsg";
const char kFieldScene[] = "rsg/agent/soccer.rsg";
const int kAgentId = 1;
// Where the robot stands in BM_RobotStands: the debug-mode start place, clear of the ball.
const salt::Vector3f kStandPos(-5, 0, 0);
// The torso's part node below the robot's space.
const char kTorsoPath[] = "/usr/scene/AgentAspect1/spacenao/body";

/**
 * Runs fn in a child process (one program run per process: the control node is numbered per
 * process) with its output discarded, and hands back what it returned; false when the child
 * failed.
 */
template <class Result, class Fn>
bool RunInChild(Fn fn, Result& result) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const Result child = fn();
        const ssize_t written = write(fds[1], &child, sizeof(child));
        _exit(written == sizeof(child) ? 0 : 1);
    }
    close(fds[1]);
    // The embedded Ruby of an earlier in-process benchmark sends this process signals: a wait
    // they interrupt goes on, or the next child would start while this one still runs.
    ssize_t got = 0;
    do {
        got = read(fds[0], &result, sizeof(result));
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof(result)) && waited == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

/**
 * Plays one whole local game in debug mode and returns the simulated seconds, or a negative
 * value when the run failed.
 */
double PlayLocalGame() {
    setenv("KORVANTI_DEBUG_MODE", "1", 1);
    char name[] = "korvanti";
    char* argv[] = {name, nullptr};
    double simulated = -1.0;
    SimSpark app;
    if (app.Init(1, argv) && app.GetSimulationServer()) {
        app.GetSimulationServer()->SetSimStep(0.02f);
        app.GetSimulationServer()->Run(1, argv);
        simulated = app.GetSimulationServer()->GetCycle() * 0.02;
    }
    return simulated;
}

// A whole local game in debug mode (both halves, the pauses and the ten seconds of GameOver
// until the referee's quit request): simulated seconds per wall-clock second.
void BM_LocalGame(benchmark::State& state) {
    double simulated = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double run = -1.0;
        const bool ok = RunInChild(PlayLocalGame, run);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok || run < 0.0) {
            state.SkipWithError("the local game did not end by itself");
            return;
        }
        simulated += run;
    }
    state.counters["game_sim_seconds"] = simulated / static_cast<double>(state.iterations());
    state.counters["game_sim_per_wall"] = simulated / wall;
}

// The program's application with its own classes and the local field, but no agent.
class FieldApp : public SimSpark {
public:
    bool InitApp(int, char**) override {
        auto scene = boost::dynamic_pointer_cast<oxygen::BaseNode>(GetCore()->Get("/usr/scene"));
        return scene &&
               scene->ImportScene(kFieldScene, boost::make_shared<zeitgeist::ParameterList>());
    }
};

float TotalMass(const oxygen::BaseNode& robot) {
    std::list<boost::shared_ptr<oxygen::Body> > bodies;
    robot.ListChildrenSupportingClass<oxygen::Body>(bodies);
    float mass = 0;
    for (const auto& body : bodies) mass += body->GetMass();
    return mass;
}

// The vertical forces of every "FRP" of the perception, summed, N.
float FootForceZ(oxygen::AgentAspect& robot) {
    float sum = 0;
    const boost::shared_ptr<oxygen::PredicateList> perception = robot.QueryPerceptors();
    for (const oxygen::Predicate& p : *perception) {
        if (p.name != "FRP") continue;
        zeitgeist::ParameterList::TIterator it;
        const zeitgeist::ParameterList* f = p.FindParameter("f", it);
        float z = 0;
        if (f != nullptr && f->GetValue(it + 2, z)) sum += z;
    }
    return sum;
}

// The robot on the ground plane with every joint command at zero for 5 s: its mass and the
// vertical force its feet report at the end (its weight, when it stands).
void BM_RobotStands(benchmark::State& state) {
    for (auto _ : state) {
        FieldApp app;
        app.GetLog()->RemoveAllStreams();
        char name[] = "bench_localsim";
        char* argv[] = {name, nullptr};
        auto sim = app.Init(1, argv) ? app.GetSimulationServer()
                                     : boost::shared_ptr<oxygen::SimulationServer>();
        if (!sim) {
            state.SkipWithError("the field scene did not load");
            return;
        }
        auto gcs = sim->GetGameControlServer();
        gcs->AgentConnect(kAgentId);
        auto robot = gcs->GetAgentAspect(kAgentId);
        robot->SetLocalPos(kStandPos);
        if (!robot->ImportScene(kRobotScene, boost::make_shared<zeitgeist::ParameterList>())) {
            state.SkipWithError("the robot scene did not load");
            return;
        }
        // The first cycle moves no time; 250 more are 5 s.
        for (int cycle = 0; cycle < 251; ++cycle) sim->Cycle();
        state.counters["mass_kg"] = TotalMass(*robot);
        state.counters["force_n"] = FootForceZ(*robot);
    }
}
BENCHMARK(BM_RobotStands)->Iterations(1)->Unit(benchmark::kMillisecond);

// The program's start-up in debug mode with the walk challenge, without banner and command line.
class DebugWalkApp : public SimSpark {
public:
    bool InitApp(int, char**) override {
        setenv("KORVANTI_DEBUG_MODE", "1", 1);
        GetScriptServer()->Run("korvanti.rb");
        GetScriptServer()->Eval("setVar('Agent.Challenge', 2)");
        RegisterAgentClasses(*GetCore());
        InitNodes();
        return true;
    }
};

/** What a debug walk measured. */
struct WalkResult {
    double walked = -1;
    double minTorsoZ = 0;
    double locError = 0;
    double simPerWall = 0;
};

// Watches the torso and the world model at the end of every cycle of a debug run and ends the
// run after its last cycle.
class WalkProbe : public oxygen::SimControlNode {
public:
    static constexpr int kCycles = 1000;
    static constexpr int kStartCycle = 50;
    static constexpr int kFirstSecond = 50;
    static constexpr int kLocalisedCycles = 500;

    void EndCycle() override {
        ++mCycle;
        auto core = GetCore();
        auto torso = boost::dynamic_pointer_cast<oxygen::Transform>(core->Get(kTorsoPath));
        auto wm =
            boost::dynamic_pointer_cast<WorldModel>(core->Get("/sys/server/korvan1/worldmodel"));
        if (!torso || !wm) {
            mBroken = true;
            GetSimulationServer()->Quit();
            return;
        }
        const salt::Vector3f pos = torso->GetWorldTransform().Pos();
        if (mCycle == kStartCycle) mStart = pos;
        if (mCycle > kFirstSecond) mMinTorsoZ = std::min(mMinTorsoZ, pos.z());
        if (mCycle > kCycles - kLocalisedCycles) {
            const salt::Vector2f own = wm->GetMyPos();
            mLocErrors.push_back(std::hypot(own.x() - pos.x(), own.y() - pos.y()));
        }
        mEnd = pos;
        if (mCycle >= kCycles) GetSimulationServer()->Quit();
    }

    int mCycle = 0;
    bool mBroken = false;
    salt::Vector3f mStart;
    salt::Vector3f mEnd;
    float mMinTorsoZ = 1e9f;
    std::vector<float> mLocErrors;
};

WalkResult WalkInDebugMode() {
    WalkResult result;
    DebugWalkApp app;
    char name[] = "korvanti";
    char* argv[] = {name, nullptr};
    if (!app.Init(1, argv) || !app.GetSimulationServer()) return result;
    auto sim = app.GetSimulationServer();
    // As the program's main sets it.
    sim->SetSimStep(0.02f);
    auto probe = boost::make_shared<WalkProbe>();
    probe->SetName("walkprobe");
    sim->AddChildReference(probe);

    const auto start = std::chrono::steady_clock::now();
    sim->Run(1, argv);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (probe->mBroken || probe->mLocErrors.empty()) return result;
    const salt::Vector3f walked = probe->mEnd - probe->mStart;
    result.walked = std::hypot(walked.x(), walked.y());
    result.minTorsoZ = probe->mMinTorsoZ;
    result.locError = korvanti_bench::Percentile(probe->mLocErrors, 0.5);
    result.simPerWall = sim->GetTime() / wall;
    return result;
}

// The program's own node tree in debug mode with the walk challenge for 1000 cycles (20 s):
// the torso's way in the field plane from cycle 50 on, its lowest centre after the first second
// (a fall shows here), the median localisation error of the last 500 cycles and the speed.
void BM_DebugModeWalk(benchmark::State& state) {
    for (auto _ : state) {
        WalkResult result;
        if (!RunInChild(WalkInDebugMode, result) || result.walked < 0) {
            state.SkipWithError("the debug walk did not run");
            return;
        }
        state.counters["walked_m"] = result.walked;
        state.counters["min_torso_z_m"] = result.minTorsoZ;
        state.counters["loc_err_m"] = result.locError;
        state.counters["sim_per_wall"] = result.simPerWall;
    }
}
BENCHMARK(BM_DebugModeWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LocalGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
