/*
 * Wraps the POSIX calls for an IPv4 TCP stream, with name lookup for the address to bind or
 * connect to. A listener goes through Bind, Listen and then Accept, which hands each connection
 * out as a socket object of its own, while a client goes straight to Connect. The calls work on
 * the one descriptor in mFd and mostly pass on the system's result with errno untouched, while the
 * transfer calls, Accept and IsReadable repeat themselves when a signal interrupts them.
 */
#include "net/tcpsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rcss {
namespace net {

HostNotFound::HostNotFound(const std::string& host, int error)
    : std::runtime_error("host not found: " + host + " (" + gai_strerror(error) + ")"),
      mError(error) {}

Addr::Addr(std::uint16_t port) {
    std::memset(&mAddr, 0, sizeof(mAddr));
    mAddr.sin_family = AF_INET;
    mAddr.sin_port = htons(port);
    mAddr.sin_addr.s_addr = htonl(INADDR_ANY);
}

// The delegated constructor has already set family and port, so only the address field is replaced
// here.
Addr::Addr(std::uint16_t port, const std::string& host) : Addr(port) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        // A lookup that succeeds with an empty list has no error code of its own, so it is
        // reported as EAI_NONAME.
        throw HostNotFound(host, rc != 0 ? rc : EAI_NONAME);
    }
    mAddr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    // The address was copied by value above; found must not be read after this.
    freeaddrinfo(found);
}

TCPSocket::TCPSocket() : mFd(socket(AF_INET, SOCK_STREAM, 0)) {}

TCPSocket::~TCPSocket() {
    Close();
}

int TCPSocket::Bind(const Addr& addr) {
    const sockaddr_in& a = addr.GetAddr();
    return bind(mFd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
}

int TCPSocket::Connect(const Addr& addr) {
    const sockaddr_in& a = addr.GetAddr();
    return connect(mFd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
}

long TCPSocket::Send(const char* data, std::size_t len) {
    std::size_t done = 0;
    while (done < len) {
        // With len 10 and a first send of 6, the next call starts at data + 6 and asks for 4.
        const ssize_t n = send(mFd, data + done, len - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long TCPSocket::Recv(char* data, std::size_t len) {
    for (;;) {
        const ssize_t n = recv(mFd, data, len, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<long>(n);
    }
}

int TCPSocket::Listen(int backlog) {
    return listen(mFd, backlog);
}

int TCPSocket::SetReuseAddress() {
    const int on = 1;
    return setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
}

int TCPSocket::SetNonBlocking() {
    const int flags = fcntl(mFd, F_GETFL, 0);
    // F_SETFL replaces the whole flag set, so the new flag is added to those just read. A failed
    // read (-1) must not be used as flags.
    return flags < 0 ? -1 : fcntl(mFd, F_SETFL, flags | O_NONBLOCK);
}

int TCPSocket::SetNoDelay() {
    const int on = 1;
    return setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

std::uint16_t TCPSocket::GetLocalPort() const {
    sockaddr_in a;
    socklen_t len = sizeof(a);
    if (getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return 0;
    }
    return ntohs(a.sin_port);
}

std::unique_ptr<TCPSocket> TCPSocket::Accept() {
    for (;;) {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it is
        // asked for here; SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
        const int fd = accept4(mFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            return std::unique_ptr<TCPSocket>(new TCPSocket(fd));
        }
        if (errno != EINTR) {
            return nullptr;
        }
    }
}

bool TCPSocket::IsReadable() const {
    pollfd p{mFd, POLLIN, 0};
    for (;;) {
        const int n = poll(&p, 1, 0);
        // Hang-ups and errors count too, as poll reports them without being asked.
        if (n >= 0) return n > 0;
        // Anything but an interruption: let the read itself report it.
        if (errno != EINTR) return true;
    }
}

long TCPSocket::SendSome(const char* data, std::size_t len) {
    for (;;) {
        const ssize_t n = send(mFd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<long>(n);
        }
        // A full send buffer is no failure here. RecvSome cannot map it to 0 in the same way,
        // because there 0 means that the peer closed the stream.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

long TCPSocket::RecvSome(char* data, std::size_t len) {
    for (;;) {
        const ssize_t n = recv(mFd, data, len, MSG_DONTWAIT);
        if (n >= 0 || errno != EINTR) {
            return static_cast<long>(n);
        }
    }
}

void TCPSocket::Close() {
    if (mFd >= 0) {
        close(mFd);
        // Makes a second Close, such as the destructor's, do nothing; the old number may by then
        // belong to another open descriptor.
        mFd = -1;
    }
}

}  // namespace net
}  // namespace rcss
