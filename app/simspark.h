#ifndef KORVANTI_APP_SIMSPARK_H
#define KORVANTI_APP_SIMSPARK_H

#include <boost/shared_ptr.hpp>

#include "spark/spark.h"

namespace plugin {
class Plugin;
}

/**
 * The application: prints the banner, reads the command line and the start-up script,
 * registers the agent's classes and builds the agent's node tree for the run loop.
 */
class SimSpark : public spark::Spark {
public:
    SimSpark();
    ~SimSpark() override;

    bool InitApp(int argc, char** argv) override;

    void PrintBanner() const;
    void PrintUsage();
    /** False means "stop": "--help" was given, or "--host" without a host word. */
    bool ProcessCmdLine(int argc, char** argv);
    /** Creates the training server, the agent nodes and the control node. */
    void InitNodes();

private:
    /** Registers the compiled-in simulator classes for the whole life of the application. */
    boost::shared_ptr<plugin::Plugin> mPlugin;
};

#endif
