#ifndef ZEITGEIST_LOGSERVER_H
#define ZEITGEIST_LOGSERVER_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "zeitgeist/leaf.h"

namespace zeitgeist {

/**
 * The log server: one output stream whose text goes, line by line, to every attached stream
 * whose priority mask includes the priority chosen for it (Debug 1, Normal 2, Warning 4,
 * Error 8). A line end flushes; choosing another priority flushes what is pending first. Every
 * priority selection resets the stream's number formatting to the defaults.
 */
class LogServer : public Leaf {
public:
    enum EPriority : unsigned {
        eNone = 0,
        eDebug = 1,
        eNormal = 2,
        eWarning = 4,
        eError = 8,
        eAll = 0xffffffffu
    };

    LogServer();
    ~LogServer() override;

    /** Attaches a stream (not owned) receiving the priorities in mask. */
    void AddStream(std::ostream* stream, unsigned mask);
    bool RemoveStream(const std::ostream* stream);
    void RemoveAllStreams();
    bool SetPriorityMask(const std::ostream* stream, unsigned mask);

    std::ostream& Priority(unsigned priority);
    std::ostream& Debug() { return Priority(eDebug); }
    std::ostream& Normal() { return Priority(eNormal); }
    std::ostream& Warning() { return Priority(eWarning); }
    std::ostream& Error() { return Priority(eError); }
    void Flush();

    /** The number of messages begun at the error priority so far. A caller that would report a
        callee's failure compares it before and after the call: when it grew, the callee has
        reported the failure itself, and one line is enough. */
    std::size_t ErrorCount() const { return mErrorCount; }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(LogServer& owner) : mOwner(owner) {}
        void Dispatch();
        unsigned mPriority = eNormal;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        LogServer& mOwner;
        std::string mPending;
    };

    struct Sink {
        std::ostream* stream;
        unsigned mask;
    };

    std::vector<Sink> mSinks;
    std::size_t mErrorCount = 0;
    Buffer mBuffer;
    std::ostream mStream;
};

}  // namespace zeitgeist

#endif
