#pragma once

#include "platformapi.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The requests to end the program that reach it from outside as signals: a logout or a
// shutdown without a session manager (SIGTERM), a closed terminal (SIGHUP), Ctrl+C in the
// terminal that started it (SIGINT). While an object lives these signals no longer end
// the process: each one is handed to `handler` by the event loop of the thread that made
// the object, so the handler may do anything the program does (the signal handler itself
// only writes the signal's number into a pipe the event loop watches). A signal the
// process was started with ignored (nohup) stays ignored. When the object goes, the
// signals are handled as before it came. One object at a time; where the system sends no
// such signals, nothing is ever handed on.
class PLATFORM_API TerminationSignals {
public:
    using Handler = std::function<void(int signal)>;

    explicit TerminationSignals(Handler handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be taken over (another object holds them, or the
    // system refused the pipe); they then end the process as before.
    bool IsActive() const;

    // "SIGTERM", "SIGHUP", "SIGINT", or "signal " and the number.
    static std::string Name(int signal);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform
