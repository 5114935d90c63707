// Cost of one skill cycle as the decision step runs it: read the joint angles, execute, write
// the joint effector text. Walk holds its start pose (two leg solutions per cycle); WalkTo walks
// on steadily with its planner, the gait step and the head controller.
#include <benchmark/benchmark.h>

#include <string>

#include "agent/oppmodel.h"
#include "agent/worldmodel.h"
#include "skill/walkto.h"
#include "tests/support/nullparser.h"
#include "utils/kinematics.h"
#include "utils/trajectory.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

namespace {

const std::string kDir = "/sys/server/korvan1/";

// One agent directory with the skill's partners; the robot stands with every joint at 0.
struct Agent {
    Agent() : core(zeitgeist::Core::Create()) {
        core->GetLogServer()->RemoveAllStreams();
        // The world model is set by hand here: the parser makes nothing of the text.
        korvanti_test::RegisterNullParserAsSexpParser(*core);
        wm.reset(new WorldModel());
        core->Install(wm, kDir + "worldmodel");
        core->Install(boost::shared_ptr<OppModel>(new OppModel()), kDir + "oppmodel");
        core->Install(boost::shared_ptr<Kinematics>(new Kinematics()), kDir + "kinematics");
        core->Install(boost::shared_ptr<Trajectory>(new Trajectory()), kDir + "trajectory");
        wm->mUnum = 1;
        for (int id = 1; id <= kJointCount; ++id) wm->mJointAngles[id] = 0.0f;
        wm->mJointHistory.assign(10, wm->mJointAngles);
        wm->mCycle = 0;
    }
    ~Agent() { core->Shutdown(); }

    // One cycle: the time moves on, then read, execute and command as the decision step does.
    std::string Cycle(Action& skill) {
        wm->mSimTime += 0.02f;
        ++wm->mCycle;
        skill.ReadJointAngles();
        skill.Execute();
        return skill.GetCommand();
    }

    boost::shared_ptr<zeitgeist::Core> core;
    boost::shared_ptr<WorldModel> wm;
};

// Times cycles of the skill and reports the command text's bytes per cycle.
void MeasureCycles(benchmark::State& state, Agent& agent, Action& skill) {
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = agent.Cycle(skill);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes/cycle"] = static_cast<double>(bytes) / state.iterations();
}

void BM_WalkCycle(benchmark::State& state) {
    Agent agent;
    boost::shared_ptr<Walk> walk(new Walk());
    agent.core->Install(walk, kDir + "walk");
    walk->SetParam(boost::any());
    MeasureCycles(state, agent, *walk);
}
BENCHMARK(BM_WalkCycle);

// A plain walk to (0.2, 3) m in the agent frame, facing (-0.2, 1), within 10 degrees.
const WalkToParam kWalkToTarget{0.2f, 3.0f, 0.0f, -0.2f, 1.0f, 0, false, -10.0f, 10.0f};

// The walk-to skill with a robot whose legs reach the solved angles before the measured cycles.
class SettledWalkTo : public WalkTo {
public:
    void MoveLegsToSolution(WorldModel& wm) const {
        for (int i = 0; i < 6; ++i) {
            wm.mJointAngles[11 + 2 * i] = mLeftLegAngles[i] * 57.29578f;
            wm.mJointAngles[12 + 2 * i] = mRightLegAngles[i] * 57.29578f;
        }
    }
    bool IsWalking() const { return mPhase == WP_WALKING; }
    bool IsStopped() const { return mPhase == WP_STOPPED; }
};

void BM_WalkToCycle(benchmark::State& state) {
    Agent agent;
    boost::shared_ptr<SettledWalkTo> walkTo(new SettledWalkTo());
    agent.core->Install(walkTo, kDir + "walkto");
    walkTo->SetParam(boost::any(kWalkToTarget));
    // into the walking steps, which then go on whatever the joints read
    for (int i = 0; i < 20; ++i) {
        agent.Cycle(*walkTo);
        walkTo->MoveLegsToSolution(*agent.wm);
    }
    if (!walkTo->IsWalking()) {
        state.SkipWithError("the walk did not start");
        return;
    }
    MeasureCycles(state, agent, *walkTo);
}
BENCHMARK(BM_WalkToCycle);

// The same cycle once the walk has stopped: no leg is solved, so this is the skill's own share
// (angles, arms, head, world-model report, command text) of the cycle above.
void BM_WalkToStoppedCycle(benchmark::State& state) {
    Agent agent;
    boost::shared_ptr<SettledWalkTo> walkTo(new SettledWalkTo());
    agent.core->Install(walkTo, kDir + "walkto");
    walkTo->SetParam(boost::any(kWalkToTarget));
    agent.Cycle(*walkTo);
    walkTo->MoveLegsToSolution(*agent.wm);
    walkTo->mStopRequest = true;
    agent.Cycle(*walkTo);
    if (!walkTo->IsStopped()) {
        state.SkipWithError("the walk did not stop");
        return;
    }
    for (auto _ : state) {
        const std::string text = agent.Cycle(*walkTo);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WalkToStoppedCycle);

}  // namespace
