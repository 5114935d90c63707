#ifndef KORVANTI_TESTS_SUPPORT_KORVANTIPROCESS_H
#define KORVANTI_TESTS_SUPPORT_KORVANTIPROCESS_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvanti_test {

/** How a run of the program ended and what it wrote. */
struct ProcessResult {
    bool timedOut = false;
    int exitCode = -1;  // -1 when it ended by a signal or was killed
    int signal = 0;
    std::string out;
    std::string err;
};

/**
 * Runs the built korvanti program as a child process from a private copy of the repository
 * layout (bin/korvanti two levels below a root that holds its own korvanti.rb and links to the
 * framework's scripts), so that each test brings its own start-up script. Its standard output is
 * a pipe, as when a team keeps its logs with "| tee", drained into a file at the root; its
 * standard error is a file there.
 */
class KorvantiProcess {
public:
    explicit KorvantiProcess(const std::string& startupScript);
    ~KorvantiProcess();

    KorvantiProcess(const KorvantiProcess&) = delete;
    KorvantiProcess& operator=(const KorvantiProcess&) = delete;

    /** Starts the program with the given words after its own name. With ctrlCWaiting, a Ctrl-C
        waits for the program from its start: SIGINT is blocked and pending when it begins, and
        arrives where the program first unblocks it. */
    void Start(const std::vector<std::string>& args, bool ctrlCWaiting = false);

    /** Standard error goes where standard output goes, as "2>&1 |" does: the result's out
        holds both in the order written, its err stays empty. For runs started after the call. */
    void MergeErrorIntoOutput() { mMergeError = true; }

    /** Sends the signal to the running program. */
    void Signal(int signal);
    /** What the program has written to standard error so far. */
    std::string ErrorSoFar() const;

    /** Waits for the program to end; kills it after the time-out. */
    ProcessResult Wait(std::chrono::milliseconds timeout);

    /** Start followed by Wait. */
    ProcessResult Run(const std::vector<std::string>& args, std::chrono::milliseconds timeout);

    /** A start-up script with the standard variables and the given port and think time. */
    static std::string Script(int port, float thinkingTimeMs = 0.0f);
    /** The shipped start-up script with that decision mode and a free monitor port, for runs
        in debug mode (KORVANTI_DEBUG_MODE=1 in the environment). */
    static std::string ShippedScript(int challenge);

    const std::string& Root() const { return mRoot; }

private:
    /** Waits for the drain of the output pipe, which ends once the program and whatever it
        started have closed the pipe. */
    void JoinDrain();

    std::string mRoot;
    std::string mBinary;
    pid_t mPid = -1;
    // Copies the program's standard output from the pipe to the output file; started by Start.
    std::thread mDrain;
    // Whether Start sends standard error to the output file (set by MergeErrorIntoOutput).
    bool mMergeError = false;
};

/** The whole content of the file; empty when it cannot be read. */
std::string ReadFile(const std::string& path);

/** Number of non-overlapping occurrences of needle in text. */
int CountOf(const std::string& text, const std::string& needle);

}  // namespace korvanti_test

#endif
