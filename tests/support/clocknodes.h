#ifndef KORVANTI_TEST_SUPPORT_CLOCKNODES_H
#define KORVANTI_TEST_SUPPORT_CLOCKNODES_H

// A perceptor and an effector that stand in for a robot in tests of the control nodes: one tells
// the simulation time, the other records the cycles its predicate is realised in.

#include <boost/make_shared.hpp>
#include <vector>

#include "oxygen/actionobject.h"
#include "oxygen/effector.h"
#include "oxygen/perceptor.h"
#include "oxygen/simulationserver.h"

namespace korvanti_test {

// Senses the simulation time as the server's time predicate does.
class ClockPerceptor : public oxygen::Perceptor {
public:
    explicit ClockPerceptor(const oxygen::SimulationServer& sim) : mSim(sim) {}
    bool Percept(boost::shared_ptr<oxygen::PredicateList> list) override {
        oxygen::Predicate& p = list->AddPredicate();
        p.name = "time";
        zeitgeist::ParameterList& now = p.parameter.AddList();
        now.AddValue(std::string("now"));
        now.AddValue(mSim.GetTime());
        return true;
    }

private:
    const oxygen::SimulationServer& mSim;
};

// Records the cycles in which the predicate named like the node is realised.
class RecordingEffector : public oxygen::Effector {
public:
    explicit RecordingEffector(const oxygen::SimulationServer& sim) : mSim(sim) {}
    boost::shared_ptr<oxygen::ActionObject> GetActionObject(const oxygen::Predicate& p) override {
        return boost::make_shared<oxygen::ActionObject>(p.name);
    }
    bool Realize(boost::shared_ptr<oxygen::ActionObject>) override {
        mCycles.push_back(mSim.GetCycle());
        return true;
    }

    std::vector<int> mCycles;

private:
    const oxygen::SimulationServer& mSim;
};

}  // namespace korvanti_test

#endif
