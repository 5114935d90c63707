/*
 * Reports the simulation server's time as one predicate per call. OnLink looks the server up and
 * OnUnlink lets it go; in between, Percept reads the time from it, or returns false and adds
 * nothing if the lookup failed.
 */
#include "plugin/timeperceptor.h"

#include "oxygen/simulationserver.h"
#include "zeitgeist/core.h"
#include "zeitgeist/logserver.h"

void TimePerceptor::OnLink() {
    oxygen::Perceptor::OnLink();
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    // A missing core gives an empty pointer, which the cast turns into null like a wrong type.
    mSimServer = boost::dynamic_pointer_cast<oxygen::SimulationServer>(
        core ? core->Get("/sys/server/simulation") : boost::shared_ptr<zeitgeist::Leaf>());
    if (!mSimServer) GetLog()->Error() << "(TimePerceptor) ERROR: SimulationServer not found\n";
}

void TimePerceptor::OnUnlink() {
    oxygen::Perceptor::OnUnlink();
    mSimServer.reset();
}

bool TimePerceptor::Percept(boost::shared_ptr<oxygen::PredicateList> predList) {
    if (!mSimServer) return false;
    oxygen::Predicate& predicate = predList->AddPredicate();
    predicate.name = "time";
    zeitgeist::ParameterList& now = predicate.parameter.AddList();
    now.AddText("now");
    now.AddValue(mSimServer->GetTime());
    return true;
}

void CLASS(TimePerceptor)::DefineClass() {
    AddBaseClass("oxygen/Perceptor");
}
