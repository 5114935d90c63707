#include "app/network.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>

#include "net/frame.h"
#include "oxygen/simulationserver.h"

namespace {

constexpr char kDefaultHost[] = "127.0.0.1";
constexpr int kMaxPort = 65535;

// How long after Ctrl-C the rest of a frame already begun may take to arrive: a server that goes
// on sending has its frame read whole, one that stopped mid-frame does not hold up the end.
constexpr std::chrono::milliseconds kInterruptGrace(1000);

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
    std::optional<Clock::time_point> unused;
    return WaitReadable(Interrupt::kIgnore, unused) == Wait::kReadable;
}

Network::Wait Network::WaitReadable(Interrupt interrupt,
                                    std::optional<Clock::time_point>& giveUpAt) {
    if (!mSocket.IsOpen()) {
        return Wait::kFailed;
    }
    pollfd p{mSocket.GetFD(), POLLIN, 0};
    // SIGINT stays blocked except inside the wait itself, so a Ctrl-C between the check of the
    // flag and the wait still ends the wait.
    sigset_t intOnly;
    sigemptyset(&intOnly);
    sigaddset(&intOnly, SIGINT);
    sigset_t waitMask;
    pthread_sigmask(SIG_BLOCK, &intOnly, &waitMask);
    Wait result = Wait::kFailed;
    for (;;) {
        timespec left{};
        const timespec* limit = nullptr;
        if (interrupt != Interrupt::kIgnore && oxygen::SimulationServer::Interrupted()) {
            const Clock::time_point now = Clock::now();
            if (interrupt == Interrupt::kGrace && !giveUpAt) {
                giveUpAt = now + kInterruptGrace;
            }
            if (interrupt == Interrupt::kStop || now >= *giveUpAt) {
                // Bytes already there are still taken: they begin or continue a frame.
                result = poll(&p, 1, 0) > 0 ? Wait::kReadable : Wait::kInterrupted;
                break;
            }
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(*giveUpAt - now).count();
            left.tv_sec = static_cast<time_t>(ns / 1000000000);
            left.tv_nsec = static_cast<long>(ns % 1000000000);
            limit = &left;
        }
        const int rc = ppoll(&p, 1, limit, &waitMask);
        if (rc > 0) {
            result = Wait::kReadable;
            break;
        }
        // Other signals must not leave a frame half read: keep waiting.
        if (rc < 0 && errno != EINTR) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &waitMask, nullptr);
    return result;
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
    // Set when Ctrl-C is first seen while a frame has begun: its rest must arrive before then.
    std::optional<Clock::time_point> giveUpAt;

    std::size_t have = 0;
    while (have < kLengthSize) {
        // Ctrl-C ends the wait for a frame that has not begun to arrive at once; a begun one
        // gets the grace period.
        if (WaitReadable(have == 0 ? Interrupt::kStop : Interrupt::kGrace, giveUpAt) ==
            Wait::kInterrupted) {
            return false;
        }
        // Any other failure of the wait shows in the receive, which reports it.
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
        if (WaitReadable(Interrupt::kGrace, giveUpAt) != Wait::kReadable) {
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
