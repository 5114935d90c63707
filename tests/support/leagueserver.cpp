/*
 * Plays the server's end of a TCP link on the loopback address, exchanging texts that each follow
 * a 4-byte length. The constructor already listens; Accept then takes the connection that
 * ReadFrame, SendRaw and WaitForClose work on. The reading functions turn their time-out into one
 * deadline and pass it down, so that many small reads cannot stretch it. A descriptor of -1 stands
 * for a socket that is not open.
 */
#include "support/leagueserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace korvanti_test {

namespace {

// Waits until fd is readable or the deadline passes.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out anew on each pass, so an interrupted poll does not start the full wait again.
        // The cast drops fractions: with 0.9 ms left the count is 0 and the wait is over.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = poll(&p, 1, static_cast<int>(left.count()));
        // poll also reports a hang-up or an error this way; the recv that follows then tells which
        // it is.
        if (rc > 0) {
            return true;
        }
        if (rc < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Reads exactly len bytes unless the deadline passes or the stream ends first.
bool ReadExact(int fd, char* data, std::size_t len,
               std::chrono::steady_clock::time_point deadline) {
    std::size_t done = 0;
    // A stream may deliver the bytes in pieces: if 4 are wanted and 1 arrives first, the next recv
    // asks for 3 at offset 1.
    while (done < len) {
        if (!WaitReadable(fd, deadline)) {
            return false;
        }
        const ssize_t n = recv(fd, data + done, len - done, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The length word is written and read here byte by byte, not through the links' own framing
// code, so that a byte-order fault there cannot cancel out in a round trip through a test.
std::string Frame(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    // The highest byte goes first: a text of 300 bytes gets the word 0, 0, 1, 44.
    std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                    static_cast<char>(n >> 8), static_cast<char>(n)};
    return out + text;
}

LeagueServer::LeagueServer() {
    mListenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (mListenFd < 0) {
        throw std::runtime_error("league server: socket failed");
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below writes the chosen port back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(mListenFd, 4) != 0 ||
        getsockname(mListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        close(mListenFd);
        throw std::runtime_error("league server: cannot listen on loopback");
    }
    mPort = ntohs(addr.sin_port);
}

LeagueServer::~LeagueServer() {
    CloseClient();
    StopListening();
}

bool LeagueServer::Accept(Duration timeout) {
    // A listening socket turns readable when a connection is waiting, so one made before this call
    // is found too.
    if (mListenFd < 0 || !WaitReadable(mListenFd, std::chrono::steady_clock::now() + timeout)) {
        return false;
    }
    mClientFd = accept(mListenFd, nullptr, nullptr);
    return mClientFd >= 0;
}

bool LeagueServer::WaitForClose(Duration timeout) {
    return mClientFd >= 0 && WaitForPeerClose(mClientFd, timeout);
}

std::optional<std::string> LeagueServer::ReadFrame(Duration timeout) {
    if (mClientFd < 0) {
        return std::nullopt;
    }
    return ReadFrameFrom(mClientFd, timeout);
}

std::optional<std::string> ReadFrameFrom(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    unsigned char word[4];
    if (!ReadExact(fd, reinterpret_cast<char*>(word), sizeof(word), deadline)) {
        return std::nullopt;
    }
    // Each byte is widened to unsigned before the shift, as a byte of 128 or more shifted by 24
    // would not fit a signed int. The bytes 0, 0, 1, 44 give 256 + 44 = 300.
    const std::uint32_t n = std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 |
                            std::uint32_t{word[2]} << 8 | std::uint32_t{word[3]};
    // Lengths up to and including 16777216 pass; a larger one counts as a broken frame before any
    // memory is set aside for it.
    if (n > (1u << 24)) {
        return std::nullopt;
    }
    std::string text(n, '\0');
    if (n > 0 && !ReadExact(fd, text.data(), n, deadline)) {
        return std::nullopt;
    }
    return text;
}

bool WaitForPeerClose(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char sink[4096];
    for (;;) {
        if (!WaitReadable(fd, deadline)) {
            return false;
        }
        const ssize_t n = recv(fd, sink, sizeof(sink), 0);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            // A reset counts as a close: TCP may send one when the peer closes with data still
            // unread.
            return errno == ECONNRESET;
        }
    }
}

bool LeagueServer::SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a link the agent has closed would raise SIGPIPE and by
        // default end the test process; with it, send returns an error. It may also take only part
        // of the bytes, hence the loop.
        const ssize_t n = send(mClientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void LeagueServer::CloseClient() {
    if (mClientFd >= 0) {
        close(mClientFd);
        // Keeps a second call, or the destructor, from closing a descriptor number that has since
        // been reused.
        mClientFd = -1;
    }
}

void LeagueServer::StopListening() {
    if (mListenFd >= 0) {
        close(mListenFd);
        mListenFd = -1;
    }
}

}  // namespace korvanti_test
