#include "app/network.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "net/frame.h"
#include "oxygen/simulationserver.h"

namespace {

constexpr char kDefaultHost[] = "127.0.0.1";
constexpr int kMaxPort = 65535;

}  // namespace

Network::Network() : mHost(kDefaultHost), mPort(kDefaultPort), mReceiveBuffer() {}

bool Network::Connect() {
    if (mSocket.Bind(rcss::net::Addr(0)) != 0) {
        std::cerr << "failed to bind socket with '" << std::strerror(errno) << "'" << std::endl;
        mSocket.Close();
        return false;
    }

    // Ports beyond 16 bits would silently reach another service once truncated.
    if (mPort < 0 || mPort > kMaxPort) {
        std::cerr << "connection failed with: 'port " << mPort << " out of range'" << std::endl;
        mSocket.Close();
        return false;
    }

    try {
        const rcss::net::Addr server(static_cast<std::uint16_t>(mPort), mHost);
        if (mSocket.Connect(server) != 0) {
            std::cerr << "connection failed with: '" << std::strerror(errno) << "'" << std::endl;
            mSocket.Close();
            return false;
        }
    } catch (const rcss::net::HostNotFound& e) {
        std::cerr << "connection failed with: '" << e.what() << "'" << std::endl;
        mSocket.Close();
        return false;
    }
    return true;
}

void Network::Close() {
    mSocket.Close();
}

bool Network::SelectInput() {
    return WaitReadable(false);
}

bool Network::WaitReadable(bool stopOnInterrupt) {
    if (!mSocket.IsOpen()) {
        return false;
    }
    pollfd p{mSocket.GetFD(), POLLIN, 0};
    // SIGINT stays blocked except inside the wait itself, so a Ctrl-C between the check of the
    // flag and the wait still ends the wait.
    sigset_t intOnly;
    sigemptyset(&intOnly);
    sigaddset(&intOnly, SIGINT);
    sigset_t waitMask;
    pthread_sigmask(SIG_BLOCK, &intOnly, &waitMask);
    bool readable = false;
    for (;;) {
        // A Ctrl-C ends the wait only while nothing has arrived: bytes there begin a frame.
        if (stopOnInterrupt && oxygen::SimulationServer::Interrupted()) {
            readable = poll(&p, 1, 0) > 0;
            break;
        }
        const int rc = ppoll(&p, 1, nullptr, &waitMask);
        if (rc > 0) {
            readable = true;
            break;
        }
        // Other signals must not leave a frame half read: keep waiting.
        if (rc < 0 && errno != EINTR) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &waitMask, nullptr);
    return readable;
}

bool Network::PutMessage(const std::string& text) {
    if (text.empty()) {
        return true;
    }
    mSendBuffer.clear();
    rcss::net::AppendFrame(mSendBuffer, text);

    if (mSocket.Send(mSendBuffer.data(), mSendBuffer.size()) < 0) {
        std::cerr << "(PutMessage) ERROR: "
                  << " send returned error '" << std::strerror(errno) << "' " << std::endl;
        return false;
    }
    return true;
}

bool Network::ReportReadError(long result) {
    // A closed link sets no error number; an old one would name the wrong cause.
    const char* reason = result == 0 ? "connection closed by peer" : std::strerror(errno);
    std::cerr << "(GetMessage) ERROR: "
              << " read returned error '" << reason << "' " << std::endl;
    return false;
}

bool Network::GetMessage(std::string& text) {
    char* const buffer = mReceiveBuffer.data();

    std::size_t have = 0;
    while (have < kLengthSize) {
        // Ctrl-C ends the wait for a frame that has not begun to arrive; a begun one is read to
        // its end.
        if (!WaitReadable(have == 0) && have == 0 && oxygen::SimulationServer::Interrupted()) {
            return false;
        }
        const long n = mSocket.Recv(buffer + have, kLengthSize - have);
        if (n <= 0) {
            return ReportReadError(n);
        }
        have += static_cast<std::size_t>(n);
    }

    const std::uint32_t length = rcss::net::ReadLengthWord(buffer);
    if (length > kMaxText) {
        std::cerr << "too long message; aborting" << std::endl;
        return false;
    }

    char* const body = buffer + kLengthSize;
    std::size_t got = 0;
    while (got < length) {
        if (!SelectInput()) {
            return false;
        }
        const long n = mSocket.Recv(body + got, length - got);
        if (n <= 0) {
            return ReportReadError(n);
        }
        got += static_cast<std::size_t>(n);
    }
    body[length] = '\0';
    text.assign(body);
    return true;
}

FUNCTION(Network, setServer) {
    std::string host;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), host)) {
        return false;
    }
    obj->SetHost(host);
    return true;
}

FUNCTION(Network, setPort) {
    int port = 0;
    if (in.GetSize() != 1 || !in.GetValue(in.begin(), port)) {
        return false;
    }
    obj->SetPort(port);
    return true;
}

void CLASS(Network)::DefineClass() {
    AddBaseClass("zeitgeist/Leaf");
    DEFINE_FUNCTION(Network, setServer);
    DEFINE_FUNCTION(Network, setPort);
}
