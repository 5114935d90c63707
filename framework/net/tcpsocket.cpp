#include "net/tcpsocket.h"

#include <arpa/inet.h>
#include <netdb.h>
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

Addr::Addr(std::uint16_t port, const std::string& host) : Addr(port) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        throw HostNotFound(host, rc != 0 ? rc : EAI_NONAME);
    }
    mAddr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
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

void TCPSocket::Close() {
    if (mFd >= 0) {
        close(mFd);
        mFd = -1;
    }
}

}  // namespace net
}  // namespace rcss
