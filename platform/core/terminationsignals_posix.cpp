#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe for the signal handler; -1 while no object holds the signals.
volatile std::sig_atomic_t g_writeEnd = -1;

// Runs inside the signal: only async-signal-safe calls. A full pipe drops the byte, as
// enough requests wait in it already.
void WriteSignalToPipe(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t written = ::write(g_writeEnd, &number, 1);
    (void)written;
    errno = saved;
}

bool MakeNonBlockingAndPrivate(int fd)
{
    const int fdFlags = ::fcntl(fd, F_GETFD);
    const int flFlags = ::fcntl(fd, F_GETFL);
    return fdFlags >= 0 && flFlags >= 0 && ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) == 0 &&
           ::fcntl(fd, F_SETFL, flFlags | O_NONBLOCK) == 0;
}

}  // namespace

struct TerminationSignals::Impl {
    struct Taken {
        int signal;
        struct sigaction before;
    };

    Handler handler;
    int readEnd = -1;
    int writeEnd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<Taken> taken;

    // Every signal that waits in the pipe, in the order they came. The handler may run an
    // event loop of its own (a question), in which the next signal is delivered already.
    void Deliver()
    {
        std::vector<int> received;
        unsigned char bytes[64];
        for (;;) {
            const ssize_t n = ::read(readEnd, bytes, sizeof bytes);
            if (n > 0) {
                received.insert(received.end(), bytes, bytes + n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (const int signal : received)
            handler(signal);
    }
};

TerminationSignals::TerminationSignals(Handler handler) : m(std::make_unique<Impl>())
{
    m->handler = std::move(handler);
    if (g_writeEnd != -1 || !m->handler || !QCoreApplication::instance())
        return;
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    if (!MakeNonBlockingAndPrivate(fds[0]) || !MakeNonBlockingAndPrivate(fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    m->readEnd = fds[0];
    m->writeEnd = fds[1];
    g_writeEnd = m->writeEnd;
    m->notifier = std::make_unique<QSocketNotifier>(m->readEnd, QSocketNotifier::Read);
    Impl* impl = m.get();
    QObject::connect(m->notifier.get(), &QSocketNotifier::activated, m->notifier.get(), [impl] { impl->Deliver(); });

    for (const int signal : kSignals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0)
            continue;
        // Started with the signal ignored (nohup, a background job): it stays so.
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = &WriteSignalToPipe;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signal, &action, &before) == 0)
            m->taken.push_back({signal, before});
    }
}

TerminationSignals::~TerminationSignals()
{
    if (m->readEnd < 0)
        return;
    for (const Impl::Taken& taken : m->taken)
        ::sigaction(taken.signal, &taken.before, nullptr);
    g_writeEnd = -1;
    m->notifier.reset();
    ::close(m->readEnd);
    ::close(m->writeEnd);
}

bool TerminationSignals::IsActive() const
{
    return m->readEnd >= 0;
}

std::string TerminationSignals::Name(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

}  // namespace platform
