#ifndef RCSS_NET_TCPSOCKET_H
#define RCSS_NET_TCPSOCKET_H

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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

/**
 * An IPv4 TCP stream socket; opened at construction, closed by Close or destruction. Blocking
 * unless SetNonBlocking was called; SendSome and RecvSome never wait either way.
 */
class TCPSocket {
public:
    TCPSocket();
    /** Takes over an open descriptor, such as an accepted connection. */
    explicit TCPSocket(int fd) : mFd(fd) {}
    ~TCPSocket();

    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    int GetFD() const { return mFd; }

    /** 0 on success, -1 with errno set otherwise. */
    int Bind(const Addr& addr);
    int Connect(const Addr& addr);
    int Listen(int backlog);
    /** Lets a listening socket bind a port that closed connections still hold (TIME_WAIT). */
    int SetReuseAddress();
    int SetNonBlocking();
    /** Sends small messages at once instead of waiting to fill a segment. */
    int SetNoDelay();
    /** The port the socket is bound to (the one the system picked for port 0); 0 on failure. */
    std::uint16_t GetLocalPort() const;

    /** One pending connection as a non-blocking socket; null when none waits (errno EAGAIN on a
        non-blocking listener) or on failure. */
    std::unique_ptr<TCPSocket> Accept();
    /** Whether a read (or, on a listener, an accept) would find something now: data, a
        pending connection, the peer's end or an error. Never waits. */
    bool IsReadable() const;

    /** Writes all len bytes (partial writes and interruptions are repeated) without raising
        SIGPIPE; returns len, or -1 with errno set. */
    long Send(const char* data, std::size_t len);

    /** Blocks until at least one byte arrives (interruptions are repeated); returns the byte
        count, 0 when the peer closed the stream, or -1 with errno set. */
    long Recv(char* data, std::size_t len);

    /** Sends as much as the socket takes now, without waiting and without raising SIGPIPE;
        returns the byte count (0 when the socket takes nothing now), or -1 with errno set. */
    long SendSome(const char* data, std::size_t len);

    /** Reads what has arrived, without waiting: the byte count, 0 when the peer closed the
        stream, or -1 with errno set (EAGAIN when nothing waits). */
    long RecvSome(char* data, std::size_t len);

    /** Releases the descriptor; the socket stays closed afterwards. */
    void Close();

private:
    int mFd;
};

}  // namespace net
}  // namespace rcss

#endif
