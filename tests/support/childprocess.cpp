/*
 * Starts and watches child processes for tests. ChildProcess runs this same test binary again
 * through posix_spawn, with a gtest filter, a merged environment, standard output sent to
 * /dev/null, an optional standard error file and the termination signals reset to their defaults.
 * Running polls with WNOHANG and keeps the reaped status, which Wait and the destructor rely on.
 * ForkedChild forks and runs the work, and a pipe makes the constructor return only after the
 * child writes its byte at halt.
 */
#include "childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                           const std::string& stderrFile)
{
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + test};
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        // A variable is dropped when it begins with any given name plus '=': an entry named PATH
        // replaces PATH=..., but PATHX=... is kept.
        bool replaced = false;
        for (const auto& [name, value] : env)
            replaced = replaced || var.rfind(name + "=", 0) == 0;
        if (!replaced)
            vars.push_back(var);
    }
    for (const auto& [name, value] : env)
        vars.push_back(name + "=" + value);
    // These pointers point into args and vars, which must stay alive and unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    // When the spawn fails, m_pid stays -1, so Started is false and Running returns false at once.
    if (posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (Running()) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool ChildProcess::Signal(int signal)
{
    return Running() && ::kill(m_pid, signal) == 0;
}

bool ChildProcess::Running()
{
    if (m_pid <= 0 || m_reaped)
        return false;
    int status = 0;
    const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
    if (got == m_pid) {
        m_reaped = true;
        m_status = status;
    } else if (got < 0 && errno == ECHILD) {
        m_reaped = true;
    }
    return !m_reaped;
}

bool ChildProcess::Wait(int ms, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    status = m_status;
    // A child that never started also leaves the loop at once, so it reports false rather than a
    // status.
    return m_pid > 0;
}

ForkedChild::ForkedChild(const std::function<void(const Halt& halt)>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The lambda writes the byte that releases the parent's read, then pauses until it is
        // killed.
        const Halt halt = [&fds] {
            const char ready = 'r';
            static_cast<void>(::write(fds[1], &ready, 1));
            for (;;)
                ::pause();
        };
        work(halt);
        halt();
    }
    ::close(fds[1]);
    char ready = 0;
    // If the child exits before halt, read sees end of file, because the parent closed its write
    // end. The child is then reaped, and m_pid stays -1.
    if (pid > 0 && ::read(fds[0], &ready, 1) == 1)
        m_pid = pid;
    else if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
}

ForkedChild::~ForkedChild()
{
    Kill();
}

void ForkedChild::Kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Reset so that a second Kill, or the destructor after it, does nothing.
    m_pid = -1;
}

}  // namespace testsupport
