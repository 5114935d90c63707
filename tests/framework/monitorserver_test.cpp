/*
 * Drives a monitor server through real loopback connections and checks what league monitors
 * receive, frame by frame. The fixture builds a simulation, a game control server and a monitor
 * server in one object tree, puts a simple parser at the game control server and a call-counting
 * item at the monitor server. A test opens the port, connects clients, runs simulation cycles by
 * hand and then reads the frames; connections are taken up and messages go out during cycles, so a
 * client that connects sees nothing until the next one. The numbers in the rendered text tell
 * which call of the item produced a message.
 */
#include "oxygen/monitorserver.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "net/tcpsocket.h"
#include "oxygen/gamecontrolserver.h"
#include "oxygen/monitoritem.h"
#include "oxygen/oxygen.h"
#include "oxygen/simulationserver.h"
#include "support/leagueserver.h"
#include "support/logcapture.h"
#include "zeitgeist/scriptserver.h"

using namespace oxygen;
using korvanti_test::CoreFixture;

namespace {

// Long enough for any loopback message of these tests; a miss fails instead of hanging.
const std::chrono::milliseconds kWait(5000);
// How long to watch for a message that must not come.
const std::chrono::milliseconds kQuiet(100);

// Renders each predicate as "(name values)" as the agent's perception renderer does: texts as
// they are, floats with two decimals, nested lists in parentheses.
class TwoDecimalParser : public BaseParser {
public:
    // The tests exercise rendering alone, so any text parses to an empty list, never to a null
    // pointer.
    boost::shared_ptr<PredicateList> Parse(const std::string&) override {
        return boost::shared_ptr<PredicateList>(new PredicateList());
    }
    std::string Generate(boost::shared_ptr<PredicateList> input) override {
        std::string out;
        for (const Predicate& p : *input) {
            // A predicate without parameters must render without a trailing blank: the tests
            // compare whole messages such as "(cycle1)".
            const std::string values = Values(p.parameter);
            out += "(" + p.name + (values.empty() ? "" : " " + values) + ")";
        }
        return out;
    }

private:
    // The values separated by blanks.
    static std::string Values(const zeitgeist::ParameterList& list) {
        std::string out;
        for (const zeitgeist::Value& value : list) {
            if (!out.empty()) out += ' ';
            if (const std::string* text = value.As<std::string>()) {
                out += *text;
            } else if (const float* f = value.As<float>()) {
                // The longest float fits: the largest has 39 digits before the point, which with
                // sign, point, two decimals and the terminator makes 44 characters.
                char number[64];
                // 0.026 comes out as "0.03" here and 1e-7 as "0.00". The float test expects
                // "0.026" and "1e-07", so it fails if a monitor's values take this branch.
                std::snprintf(number, sizeof(number), "%.2f", *f);
                out += number;
            } else if (const zeitgeist::ParameterList* nested =
                           value.As<zeitgeist::ParameterList>()) {
                // The recursion renders a list at any depth; an empty nested list still shows as
                // "()".
                out += "(" + Values(*nested) + ")";
            }
        }
        return out;
    }
};

DECLARE_CLASS(TwoDecimalParser)

void CLASS(TwoDecimalParser)::DefineClass() {
    AddBaseClass("oxygen/BaseParser");
}

// Numbers its calls: "init<n>" for the n-th initial call, "cycle<n>" for the n-th update, the
// update padded with payloadBytes of filler when set.
class CountingItem : public MonitorItem {
public:
    // The count goes up with each call, so the number in the text shows for which newcomer the
    // item was asked: the first monitor reads init1, the second init2.
    void GetInitialPredicates(PredicateList& predicates) override {
        Predicate& init = predicates.AddPredicate();
        init.name = "init" + std::to_string(++initialCalls);
        for (float value : initialValues) init.parameter.AddValue(value);
        if (!initialValues.empty()) init.parameter.AddList().AddValue(initialValues.front());
    }
    void GetPredicates(PredicateList& predicates) override {
        predicates.AddPredicate().name = "cycle" + std::to_string(++updateCalls);
        // The filler is the name of a second predicate, so the message still begins with
        // "(cycle<n>)" and can be recognised by that prefix.
        if (payloadBytes > 0) predicates.AddPredicate().name.assign(payloadBytes, 'x');
    }

    // Both counters are public so that tests can also prove that the item was not asked at all.
    int initialCalls = 0;
    int updateCalls = 0;
    // Floats of the initial predicate, then the first of them once more in a nested list.
    std::vector<float> initialValues;
    // Zero adds no filler predicate, which keeps updates short enough to compare whole.
    std::size_t payloadBytes = 0;
};

DECLARE_CLASS(CountingItem)

void CLASS(CountingItem)::DefineClass() {
    AddBaseClass("oxygen/MonitorItem");
}

// A league monitor stand-in: a blocking loopback connection read with bounded waits.
class MonitorClient {
public:
    // A small receive buffer keeps the kernel from absorbing what a stalled client does not read.
    explicit MonitorClient(std::uint16_t port, int receiveBuffer = 0) {
        // The buffer size must be set before connecting, because TCP settles its window scaling
        // during the handshake. Zero keeps the system's default.
        if (receiveBuffer > 0)
            setsockopt(mSocket.GetFD(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer,
                       sizeof(receiveBuffer));
        // The kernel completes the handshake from the listen backlog, so this returns before the
        // server has run a cycle. The outcome is kept in a field because gtest's ASSERT macros
        // cannot be used in a constructor.
        connected = mSocket.Connect(rcss::net::Addr(port, "127.0.0.1")) == 0;
    }

    // Gives the content of one frame, or nullopt when none comes within the wait. Pass kQuiet to
    // check that nothing more arrives, since the default would spend the full five seconds.
    std::optional<std::string> Read(std::chrono::milliseconds wait = kWait) {
        return korvanti_test::ReadFrameFrom(mSocket.GetFD(), wait);
    }
    bool WaitForClose() { return korvanti_test::WaitForPeerClose(mSocket.GetFD(), kWait); }
    // A partial send counts as a failure.
    bool Send(const std::string& bytes) {
        return mSocket.Send(bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    }
    // Closes with a reset instead of an orderly end of stream.
    void Abort() {
        // Lingering switched on with a timeout of zero makes the close drop unsent data and send a
        // reset.
        const linger hard{1, 0};
        setsockopt(mSocket.GetFD(), SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
        mSocket.Close();
    }
    void Close() { mSocket.Close(); }

    bool connected = false;

private:
    rcss::net::TCPSocket mSocket;
};

// Holds shared pointers to the nodes, so a test can unlink a server or the item from the tree and
// still question the object afterwards.
class MonitorServerTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Oxygen classes(mCore);
        // Each new class object passes into a shared pointer in the loop body, which then owns it.
        // The prefix gives the names used below, such as "test/CountingItem".
        for (zeitgeist::Class* cls : std::initializer_list<zeitgeist::Class*>{
                 new CLASS(TwoDecimalParser), new CLASS(CountingItem)})
            mCore->RegisterClassObject(boost::shared_ptr<zeitgeist::Class>(cls), "test/");
        mSim = boost::dynamic_pointer_cast<SimulationServer>(
            mCore->CreateNode("oxygen/SimulationServer", "/sys/server/simulation"));
        mGcs = boost::dynamic_pointer_cast<GameControlServer>(
            mCore->CreateNode("oxygen/GameControlServer", "/sys/server/gamecontrol"));
        mMonitor = boost::dynamic_pointer_cast<MonitorServer>(
            mCore->CreateNode("oxygen/MonitorServer", "/sys/server/monitor"));
        // A failed cast leaves a null pointer; a fatal failure in SetUp keeps gtest from running
        // the test body, so the tests may use these members unchecked.
        ASSERT_TRUE(mSim && mGcs && mMonitor);
        // The parser belongs to the game control server, where the monitor server looks for it;
        // the test without a parser relies on this by unlinking that node.
        ASSERT_TRUE(mGcs->InitParser("test/TwoDecimalParser"));
        ASSERT_TRUE(mMonitor->RegisterMonitorItem("test/CountingItem"));
        // Registering creates the item as a child of the monitor server, named after its class.
        // This is the very instance the server asks, so changing its fields changes the messages.
        mItem = boost::dynamic_pointer_cast<CountingItem>(
            mCore->Get("/sys/server/monitor/CountingItem"));
        ASSERT_TRUE(mItem);
    }

    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
    // checks are EXPECT because gtest's fatal ones need a function that returns void.
    std::uint16_t Listen() {
        EXPECT_TRUE(mMonitor->StartListening(0));
        EXPECT_NE(mMonitor->GetPort(), 0);
        return mMonitor->GetPort();
    }

    void Cycles(int n) {
        for (int i = 0; i < n; ++i) mSim->Cycle();
    }

    boost::shared_ptr<SimulationServer> mSim;
    boost::shared_ptr<GameControlServer> mGcs;
    boost::shared_ptr<MonitorServer> mMonitor;
    boost::shared_ptr<CountingItem> mItem;
};

TEST_F(MonitorServerTest, NothingListensOrIsAskedUntilAScriptStartsListening) {
    Cycles(5);
    EXPECT_FALSE(mMonitor->IsListening());
    EXPECT_EQ(mMonitor->GetPort(), 0);
    // Neither counter ever goes down, so a sum of zero means that neither method was called.
    EXPECT_EQ(mItem->initialCalls + mItem->updateCalls, 0);

    // Listening alone asks no item either: only connected monitors are told anything.
    Listen();
    Cycles(5);
    EXPECT_EQ(mItem->initialCalls + mItem->updateCalls, 0);
}

TEST_F(MonitorServerTest, AMonitorGetsTheInitialMessageThenOneMessageAfterEveryCycle) {
    MonitorClient client(Listen());
    ASSERT_TRUE(client.connected);
    // A single cycle takes up the waiting connection and sends both the initial message and the
    // first update, in that order.
    Cycles(1);
    EXPECT_EQ(mMonitor->GetMonitorCount(), 1u);
    EXPECT_EQ(client.Read(), "(init1)");
    EXPECT_EQ(client.Read(), "(cycle1)");
    Cycles(3);
    EXPECT_EQ(client.Read(), "(cycle2)");
    EXPECT_EQ(client.Read(), "(cycle3)");
    EXPECT_EQ(client.Read(), "(cycle4)");
    // Four cycles made four updates; a further frame here would mean a message was sent twice.
    EXPECT_EQ(client.Read(kQuiet), std::nullopt);
}

// Parameters such as a ball mass of 0.026 kg must not reach a monitor rounded to two decimals.
TEST_F(MonitorServerTest, FloatsReachAMonitorAsSetNotInThePerceptionsForm) {
    // Each value would suffer from some shorter form: 0.004 and 1e-7 would vanish at two decimals,
    // negative zero could lose its sign, 12345.678 needs more than six digits, and the last is the
    // largest float.
    mItem->initialValues = {0.026f, 0.004f, 1e-7f, 0.1f, 1.0f, -0.0f, 12345.678f, 3.4028235e38f};
    MonitorClient client(Listen());
    Cycles(1);
    // The expected texts are the shortest digits that read back as the same float. The closing
    // "(0.026)" checks that values in nested lists keep their precision too.
    EXPECT_EQ(client.Read(), "(init1 0.026 0.004 1e-07 0.1 1 -0 12345.678 3.4028235e+38 (0.026))");
    EXPECT_EQ(client.Read(), "(cycle1)");
}

TEST_F(MonitorServerTest, ASecondMonitorGetsItsOwnInitialMessageAndTheSameUpdates) {
    MonitorClient first(Listen());
    Cycles(1);
    EXPECT_EQ(first.Read(), "(init1)");
    EXPECT_EQ(first.Read(), "(cycle1)");

    MonitorClient second(mMonitor->GetPort());
    ASSERT_TRUE(second.connected);
    Cycles(1);
    EXPECT_EQ(mMonitor->GetMonitorCount(), 2u);
    // The item is asked anew for the newcomer, hence init2, while the first monitor goes straight
    // on to cycle2.
    EXPECT_EQ(second.Read(), "(init2)");
    EXPECT_EQ(second.Read(), "(cycle2)");
    // One render per cycle serves every monitor.
    EXPECT_EQ(first.Read(), "(cycle2)");
    EXPECT_EQ(first.Read(kQuiet), std::nullopt);
    // Two cycles, two calls. Asking once per monitor would give three: one in the first cycle and
    // two in the second.
    EXPECT_EQ(mItem->updateCalls, 2);
}

// The parameter picks how the client leaves: true for a reset, false for a plain close.
class VanishingMonitorTest : public MonitorServerTest, public testing::WithParamInterface<bool> {};

TEST_P(VanishingMonitorTest, IsDroppedAndTheOthersGoOn) {
    const bool reset = GetParam();
    MonitorClient staying(Listen());
    // Monitors are numbered in the order they connect, so the leaving one must come second to
    // match "monitor 2" in the log.
    MonitorClient leaving(mMonitor->GetPort());
    Cycles(1);
    ASSERT_EQ(mMonitor->GetMonitorCount(), 2u);
    if (reset)
        leaving.Abort();
    else
        leaving.Close();
    // Several cycles leave time for the loss to show, since a write to a peer that has just closed
    // can still succeed.
    Cycles(3);
    EXPECT_EQ(mMonitor->GetMonitorCount(), 1u);
    EXPECT_EQ(staying.Read(), "(init1)");
    // One cycle before the departure and three after it make updates 1 to 4, without a gap.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(staying.Read(), "(cycle" + std::to_string(i) + ")");
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mNormal->Contains("(MonitorServer) monitor 2 dropped"));
}

INSTANTIATE_TEST_SUITE_P(Ways, VanishingMonitorTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Reset" : "EndOfStream";
                         });

TEST_F(MonitorServerTest, AMonitorThatStopsReadingIsDroppedWhileTheLoopAndOthersGoOn) {
    // At 32 KiB an update, 2000 cycles produce about 62 MiB for each monitor, far more than the
    // socket buffers of a client that does not read would take in.
    mItem->payloadBytes = 32 * 1024;
    // Connects first and is therefore monitor 1 in the log; the reading client gets init2.
    MonitorClient stalled(Listen(), 4096);
    MonitorClient reading(mMonitor->GetPort());
    ASSERT_TRUE(stalled.connected && reading.connected);

    const int cycles = 2000;
    for (int i = 1; i <= cycles; ++i) {
        mSim->Cycle();
        if (i == 1) {
            ASSERT_EQ(reading.Read(), "(init2)");
        }
        // Reading after each cycle keeps this client from falling behind as well.
        const std::optional<std::string> got = reading.Read();
        ASSERT_TRUE(got.has_value()) << "cycle " << i;
        // Tests the prefix alone, as the filler follows. The closing parenthesis matters: without
        // it "(cycle1" would also match cycle 10.
        ASSERT_EQ(got->rfind("(cycle" + std::to_string(i) + ")", 0), 0u) << "cycle " << i;
    }
    EXPECT_EQ(mSim->GetCycle(), cycles);
    EXPECT_EQ(mMonitor->GetMonitorCount(), 1u);
    mCore->GetLogServer()->Flush();
    EXPECT_TRUE(mNormal->Contains("(MonitorServer) monitor 1 dropped: falls too far behind"));
    // What the stalled monitor had been sent is still readable; then its link ends.
    EXPECT_TRUE(stalled.WaitForClose());
}

TEST_F(MonitorServerTest, WhatAMonitorSendsIsReadAndDiscarded) {
    MonitorClient client(Listen());
    Cycles(1);
    // Raw bytes without framing, followed by a properly framed command: neither may cost the
    // monitor its link or disturb its updates.
    ASSERT_TRUE(client.Send(std::string(200 * 1024, '(')));
    ASSERT_TRUE(client.Send(korvanti_test::Frame("(kickoff Left)")));
    Cycles(10);
    EXPECT_EQ(mMonitor->GetMonitorCount(), 1u);
    EXPECT_EQ(client.Read(), "(init1)");
    // One cycle before the sends and ten after them give eleven updates.
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(client.Read(), "(cycle" + std::to_string(i) + ")");
}

TEST_F(MonitorServerTest, LeavingTheTreeClosesEveryLink) {
    MonitorClient client(Listen());
    Cycles(1);
    EXPECT_EQ(client.Read(), "(init1)");
    EXPECT_EQ(client.Read(), "(cycle1)");
    // The fixture's pointer keeps the server alive, so its state can be checked once it is out of
    // the tree.
    mMonitor->Unlink();
    EXPECT_FALSE(mMonitor->IsListening());
    EXPECT_EQ(mMonitor->GetMonitorCount(), 0u);
    EXPECT_TRUE(client.WaitForClose());
    Cycles(2);  // the simulation no longer finds a monitor server
}

TEST_F(MonitorServerTest, WithoutAParserMonitorsGetNothingAndTheLogOneLine) {
    ExpectErrorLine("(MonitorServer) ERROR: no parser at the game control server");
    // Takes the parser away together with the node that holds it.
    mGcs->Unlink();
    MonitorClient client(Listen());
    Cycles(5);
    // The monitor stays connected although there is nothing to send it, and five cycles log the
    // error just once.
    EXPECT_EQ(mMonitor->GetMonitorCount(), 1u);
    EXPECT_EQ(client.Read(kQuiet), std::nullopt);
    EXPECT_EQ(ErrorLineCount(), 1u);
}

TEST_F(MonitorServerTest, ThePortComesFromTheScriptVariable) {
    // The script call below passes no port, so the server takes it from this variable.
    mCore->GetScriptServer()->SetVariable("Monitor.Port", 0);
    ASSERT_TRUE(mCore->GetScriptServer()->Eval("get('/sys/server/monitor').startListening()"));
    EXPECT_TRUE(mMonitor->IsListening());
    // A port the system picked, not the default.
    EXPECT_NE(mMonitor->GetPort(), 0);
    EXPECT_NE(mMonitor->GetPort(), MonitorServer::kDefaultPort);
}

struct BadListenCase {
    const char* name;
    // An int, so that a case can hold values which do not fit a 16-bit port.
    int port;
    const char* error;
};

class MonitorBadListenTest : public MonitorServerTest,
                             public testing::WithParamInterface<BadListenCase> {};

TEST_P(MonitorBadListenTest, IsLoggedAndListensNowhere) {
    ExpectErrorLine(GetParam().error);
    mCore->GetScriptServer()->SetVariable("Monitor.Port", GetParam().port);
    EXPECT_FALSE(mMonitor->StartListening());
    EXPECT_FALSE(mMonitor->IsListening());
    Cycles(2);
}

// 65536 + 3200 is 68736, which cut to 16 bits would be the valid port 3200; the case fails if the
// range is checked only after narrowing.
INSTANTIATE_TEST_SUITE_P(
    Ports, MonitorBadListenTest,
    testing::Values(BadListenCase{"Negative", -1, "monitor port -1 out of range"},
                    BadListenCase{"Beyond16Bits", 65536 + 3200, "monitor port 68736 out of range"}),
    [](const testing::TestParamInfo<BadListenCase>& info) { return info.param.name; });

TEST_F(MonitorServerTest, APortInUseOrASecondStartIsAnError) {
    ExpectErrorLine("(MonitorServer) ERROR: already listening on port");
    ExpectErrorLine("(MonitorServer) ERROR: cannot listen on 127.0.0.1:");
    const std::uint16_t port = Listen();
    EXPECT_FALSE(mMonitor->StartListening(0));
    // The refused second start must leave the first listener and its port as they were.
    EXPECT_EQ(mMonitor->GetPort(), port);

    // A second server in the same tree gets past the "already listening" check and meets the port
    // held by the first.
    boost::shared_ptr<MonitorServer> other = boost::dynamic_pointer_cast<MonitorServer>(
        mCore->CreateNode("oxygen/MonitorServer", "/sys/server/monitor2"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->StartListening(port));
    EXPECT_FALSE(other->IsListening());
}

TEST_F(MonitorServerTest, AnItemIsNamedAfterItsClassHoweverThePathToItReads) {
    // With the fixture's item gone, the lookup below can only find the newly registered one.
    mItem->Unlink();
    ASSERT_TRUE(mMonitor->RegisterMonitorItem("test/CountingItem/."));
    EXPECT_TRUE(
        boost::dynamic_pointer_cast<CountingItem>(mCore->Get("/sys/server/monitor/CountingItem")));
    // Exactly one child: the trailing "." of the path has not produced a node of its own.
    EXPECT_EQ(mMonitor->GetNumberOfChildren(), 1u);
}

TEST_F(MonitorServerTest, OnlyMonitorItemsCanBeRegistered) {
    ExpectErrorLine("(MonitorServer) ERROR: cannot create monitor item 'test/TwoDecimalParser'");
    ExpectErrorLine("(MonitorServer) ERROR: cannot create monitor item 'oxygen/MonitorItem'");
    // This class is registered and can be created, but it is no monitor item.
    EXPECT_FALSE(mMonitor->RegisterMonitorItem("test/TwoDecimalParser"));
    // The base is abstract.
    EXPECT_FALSE(mMonitor->RegisterMonitorItem("oxygen/MonitorItem"));
    EXPECT_TRUE(mCore->GetClass("oxygen/MonitorServer"));
}

}  // namespace
