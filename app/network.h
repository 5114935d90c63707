#ifndef KORVANTI_APP_NETWORK_H
#define KORVANTI_APP_NETWORK_H

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "net/tcpsocket.h"
#include "zeitgeist/class.h"
#include "zeitgeist/leaf.h"

/**
 * The agent's TCP link to the simulation server. Every message in both directions is one frame:
 * a 4-byte big-endian length followed by that many bytes of text. Failures are reported on
 * standard error and returned as false; the caller decides what they mean.
 */
class Network : public zeitgeist::Leaf {
public:
    /** Receive buffer size: length word, text and a closing NUL byte. */
    static constexpr std::size_t kBufferSize = 16384;
    static constexpr std::size_t kLengthSize = 4;
    /** The longest text a received frame may hold. */
    static constexpr std::size_t kMaxText = kBufferSize - kLengthSize - 1;
    /** The server port when nothing else is set. */
    static constexpr int kDefaultPort = 3100;

    Network();

    /** Binds to any local interface and connects to mHost:mPort; on failure the socket is
        closed for good. */
    bool Connect();
    /** Closes the socket; it is not opened again. */
    void Close();
    /** Waits without time limit until the socket can be read; false when it is closed. */
    bool SelectInput();

    /** Sends one frame holding text; an empty text sends nothing and succeeds. */
    bool PutMessage(const std::string& text);
    /** Receives one frame into text; text is untouched on failure. Ctrl-C (the run's interrupt
        flag) ends it with false: at once while no byte of the frame is there, else when the
        rest of the frame has not come within a grace period of about a second. */
    bool GetMessage(std::string& text);

    void SetHost(const std::string& host) { mHost = host; }
    const std::string& GetHost() const { return mHost; }
    void SetPort(int port) { mPort = port; }
    int GetPort() const { return mPort; }

private:
    using Clock = std::chrono::steady_clock;
    /** What Ctrl-C (the run's interrupt flag) does to a wait for input. */
    enum class Interrupt {
        /** Nothing: the wait goes on. */
        kIgnore,
        /** Ends the wait unless input is there already (no frame has begun). */
        kStop,
        /** Ends the wait once the grace period after the first sight of Ctrl-C is over and no
            input has come (a frame has begun and its rest is due). */
        kGrace
    };
    enum class Wait { kReadable, kFailed, kInterrupted };

    /** Waits until the socket can be read, as Ctrl-C allows; with kGrace, giveUpAt holds the
        end of the grace period, set when Ctrl-C is first seen. */
    Wait WaitReadable(Interrupt interrupt, std::optional<Clock::time_point>& giveUpAt);
    bool ReportReadError(long result);

    rcss::net::TCPSocket mSocket;
    /** Server host name or dotted IPv4 address; written by start-up and "setServer". */
    std::string mHost;
    /** Server TCP port; written by start-up and "setPort"; refused outside 0..65535. */
    int mPort;
    /** Frame assembly for receiving (length word, text, NUL). */
    std::array<char, kBufferSize> mReceiveBuffer;
    /** Frame assembly for sending; keeps its capacity between cycles. */
    std::string mSendBuffer;
};

DECLARE_CLASS(Network);

#endif
