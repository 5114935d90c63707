/*
 * Runs the agent's Network class over real loopback sockets against a LeagueServer in the same
 * process, and checks what goes over the wire, what is returned and what is written to stderr.
 * Most cases link the two ends through the fixture's ConnectAgent; receives and sends block, so
 * the opposite side often runs in a thread of its own. The signal cases aim at one particular
 * thread and time its interruption with short sleeps. The last group needs no link: it sets host
 * and port through the script class and checks the stored values.
 */
#include "app/network.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <tuple>

#include "support/leagueserver.h"
#include "support/signals.h"

using korvanti_test::Frame;
using korvanti_test::kUnresolvableHost;
using korvanti_test::LeagueServer;
using namespace std::chrono_literals;

namespace {

// A handler that does nothing, so that a signal interrupts a blocked call without ending the
// process.
extern "C" void IgnoreSignal(int) {}

// Each test gets a fresh fixture object, and with it a new server and an unconnected agent. Host
// and port have to be set before Connect, so tests that need a link start with ConnectAgent.
class NetworkTest : public ::testing::Test {
protected:
    // Connect can finish before Accept is called, because the system completes the handshake for a
    // listening socket; that is why one thread can do both in turn.
    void ConnectAgent() {
        net.SetHost("127.0.0.1");
        net.SetPort(server.Port());
        ASSERT_TRUE(net.Connect());
        ASSERT_TRUE(server.Accept(2000ms));
    }

    // Declared before net, so it is destroyed after it: the agent's end goes away while the server
    // object still exists.
    LeagueServer server;
    Network net;
};

// NetworkScriptTest relies on the same two defaults to recognise a refused script call.
TEST_F(NetworkTest, DefaultsAreLoopbackAnd3100) {
    EXPECT_EQ(net.GetHost(), "127.0.0.1");
    EXPECT_EQ(net.GetPort(), 3100);
}

// First one frame in many pieces, then three frames in one piece: frame limits must come from the
// length word and not from how the bytes arrive.
TEST_F(NetworkTest, ReassemblesFramesSplitByteByByteAndSeparatesMergedOnes) {
    ConnectAgent();
    const std::string split = Frame("(time (now 1.00))");
    std::thread sender([&] {
        for (char c : split) {
            server.SendRaw(std::string(1, c));
            // The pause makes it likely that the bytes arrive one at a time, so the length word
            // itself is also received in parts.
            std::this_thread::sleep_for(1ms);
        }
        // A single write: whatever GetMessage reads past the end of one frame has to be there for
        // the next call.
        server.SendRaw(Frame("(a)") + Frame("") + Frame("(b 2)"));
    });
    std::string text;
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "(time (now 1.00))");
    sender.join();
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "(a)");
    // An empty frame is a successful receive and not an end of stream; text changes from "(a)" to
    // "".
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "(b 2)");
}

class FrameLengthTest : public NetworkTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FrameLengthTest, AcceptsTextsUpTo16379Bytes) {
    ConnectAgent();
    const std::size_t n = GetParam();
    const std::string body(n, 'x');
    std::thread sender([&] { server.SendFrame(body); });
    // The preset value shows that a refused frame leaves the caller's text untouched.
    std::string text = "old";
    testing::internal::CaptureStderr();
    const bool ok = net.GetMessage(text);
    const std::string err = testing::internal::GetCapturedStderr();
    sender.join();
    // With n = 16379 the body arrives whole and stderr stays empty; with n = 16380 the receive
    // fails with the report below.
    if (n <= Network::kMaxText) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(text, body);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, "old");
        EXPECT_EQ(err, "too long message; aborting\n");
    }
}

// The two middle values are the last accepted and the first refused length. They are fixed while
// the test branches on kMaxText, so a change of that constant needs new values here.
INSTANTIATE_TEST_SUITE_P(Limits, FrameLengthTest, ::testing::Values(1, 16379, 16380, 20000));

TEST_F(NetworkTest, TextEndsAtTheFirstNulByte) {
    ConnectAgent();
    // The explicit length 5 keeps the NUL and the "cd" behind it; without it the string would end
    // after "ab".
    server.SendFrame(std::string("ab\0cd", 5) + "");
    server.SendFrame("next");
    std::string text;
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "ab");
    // The cut-off "cd" must be consumed with its frame, or this receive would start in the middle
    // of the old one.
    ASSERT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "next");
}

TEST_F(NetworkTest, SendsFramedTextsAndNothingForAnEmptyOne) {
    ConnectAgent();
    // Well above the 16379 bytes accepted on receiving, so that limit does not apply to sending;
    // the length also needs more than 16 bits.
    const std::string big(70000, 'y');
    std::optional<std::string> first, second;
    // Reads while the main thread sends, so that the big text can drain instead of filling the
    // link.
    std::thread reader([&] {
        first = server.ReadFrame(2000ms);
        second = server.ReadFrame(2000ms);
    });
    // Success without a byte sent: a frame for the empty text would turn up as the first one read
    // and push the scene text into second.
    EXPECT_TRUE(net.PutMessage(""));
    EXPECT_TRUE(net.PutMessage("(scene rsg/agent/nao/nao.rsg)"));
    EXPECT_TRUE(net.PutMessage(big));
    reader.join();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "(scene rsg/agent/nao/nao.rsg)");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, big);
}

TEST_F(NetworkTest, PeerClosingIsReportedAsSuchAndSendingFailsWithoutSignal) {
    ConnectAgent();
    server.CloseClient();
    std::string text = "old";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net.GetMessage(text));
    bool sent = true;
    // The first sends after the peer has closed may still succeed, since the system takes the
    // bytes before it learns of the closing. Up to 50 tries give the error time to show. A SIGPIPE
    // with its default action would end the whole test process here.
    for (int i = 0; i < 50 && sent; ++i) {
        sent = net.PutMessage("(syn)");
        std::this_thread::sleep_for(2ms);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "old");
    EXPECT_NE(err.find("(GetMessage) ERROR:  read returned error 'connection closed by peer' \n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(sent);
    // The reason after the quote is left open, because it can differ with the moment at which the
    // closing is noticed.
    EXPECT_NE(err.find("(PutMessage) ERROR:  send returned error '"), std::string::npos) << err;
}

TEST_F(NetworkTest, NoServerListeningFailsConnectAndThenFailsAtOnce) {
    // The port is taken while the server still listens; once it stops, connecting there is
    // refused.
    net.SetPort(server.Port());
    server.StopListening();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net.Connect());
    std::string text = "old";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.PutMessage("(scene rsg/agent/nao/nao.rsg)"));
    EXPECT_FALSE(net.GetMessage(text));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // Adds no line of its own: the exact comparison below has room for the connect, send and
    // receive reports only.
    EXPECT_FALSE(net.SelectInput());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "connection failed with: 'Connection refused'\n"
              "(PutMessage) ERROR:  send returned error 'Bad file descriptor' \n"
              "(GetMessage) ERROR:  read returned error 'Bad file descriptor' \n");
    EXPECT_EQ(text, "old");
}

TEST_F(NetworkTest, UnresolvableHostFailsConnectWithAReport) {
    net.SetHost(kUnresolvableHost);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net.Connect());
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // and the rest of the report is free.
    EXPECT_EQ(err.rfind("connection failed with: 'host not found: unknown..host", 0), 0u) << err;
    EXPECT_FALSE(net.SelectInput());
}

TEST_F(NetworkTest, PortBeyond16BitsIsRefusedRatherThanTruncated) {
    // Cut to 16 bits this is the server's own port again: 40000 + 65536 = 105536, whose low 16
    // bits are 40000. A truncating Connect would therefore succeed.
    net.SetPort(server.Port() + 65536);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net.Connect());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "connection failed with: 'port " + std::to_string(server.Port() + 65536) +
                       " out of range'\n");
    // No connection may have reached the listening server, not even one dropped afterwards.
    EXPECT_FALSE(server.Accept(100ms));
}

// Connect does not make a new socket after Close, so bind meets the closed descriptor.
TEST_F(NetworkTest, SecondConnectFailsAtBind) {
    ConnectAgent();
    net.Close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(net.Connect());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "failed to bind socket with 'Bad file descriptor'\n");
}

// A signal that interrupts a send blocked on a full link makes it return what it wrote so far.
TEST_F(NetworkTest, AnInterruptedSendGoesOnWhereItStopped) {
    ConnectAgent();
    korvanti_test::ScopedSignalHandler usr1(SIGUSR1, IgnoreSignal);
    ASSERT_TRUE(usr1.Installed());

    // Eight MiB that nobody reads at first, to fill the socket buffers and block the send. The
    // pattern repeats every 23 bytes, so a lost or repeated block shows: 4096 bytes, for example,
    // shift the letters by two.
    std::string text(8 << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
    // Taken here and not in the lambda, where it would name the reading thread.
    const pthread_t sender = pthread_self();
    std::optional<std::string> received;
    // The first pause lets the send block, the signal then interrupts it, and the second pause
    // keeps the link full before reading starts.
    std::thread reader([&] {
        std::this_thread::sleep_for(100ms);
        pthread_kill(sender, SIGUSR1);
        std::this_thread::sleep_for(100ms);
        received = server.ReadFrame(10000ms);
    });
    EXPECT_TRUE(net.PutMessage(text));
    reader.join();
    ASSERT_TRUE(received.has_value());
    // A plain comparison keeps a failure from printing both texts of eight million characters.
    EXPECT_TRUE(*received == text);
}

// The first delivery ends inside the length word or inside the text; then another signal
// (SIGUSR1) or Ctrl-C comes, and the rest follows promptly.
class InterruptedReadTest : public NetworkTest,
                            public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

TEST_P(InterruptedReadTest, SignalWhileWaitingKeepsTheStreamInStep) {
    const auto [split, ctrlC] = GetParam();
    ConnectAgent();
    korvanti_test::ScopedSignalHandler usr1(SIGUSR1, IgnoreSignal);
    korvanti_test::CtrlC interrupt;
    ASSERT_TRUE(usr1.Installed() && interrupt.Installed());

    const std::string frame = Frame("(time (now 2.00))") + Frame("(next)");
    const pthread_t reader = pthread_self();
    // The init-captures copy split and ctrlC because structured bindings cannot be captured
    // directly before C++20.
    std::thread sender([&, split = split, ctrlC = ctrlC] {
        server.SendRaw(frame.substr(0, split));
        // Gives the reader time to take the first part and wait for more, so that the signal
        // arrives during the wait.
        std::this_thread::sleep_for(50ms);
        pthread_kill(reader, ctrlC ? SIGINT : SIGUSR1);
        std::this_thread::sleep_for(50ms);
        // Carries the end of the first frame and the whole second one, which the second receive
        // below finds already there.
        server.SendRaw(frame.substr(split));
    });
    std::string text;
    EXPECT_TRUE(net.GetMessage(text));
    sender.join();
    EXPECT_EQ(text, "(time (now 2.00))");
    // After Ctrl-C too: bytes already there begin a frame, which is read whole.
    EXPECT_TRUE(net.GetMessage(text));
    EXPECT_EQ(text, "(next)");
}

// Four cases: split 2 lies inside the four-byte length word and split 7 three bytes into the text,
// each with both signals.
INSTANTIATE_TEST_SUITE_P(SplitPoints, InterruptedReadTest,
                         ::testing::Combine(::testing::Values(2, 7), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, bool>>& info) {
                             return (std::get<0>(info.param) < 4 ? std::string("InLengthWord")
                                                                 : std::string("InText")) +
                                    (std::get<1>(info.param) ? "_CtrlC" : "_OtherSignal");
                         });

// Ctrl-C comes after the first part of a frame, inside the length word or inside the text.
class CtrlCInsideAFrameTest : public NetworkTest,
                              public ::testing::WithParamInterface<std::size_t> {};

// A server that stops sending in the middle of a frame must not keep the run from ending.
TEST_P(CtrlCInsideAFrameTest, TheRestNotComingEndsTheReceive) {
    ConnectAgent();
    korvanti_test::CtrlC ctrlC;
    ASSERT_TRUE(ctrlC.Installed());
    ASSERT_TRUE(server.SendRaw(Frame("(time (now 2.00))").substr(0, GetParam())));
    std::string text = "before";
    // Brings out the thread id that pthread_kill-style signalling needs, which a future from
    // std::async does not offer; get() also waits until the thread runs.
    std::promise<pthread_t> readerThread;
    std::future<bool> received = std::async(std::launch::async, [&] {
        readerThread.set_value(pthread_self());
        return net.GetMessage(text);
    });
    const pthread_t reader = readerThread.get_future().get();
    std::this_thread::sleep_for(50ms);
    korvanti_test::CtrlC::Press(reader);
    // Far beyond the grace period; a receive still waiting then is let go by closing the link.
    if (received.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the receive still waits for the rest of the frame";
        // Without this, received.get() below would block for as long as the receive does.
        server.CloseClient();
    }
    EXPECT_FALSE(received.get());
    EXPECT_EQ(text, "before");
}

INSTANTIATE_TEST_SUITE_P(SplitPoints, CtrlCInsideAFrameTest, ::testing::Values(2, 7));

// One script call and the state expected after it; result is the value the script function hands
// back.
struct ScriptCall {
    const char* function;
    zeitgeist::ParameterList args;
    bool result;
    std::string host;
    int port;
};

zeitgeist::ParameterList Args(std::initializer_list<zeitgeist::Value> values) {
    zeitgeist::ParameterList list;
    for (const auto& v : values) list.AddValue(v);
    return list;
}

class NetworkScriptTest : public ::testing::TestWithParam<ScriptCall> {};

TEST_P(NetworkScriptTest, ChangesOnlyWithExactlyOneFittingArgument) {
    const ScriptCall& call = GetParam();
    Class_Network cls;
    Network net;
    zeitgeist::GCValue out;
    // Invoke succeeds for refused calls too; the refusal is reported through out.
    ASSERT_TRUE(cls.Invoke(&net, call.function, call.args, out));
    // Starts as the opposite of the expected value, so a GetBool that wrote nothing would be
    // noticed.
    bool result = !call.result;
    ASSERT_TRUE(out.GetBool(result));
    EXPECT_EQ(result, call.result);
    EXPECT_EQ(net.GetHost(), call.host);
    EXPECT_EQ(net.GetPort(), call.port);
}

// A wrong number of arguments or an unfitting type leaves both defaults in place. A port may come
// as the text "3300", but 3200.5 is refused and not cut to 3200.
INSTANTIATE_TEST_SUITE_P(
    Calls, NetworkScriptTest,
    ::testing::Values(ScriptCall{"setServer", Args({std::string("server.local")}), true,
                                 "server.local", 3100},
                      ScriptCall{"setServer", Args({}), false, "127.0.0.1", 3100},
                      ScriptCall{"setServer", Args({std::string("a"), std::string("b")}), false,
                                 "127.0.0.1", 3100},
                      ScriptCall{"setServer", Args({true}), false, "127.0.0.1", 3100},
                      ScriptCall{"setPort", Args({3200}), true, "127.0.0.1", 3200},
                      ScriptCall{"setPort", Args({std::string("3300")}), true, "127.0.0.1", 3300},
                      ScriptCall{"setPort", Args({3200, 3300}), false, "127.0.0.1", 3100},
                      ScriptCall{"setPort", Args({3200.5f}), false, "127.0.0.1", 3100}));

}  // namespace
