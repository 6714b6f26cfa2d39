#include "terminationsignals.h"

#include <csignal>

namespace platform {

// This system ends a program through its windows and its session, not through signals.
struct TerminationSignals::Impl {};

TerminationSignals::TerminationSignals(Handler) : m(std::make_unique<Impl>()) {}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::IsActive() const
{
    return false;
}

std::string TerminationSignals::Name(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "signal " + std::to_string(signal);
    }
}

}  // namespace platform
