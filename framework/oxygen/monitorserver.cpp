#include "oxygen/monitorserver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/frame.h"
#include "net/tcpsocket.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitoritem.h"
#include "salt/decimal.h"
#include "zeitgeist/logserver.h"
#include "zeitgeist/scriptserver.h"

namespace oxygen {

namespace {

// Monitors only ever run next to the simulation; nothing outside this host may connect.
const char kLoopback[] = "127.0.0.1";
const char kPortVariable[] = "Monitor.Port";
const int kMaxPort = 65535;
const int kBacklog = 8;
// More monitors than anyone watches at once; further ones are turned away so a runaway client
// cannot use up the process's descriptors.
const std::size_t kMaxMonitors = 16;
// A monitor with this many bytes still unsent (on top of what the kernel buffers hold) is
// minutes behind at the usual message sizes: it is dropped instead of growing the queue.
const std::size_t kMaxPendingBytes = 1 << 20;
// What a monitor sends is read and thrown away, at most this much per monitor and cycle, so a
// chatty monitor cannot hold up the loop.
const std::size_t kDiscardChunk = 4096;
const int kMaxDiscardReads = 16;

// Floats become the shortest text that reads back to the same float before the parser sees
// them: its perception form has two decimals, which would turn a ball mass of 0.026 into 0.03
// and every parameter below 0.005 into 0.00.
void ExactFloatsAsText(zeitgeist::ParameterList& list) {
    for (std::size_t i = 0; i < list.GetSize(); ++i) {
        zeitgeist::Value& value = list[i];
        if (const float* f = value.As<float>()) {
            value = zeitgeist::Value(salt::ShortestText(*f));
        } else if (zeitgeist::ParameterList* nested = value.AsList()) {
            ExactFloatsAsText(*nested);
        }
    }
}

}  // namespace

MonitorServer::MonitorServer() : zeitgeist::Node("monitor"), mPredicates(new PredicateList()) {}

MonitorServer::~MonitorServer() = default;

void MonitorServer::OnLink() {
    zeitgeist::Node::OnLink();
    mGameControlServer.SetKey(GetCore(), "/sys/server/gamecontrol");
}

void MonitorServer::OnUnlink() {
    zeitgeist::Node::OnUnlink();
    StopListening();
}

bool MonitorServer::StartListening() {
    int port = kDefaultPort;
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    if (core && core->GetScriptServer()) core->GetScriptServer()->GetVariable(kPortVariable, port);
    return StartListening(port);
}

bool MonitorServer::StartListening(int port) {
    if (mListener) {
        GetLog()->Error() << "(MonitorServer) ERROR: already listening on port " << mPort << "\n";
        return false;
    }
    // Ports beyond 16 bits would silently open another port once truncated.
    if (port < 0 || port > kMaxPort) {
        GetLog()->Error() << "(MonitorServer) ERROR: monitor port " << port << " out of range\n";
        return false;
    }
    std::unique_ptr<rcss::net::TCPSocket> listener(new rcss::net::TCPSocket());
    const rcss::net::Addr addr(static_cast<std::uint16_t>(port), kLoopback);
    if (!listener->IsOpen() || listener->SetReuseAddress() != 0 || listener->Bind(addr) != 0 ||
        listener->Listen(kBacklog) != 0 || listener->SetNonBlocking() != 0) {
        const int error = errno;
        GetLog()->Error() << "(MonitorServer) ERROR: cannot listen on " << kLoopback << ":" << port
                          << ": " << std::strerror(error) << "\n";
        return false;
    }
    mPort = listener->GetLocalPort();
    mListener = std::move(listener);
    GetLog()->Normal() << "(MonitorServer) listening for monitors on " << kLoopback << ":" << mPort
                       << "\n";
    return true;
}

void MonitorServer::StopListening() {
    mListener.reset();
    mPort = 0;
    mMonitors.clear();
}

bool MonitorServer::RegisterMonitorItem(const std::string& className) {
    boost::shared_ptr<zeitgeist::Core> core = GetCore();
    boost::shared_ptr<MonitorItem> item =
        boost::dynamic_pointer_cast<MonitorItem>(core ? core->New(className) : nullptr);
    // Named after its class itself, so that it is a direct child whatever path named the class.
    if (!item || !core->Install(item, GetFullPath() + item->GetClass()->GetName())) {
        GetLog()->Error() << "(MonitorServer) ERROR: cannot create monitor item '" << className
                          << "'\n";
        return false;
    }
    return true;
}

void MonitorServer::Update() {
    if (!mListener && mMonitors.empty()) return;
    AcceptMonitors();
    if (mMonitors.empty()) return;
    if (Render(&MonitorItem::GetPredicates))
        for (Monitor& monitor : mMonitors) Enqueue(monitor, mFrame);
    for (Monitor& monitor : mMonitors) {
        DiscardInput(monitor);
        Flush(monitor);
    }
    mMonitors.erase(std::remove_if(mMonitors.begin(), mMonitors.end(),
                                   [](const Monitor& m) { return m.closed; }),
                    mMonitors.end());
}

void MonitorServer::AcceptMonitors() {
    // Bounded, so that a flood of connection attempts cannot hold up the cycle either.
    for (std::size_t i = 0; mListener && i < kMaxMonitors; ++i) {
        // An accept that finds nobody still makes and drops a socket in the kernel: ask first.
        if (!mListener->IsReadable()) return;
        std::unique_ptr<rcss::net::TCPSocket> socket = mListener->Accept();
        if (!socket) return;
        if (mMonitors.size() >= kMaxMonitors) {
            GetLog()->Warning() << "(MonitorServer) WARNING: " << kMaxMonitors
                                << " monitors connected already; turning a new one away\n";
            continue;
        }
        // Without the delay a monitor sees each cycle as it ends, not with the next one.
        socket->SetNoDelay();
        mMonitors.emplace_back();
        Monitor& monitor = mMonitors.back();
        monitor.socket = std::move(socket);
        monitor.id = ++mMonitorsAccepted;
        GetLog()->Normal() << "(MonitorServer) monitor " << monitor.id << " connected\n";
        if (Render(&MonitorItem::GetInitialPredicates)) Enqueue(monitor, mFrame);
    }
}

bool MonitorServer::Render(Collect collect) {
    mFrame.clear();
    boost::shared_ptr<GameControlServer> gcs = mGameControlServer.get();
    boost::shared_ptr<BaseParser> parser = gcs ? gcs->GetParser() : nullptr;
    if (!parser) {
        if (!mMissingParserReported)
            GetLog()->Error() << "(MonitorServer) ERROR: no parser at the game control server; "
                                 "monitors get no messages\n";
        mMissingParserReported = true;
        return false;
    }
    mPredicates->Clear();
    for (const auto& child : *this) {
        MonitorItem* item = dynamic_cast<MonitorItem*>(child.get());
        if (item) (item->*collect)(*mPredicates);
    }
    for (Predicate& predicate : *mPredicates) ExactFloatsAsText(predicate.parameter);
    const std::string text = parser->Generate(mPredicates);
    // An empty message is not sent, as on the agent link.
    if (text.empty()) return false;
    rcss::net::AppendFrame(mFrame, text);
    return true;
}

void MonitorServer::Enqueue(Monitor& monitor, const std::string& frame) {
    if (monitor.closed) return;
    if (monitor.pending.size() + frame.size() > kMaxPendingBytes) {
        Close(monitor, "falls too far behind");
        return;
    }
    monitor.pending += frame;
}

void MonitorServer::DiscardInput(Monitor& monitor) {
    char sink[kDiscardChunk];
    for (int i = 0; i < kMaxDiscardReads && !monitor.closed; ++i) {
        const long n = monitor.socket->RecvSome(sink, sizeof(sink));
        if (n == 0) {
            Close(monitor, "closed the link");
        } else if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) Close(monitor, std::strerror(errno));
            return;
        }
    }
}

void MonitorServer::Flush(Monitor& monitor) {
    while (!monitor.closed && !monitor.pending.empty()) {
        const long n = monitor.socket->SendSome(monitor.pending.data(), monitor.pending.size());
        if (n < 0) {
            Close(monitor, std::strerror(errno));
        } else if (n == 0) {
            return;
        } else {
            monitor.pending.erase(0, static_cast<std::size_t>(n));
        }
    }
}

void MonitorServer::Close(Monitor& monitor, const char* reason) {
    GetLog()->Normal() << "(MonitorServer) monitor " << monitor.id << " dropped: " << reason
                       << "\n";
    monitor.socket->Close();
    monitor.closed = true;
    // The queue of a dropped monitor is not kept until the next update.
    std::string().swap(monitor.pending);
}

FUNCTION(MonitorServer, startListening) {
    int port = 0;
    if (in.GetSize() == 0) return obj->StartListening();
    return in.GetSize() == 1 && in.GetValue(in.begin(), port) && obj->StartListening(port);
}

FUNCTION(MonitorServer, registerMonitorItem) {
    std::string className;
    return in.GetSize() == 1 && in.GetValue(in.begin(), className) &&
           obj->RegisterMonitorItem(className);
}

void CLASS(MonitorServer)::DefineClass() {
    AddBaseClass("zeitgeist/Node");
    DEFINE_FUNCTION(MonitorServer, startListening);
    DEFINE_FUNCTION(MonitorServer, registerMonitorItem);
}

}  // namespace oxygen
