// Termination signals handed to the event loop: the program decides in its own code what a
// logout, a closed terminal or Ctrl+C does, and the signal's former handling comes back.

#include "platform/core/terminationsignals.h"

#include <QEventLoop>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

using platform::TerminationSignals;

// The handling of `signal`, set for the life of the object and put back after it.
class SignalHandling {
public:
    SignalHandling(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &m_before);
    }
    ~SignalHandling() { ::sigaction(m_signal, &m_before, nullptr); }
    SignalHandling(const SignalHandling&) = delete;
    SignalHandling& operator=(const SignalHandling&) = delete;

    static void (*Current(int signal))(int)
    {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        return now.sa_handler;
    }

private:
    int m_signal;
    struct sigaction m_before {};
};

class TerminationSignalsTest : public testing::TestWithParam<int> {};

// Each signal reaches the handler from the event loop, not from inside the signal; two
// that come together arrive in order; the signal ends the process again once the object
// has gone.
TEST_P(TerminationSignalsTest, ASignalReachesTheEventLoopAndItsHandlingComesBack)
{
    const int signal = GetParam();
    SignalHandling byDefault(signal, SIG_DFL);
    std::vector<int> received;
    {
        TerminationSignals taken([&](int s) { received.push_back(s); });
        ASSERT_TRUE(taken.IsActive());
        ASSERT_EQ(0, std::raise(signal));
        ASSERT_EQ(0, std::raise(signal));
        EXPECT_TRUE(received.empty()) << "handled inside the signal";
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
        EXPECT_EQ((std::vector<int>{signal, signal}), received);
    }
    EXPECT_EQ(SIG_DFL, SignalHandling::Current(signal));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) { return TerminationSignals::Name(info.param).substr(3); });

// A handler that runs an event loop of its own (the question it asks) gets the next signal
// inside that loop: a second request while the first one's question is up.
TEST(TerminationSignalsQuestionTest, TheNextSignalComesWhileTheHandlerWaits)
{
    SignalHandling termByDefault(SIGTERM, SIG_DFL);
    SignalHandling hupByDefault(SIGHUP, SIG_DFL);
    std::vector<int> received;
    QEventLoop* question = nullptr;
    TerminationSignals taken([&](int s) {
        received.push_back(s);
        if (question) {
            question->quit();
            return;
        }
        QEventLoop loop;
        question = &loop;
        std::raise(SIGHUP);
        loop.exec();
        question = nullptr;
    });
    ASSERT_TRUE(taken.IsActive());
    ASSERT_EQ(0, std::raise(SIGTERM));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2 && !question; }, 5000));
    EXPECT_EQ((std::vector<int>{SIGTERM, SIGHUP}), received);
}

// A program started with a signal ignored (nohup ignores SIGHUP; a shell's background job
// SIGINT) keeps it ignored: the user asked that it survive the terminal.
TEST(TerminationSignalsIgnoredTest, ASignalIgnoredAtStartStaysIgnored)
{
    SignalHandling ignored(SIGHUP, SIG_IGN);
    SignalHandling byDefault(SIGTERM, SIG_DFL);
    std::vector<int> received;
    {
        TerminationSignals taken([&](int s) { received.push_back(s); });
        ASSERT_TRUE(taken.IsActive());
        EXPECT_EQ(SIG_IGN, SignalHandling::Current(SIGHUP));
        ASSERT_EQ(0, std::raise(SIGHUP));
        ASSERT_EQ(0, std::raise(SIGTERM));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(std::vector<int>{SIGTERM}, received);
    }
    EXPECT_EQ(SIG_IGN, SignalHandling::Current(SIGHUP));
}

// One object holds the signals: a second one takes nothing and gets nothing.
TEST(TerminationSignalsIgnoredTest, OneObjectAtATime)
{
    SignalHandling byDefault(SIGTERM, SIG_DFL);
    std::vector<int> first;
    std::vector<int> second;
    TerminationSignals holder([&](int s) { first.push_back(s); });
    ASSERT_TRUE(holder.IsActive());
    {
        TerminationSignals other([&](int s) { second.push_back(s); });
        EXPECT_FALSE(other.IsActive());
    }
    ASSERT_EQ(0, std::raise(SIGTERM));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.empty(); }, 5000));
    EXPECT_TRUE(second.empty());
}

}  // namespace
