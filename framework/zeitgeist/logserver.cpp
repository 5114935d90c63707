/*
 * Text written to the shared stream gathers in a buffer until Dispatch hands it to the attached
 * streams whose mask shares a bit with the current priority. That happens at a line end, on a
 * flush, when the priority changes, and before streams are added or removed. Attached streams are
 * held as plain pointers and must stay alive while attached, up to the destructor's last dispatch.
 */
#include "zeitgeist/logserver.h"

#include <algorithm>

namespace zeitgeist {

LogServer::LogServer() : Leaf("log"), mBuffer(*this), mStream(&mBuffer) {}

LogServer::~LogServer() {
    mBuffer.Dispatch();
}

void LogServer::AddStream(std::ostream* stream, unsigned mask) {
    if (stream == nullptr) return;
    mBuffer.Dispatch();
    mSinks.push_back(Sink{stream, mask});
}

bool LogServer::RemoveStream(const std::ostream* stream) {
    // The stream being removed still gets the text written before this call; of a stream attached
    // twice, the first entry goes.
    mBuffer.Dispatch();
    auto it = std::find_if(mSinks.begin(), mSinks.end(),
                           [stream](const Sink& s) { return s.stream == stream; });
    if (it == mSinks.end()) return false;
    mSinks.erase(it);
    return true;
}

void LogServer::RemoveAllStreams() {
    mBuffer.Dispatch();
    mSinks.clear();
}

bool LogServer::SetPriorityMask(const std::ostream* stream, unsigned mask) {
    for (Sink& s : mSinks) {
        if (s.stream == stream) {
            s.mask = mask;
            return true;
        }
    }
    return false;
}

std::ostream& LogServer::Priority(unsigned priority) {
    if (priority != mBuffer.mPriority) mBuffer.Dispatch();
    mBuffer.mPriority = priority;
    if ((priority & eError) != 0) ++mErrorCount;
    mStream.flags(std::ios_base::dec | std::ios_base::skipws);
    mStream.precision(6);
    mStream.width(0);
    mStream.fill(' ');
    return mStream;
}

void LogServer::Flush() {
    mBuffer.Dispatch();
}

void LogServer::Buffer::Dispatch() {
    if (mPending.empty()) return;
    for (const Sink& s : mOwner.mSinks) {
        // Mask 12 takes priority 8 (12 & 8 = 8) but not 2 (12 & 2 = 0); text that no mask takes is
        // still cleared below.
        if ((s.mask & mPriority) == 0) continue;
        s.stream->write(mPending.data(), static_cast<std::streamsize>(mPending.size()));
        s.stream->flush();
    }
    mPending.clear();
}

LogServer::Buffer::int_type LogServer::Buffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    mPending.push_back(traits_type::to_char_type(c));
    if (c == '\n') Dispatch();
    return c;
}

std::streamsize LogServer::Buffer::xsputn(const char* s, std::streamsize n) {
    // Writing "a\nb" dispatches "a\n" and leaves "b" pending.
    for (std::streamsize i = 0; i < n; ++i) {
        mPending.push_back(s[i]);
        if (s[i] == '\n') Dispatch();
    }
    return n;
}

int LogServer::Buffer::sync() {
    Dispatch();
    return 0;
}

}  // namespace zeitgeist
