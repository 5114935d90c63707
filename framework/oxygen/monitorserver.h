#ifndef OXYGEN_MONITORSERVER_H
#define OXYGEN_MONITORSERVER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oxygen/predicate.h"
#include "zeitgeist/cachedpath.h"
#include "zeitgeist/class.h"
#include "zeitgeist/node.h"

namespace rcss {
namespace net {
class TCPSocket;
}
}  // namespace rcss

namespace oxygen {

class GameControlServer;
class MonitorItem;

/**
 * The monitor server ("/sys/server/monitor"): serves league monitors over TCP on 127.0.0.1 once
 * a script starts listening (debug mode only; nothing listens otherwise). Its MonitorItem
 * children say what monitors are told; the game control server's parser renders their
 * predicates as text, each float as set (the shortest text that reads back to the same float,
 * not the perceptions' two decimals), and each message goes out framed like the agent link
 * (4-byte big-endian length, then the text). A monitor gets the items' initial predicates once,
 * when the first update after its connection accepts it, then the per-update predicates after
 * every simulation cycle. Every socket is non-blocking and each monitor's queue is bounded, so a
 * slow, silent or vanished monitor is dropped rather than ever holding up the simulation; what
 * monitors send is read and discarded.
 */
class MonitorServer : public zeitgeist::Node {
public:
    /** The league's monitor port, used when the script variable "Monitor.Port" is missing. */
    static constexpr int kDefaultPort = 3200;

    MonitorServer();
    ~MonitorServer() override;

    /** Listens on 127.0.0.1 at the port (0: the system picks one, see GetPort). False (logged)
        when already listening, when the port is out of range or cannot be bound. */
    bool StartListening(int port);
    /** Listens at the port of the script variable "Monitor.Port", else at kDefaultPort. */
    bool StartListening();
    /** Closes the listening socket and every monitor link. */
    void StopListening();
    bool IsListening() const { return mListener != nullptr; }
    /** The port listened at, 0 when not listening. */
    std::uint16_t GetPort() const { return mPort; }
    /** Monitors connected (as of the last update). */
    std::size_t GetMonitorCount() const { return mMonitors.size(); }

    /** Creates a monitor item by class name as the child named like the class (without its
        directory); false (logged) when the class yields no MonitorItem. */
    bool RegisterMonitorItem(const std::string& className);

    /** Once after every simulation cycle: accepts new monitors and sends them the initial
        predicates, sends every monitor the per-update predicates, reads and discards what the
        monitors sent, drops monitors that closed, failed or fell too far behind. Does nothing
        when nothing listens and no monitor is connected. */
    void Update();

    void OnLink() override;
    /** Closes every socket: a server outside the tree serves nobody. */
    void OnUnlink() override;

private:
    struct Monitor {
        std::unique_ptr<rcss::net::TCPSocket> socket;
        // Framed bytes not yet taken by the socket, oldest first.
        std::string pending;
        // Number in the log lines, counted from 1 per server.
        int id = 0;
        bool closed = false;
    };
    typedef void (MonitorItem::*Collect)(PredicateList&);

    void AcceptMonitors();
    /** Renders the predicates every item appends with collect into mFrame; false when there is
        no parser or nothing to send. */
    bool Render(Collect collect);
    void Enqueue(Monitor& monitor, const std::string& frame);
    void DiscardInput(Monitor& monitor);
    void Flush(Monitor& monitor);
    void Close(Monitor& monitor, const char* reason);

    std::unique_ptr<rcss::net::TCPSocket> mListener;
    std::uint16_t mPort = 0;
    std::vector<Monitor> mMonitors;
    int mMonitorsAccepted = 0;
    // The predicates and the framed message of the current render, storage reused.
    boost::shared_ptr<PredicateList> mPredicates;
    std::string mFrame;
    // Set once the missing parser has been reported, so the log gets one line, not one a cycle.
    bool mMissingParserReported = false;
    zeitgeist::CachedPath<GameControlServer> mGameControlServer;
};

DECLARE_CLASS(MonitorServer)

}  // namespace oxygen

#endif
