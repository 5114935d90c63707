#ifndef KORVANTI_TEST_SUPPORT_SIGNALS_H
#define KORVANTI_TEST_SUPPORT_SIGNALS_H

#include <pthread.h>
#include <signal.h>

#include <boost/make_shared.hpp>

#include "oxygen/simulationserver.h"

namespace korvanti_test {

/** A handler for one signal until the scope ends; then the previous one is back. */
class ScopedSignalHandler {
public:
    ScopedSignalHandler(int signal, void (*handler)(int)) : mSignal(signal) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        mInstalled = sigaction(signal, &action, &mPrevious) == 0;
    }
    ~ScopedSignalHandler() {
        if (mInstalled) sigaction(mSignal, &mPrevious, nullptr);
    }
    ScopedSignalHandler(const ScopedSignalHandler&) = delete;
    ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

    bool Installed() const { return mInstalled; }

private:
    int mSignal;
    struct sigaction mPrevious {};
    bool mInstalled = false;
};

/** Consumes the run's interrupt flag, as the end of a run does, so that no later test finds it. */
inline void ConsumeRunInterrupt() {
    if (oxygen::SimulationServer::Interrupted()) {
        boost::make_shared<oxygen::SimulationServer>()->Run(0, nullptr);
    }
}

extern "C" inline void SetRunInterruptFlag(int) {
    oxygen::SimulationServer::QuitFromSignal();
}

/**
 * Ctrl-C as the program takes it, for the scope of one test: SIGINT sets the run's interrupt
 * flag, as the application's handler does. When the scope ends the flag is consumed, as the end
 * of a run consumes it, and the previous handler is back.
 */
class CtrlC {
public:
    CtrlC() : mHandler(SIGINT, SetRunInterruptFlag) {}
    ~CtrlC() { ConsumeRunInterrupt(); }

    bool Installed() const { return mHandler.Installed(); }

    /** Sends SIGINT to the thread, as a Ctrl-C in the terminal reaches the program. */
    static void Press(pthread_t thread) { pthread_kill(thread, SIGINT); }

private:
    ScopedSignalHandler mHandler;
};

}  // namespace korvanti_test

#endif
