#ifndef KORVANTI_TESTS_SUPPORT_LEAGUESERVER_H
#define KORVANTI_TESTS_SUPPORT_LEAGUESERVER_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace korvanti_test {

/** A host name with an empty label: the local resolver refuses it without asking a name server. */
inline constexpr char kUnresolvableHost[] = "unknown..host";

/** The 4-byte big-endian length word followed by the text, as the league server frames it. */
std::string Frame(const std::string& text);

/** Reads one frame from the stream fd; empty on time-out, closed link or a broken frame. */
std::optional<std::string> ReadFrameFrom(int fd, std::chrono::milliseconds timeout);

/** True when the peer of the stream fd closes it (end of stream or reset) within the time-out;
    what arrives before is read and dropped. */
bool WaitForPeerClose(int fd, std::chrono::milliseconds timeout);

/**
 * A stand-in for the league's simulation server: listens on 127.0.0.1 (port chosen by the
 * system), accepts one agent and exchanges raw bytes or frames with it. Every wait is bounded.
 */
class LeagueServer {
public:
    using Duration = std::chrono::milliseconds;

    LeagueServer();
    ~LeagueServer();

    LeagueServer(const LeagueServer&) = delete;
    LeagueServer& operator=(const LeagueServer&) = delete;

    std::uint16_t Port() const { return mPort; }

    /** Waits for the agent to connect; false on time-out. */
    bool Accept(Duration timeout);

    /** Reads one frame from the agent; empty on time-out, closed link or a broken frame. */
    std::optional<std::string> ReadFrame(Duration timeout);

    /** True when the agent closes the link (end of stream) within the time-out. */
    bool WaitForClose(Duration timeout);

    bool SendRaw(const std::string& bytes);
    bool SendFrame(const std::string& text) { return SendRaw(Frame(text)); }

    /** Closes the connection to the agent; the listening socket stays open. */
    void CloseClient();

    /** Stops listening, so that a later connection attempt is refused. */
    void StopListening();

private:
    int mListenFd = -1;
    int mClientFd = -1;
    std::uint16_t mPort = 0;
};

}  // namespace korvanti_test

#endif
