#ifndef KORVANTI_PLUGIN_TIMEPERCEPTOR_H
#define KORVANTI_PLUGIN_TIMEPERCEPTOR_H

#include "oxygen/perceptor.h"
#include "zeitgeist/class.h"

namespace oxygen {
class SimulationServer;
}

/** The simulation time in seconds, as "time". */
class TimePerceptor : public oxygen::Perceptor {
public:
    void OnLink() override;
    void OnUnlink() override;
    bool Percept(boost::shared_ptr<oxygen::PredicateList> predList) override;

private:
    /** Keeper of the simulation time ("/sys/server/simulation"); found in OnLink. */
    boost::shared_ptr<oxygen::SimulationServer> mSimServer;
};

DECLARE_CLASS(TimePerceptor)

#endif
