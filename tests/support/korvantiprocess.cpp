/*
 * Lays out a throw-away directory tree around the built program, runs it there as a child process
 * and collects its exit status and output. The constructor makes the tree, Start forks the child
 * and gives the read end of its output pipe to a drain thread, and Wait reaps the child, joins
 * that thread and then reads the output files. Both mPid and the two files describe one run, so a
 * Wait belongs between two Starts.
 */
#include "support/korvantiprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace korvanti_test {

namespace {

// Entries of the source tree that the private layout must not share.
bool IsPrivate(const std::string& name) {
    // The last test matches a prefix: "build" and "build-debug" are held back, "rebuild" is not.
    // The root has its own build directory, and writing korvanti.rb through a link would overwrite
    // the one in the source tree.
    return name == ".git" || name == "korvanti.rb" || name.rfind("build", 0) == 0;
}

}  // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountOf(const std::string& text, const std::string& needle) {
    int count = 0;
    // The search resumes behind the whole match, so "aa" is found once in "aaa". The needle must
    // not be empty, as its length is what moves the search on.
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

KorvantiProcess::KorvantiProcess(const std::string& startupScript) {
    const fs::path base = fs::path(KORVANTI_BINARY_DIR) / "proctest";
    fs::create_directories(base);
    std::string pattern = (base / "run-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern afterwards holds the name of the new
    // directory.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory under " + base.string());
    }
    mRoot = pattern;

    const fs::path bin = fs::path(mRoot) / "build" / "bin";
    fs::create_directories(bin);
    mBinary = (bin / "korvanti").string();
    const fs::path built = fs::path(KORVANTI_BINARY_DIR) / "bin" / "korvanti";
    std::error_code ec;
    // A hard link cannot cross file systems; the error code overload reports that without
    // throwing, and the copy takes over.
    fs::create_hard_link(built, mBinary, ec);
    if (ec) {
        fs::copy_file(built, mBinary);
    }

    for (const auto& entry : fs::directory_iterator(KORVANTI_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!IsPrivate(name)) {
            fs::create_symlink(entry.path(), fs::path(mRoot) / name);
        }
    }
    // The temporary stream closes at the end of this statement, so the script is written out
    // before any Start.
    std::ofstream(fs::path(mRoot) / "korvanti.rb") << startupScript;
}

KorvantiProcess::~KorvantiProcess() {
    // The child has to be gone before the join, because the drain reads until the pipe's write end
    // is closed.
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    JoinDrain();
    std::error_code ec;
    // Removes the links themselves, not the source tree entries they point to; with the error
    // code, a failure does not throw out of the destructor.
    fs::remove_all(mRoot, ec);
}

std::string KorvantiProcess::Script(int port, float thinkingTimeMs) {
    std::ostringstream s;
    s << "# start-up script of a test run\n"
      << "setVar('Agent.Port', " << port << ")\n"
      << "setVar('Agent.ThinkingTime', " << thinkingTimeMs << ")\n"
      << "setVar('Agent.Challenge', 1)\n"
      << "addSoccerVar('FieldLength', 30.0)\n"
      << "addSoccerVar('FieldWidth', 20.0)\n"
      << "addSoccerVar('GoalWidth', 2.1)\n"
      << "addSoccerVar('GoalDepth', 0.6)\n"
      << "addSoccerVar('GoalHeight', 0.8)\n"
      << "addSoccerVar('PenaltyLength', 1.8)\n"
      << "addSoccerVar('PenaltyWidth', 3.9)\n";
    return s.str();
}

std::string KorvantiProcess::ShippedScript(int challenge) {
    // The challenge line follows the shipped text so that it runs last, and its leading newline
    // keeps it apart from a last line without one.
    std::ostringstream s;
    // Port 0: the system picks a free one, so that runs side by side do not collide.
    s << "setVar('Monitor.Port', 0)\n"
      << ReadFile(std::string(KORVANTI_SOURCE_DIR) + "/korvanti.rb")
      << "\nsetVar('Agent.Challenge', " << challenge << ")\n";
    return s.str();
}

void KorvantiProcess::Start(const std::vector<std::string>& args, bool ctrlCWaiting) {
    // argv points into these strings, and both are built before the fork because the child must
    // not allocate memory.
    std::vector<std::string> words{mBinary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const std::string out = mRoot + "/stdout.txt";
    const std::string err = mRoot + "/stderr.txt";
    // An earlier drain writes to the same output file, and assigning to a thread that is still
    // joinable would terminate the process.
    JoinDrain();
    int pipeFds[2];
    // With O_CLOEXEC the original descriptors close at exec, while the copies made by dup2 stay
    // open as the program's output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }

    mPid = fork();
    if (mPid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw std::runtime_error("fork failed");
    }
    if (mPid == 0) {
        // Child: only async-signal-safe calls until exec.
        const int in = open("/dev/null", O_RDONLY);
        // Opened even when the errors are merged, so that the file is emptied and Wait reads no
        // text of an earlier run.
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || e < 0 || chdir(mRoot.c_str()) != 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(pipeFds[1], 1);
        dup2(mMergeError ? pipeFds[1] : e, 2);
        if (ctrlCWaiting) {
            // The mask and the pending signal stay with the new program.
            sigset_t intOnly;
            sigemptyset(&intOnly);
            sigaddset(&intOnly, SIGINT);
            // The block must precede the kill, or SIGINT would act on the child before the exec.
            sigprocmask(SIG_BLOCK, &intOnly, nullptr);
            kill(getpid(), SIGINT);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent kept its own write end open, the drain would never see the end of the
    // stream.
    close(pipeFds[1]);
    const int source = pipeFds[0];
    mDrain = std::thread([source, out] {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(source, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            file.write(buffer, n);
            // Flushing after each chunk lets the file grow while the program is still running.
            file.flush();
        }
        close(source);
    });
}

void KorvantiProcess::JoinDrain() {
    if (mDrain.joinable()) mDrain.join();
}

void KorvantiProcess::Signal(int signal) {
    if (mPid > 0) {
        kill(mPid, signal);
    }
}

std::string KorvantiProcess::ErrorSoFar() const {
    return ReadFile(mRoot + "/stderr.txt");
}

ProcessResult KorvantiProcess::Wait(std::chrono::milliseconds timeout) {
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // The child is polled before the clock is checked, so one that has already ended is reaped
        // even with a time-out of zero.
        const pid_t rc = waitpid(mPid, &status, WNOHANG);
        if (rc == mPid) {
            break;
        }
        if (rc < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the number may be given to another process; -1 keeps Signal and the destructor
    // from reaching it.
    mPid = -1;
    JoinDrain();
    // An exit with 3 gives exitCode 3 and signal 0; an end by SIGINT leaves exitCode at -1 and
    // sets signal to 2.
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadFile(mRoot + "/stdout.txt");
    result.err = ReadFile(mRoot + "/stderr.txt");
    return result;
}

ProcessResult KorvantiProcess::Run(const std::vector<std::string>& args,
                                   std::chrono::milliseconds timeout) {
    Start(args);
    return Wait(timeout);
}

}  // namespace korvanti_test
