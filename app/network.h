#ifndef KORVANTI_APP_NETWORK_H
#define KORVANTI_APP_NETWORK_H

#include <array>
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
    /** Receives one frame into text; text is untouched on failure. */
    bool GetMessage(std::string& text);

    void SetHost(const std::string& host) { mHost = host; }
    const std::string& GetHost() const { return mHost; }
    void SetPort(int port) { mPort = port; }
    int GetPort() const { return mPort; }

private:
    /** SelectInput; with stopOnInterrupt a Ctrl-C (the run's interrupt flag) also ends the wait,
        with false unless input has arrived. */
    bool WaitReadable(bool stopOnInterrupt);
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
