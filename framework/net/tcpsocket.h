#ifndef RCSS_NET_TCPSOCKET_H
#define RCSS_NET_TCPSOCKET_H

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rcss {
namespace net {

/** Raised when a host name cannot be turned into an IPv4 address. */
class HostNotFound : public std::runtime_error {
public:
    HostNotFound(const std::string& host, int error);

    /** The resolver's error code (getaddrinfo's EAI_* value). */
    int GetError() const { return mError; }

private:
    int mError;
};

/** An IPv4 address and port in network byte order, ready for bind and connect. */
class Addr {
public:
    /** Any local interface with the given port (0: the system picks one). */
    explicit Addr(std::uint16_t port = 0);

    /** The first IPv4 address of host (a name or a dotted address); throws HostNotFound. */
    Addr(std::uint16_t port, const std::string& host);

    const sockaddr_in& GetAddr() const { return mAddr; }

private:
    sockaddr_in mAddr;
};

/** A blocking IPv4 TCP stream socket; opened at construction, closed by Close or destruction. */
class TCPSocket {
public:
    TCPSocket();
    ~TCPSocket();

    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    int GetFD() const { return mFd; }

    /** 0 on success, -1 with errno set otherwise. */
    int Bind(const Addr& addr);
    int Connect(const Addr& addr);

    /** Writes all len bytes (partial writes and interruptions are repeated) without raising
        SIGPIPE; returns len, or -1 with errno set. */
    long Send(const char* data, std::size_t len);

    /** Blocks until at least one byte arrives (interruptions are repeated); returns the byte
        count, 0 when the peer closed the stream, or -1 with errno set. */
    long Recv(char* data, std::size_t len);

    /** Releases the descriptor; the socket stays closed afterwards. */
    void Close();

private:
    int mFd;
};

}  // namespace net
}  // namespace rcss

#endif
