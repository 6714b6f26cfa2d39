#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testsupport {

// This test program run once more, as a process of its own that runs only `test`: another
// program beside this one, or the program that a test ends from outside. `env` is added to
// this process's environment (a variable of the same name is replaced). Its standard
// output goes nowhere, its standard error to `stderrFile` (or where this process's goes).
// The termination signals (SIGTERM, SIGHUP, SIGINT) have their default handling in it and
// none is blocked, whatever this process has. A child still running when the object goes
// is killed.
class ChildProcess {
public:
    ChildProcess(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env,
                 const std::string& stderrFile = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Sends `signal` to the child; false once it has ended.
    bool Signal(int signal);
    // True while the child has not ended.
    bool Running();
    // Waits at most `ms` for the child to end; true and its wait status once it has.
    bool Wait(int ms, int& status);

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};

// This process forked, running `work` up to the point where it calls the `halt` it is
// given: there the child waits, with everything `work` holds still alive, to be killed,
// as a program stopped in the middle of what it began (a file half written, a folder
// half filled). The constructor returns once the child has reached `halt`. A child still
// running when the object goes is killed.
class ForkedChild {
public:
    using Halt = std::function<void()>;
    explicit ForkedChild(const std::function<void(const Halt& halt)>& work);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Ends the child as kill -9 does, and waits until it has ended.
    void Kill();

private:
    pid_t m_pid = -1;
};

}  // namespace testsupport
