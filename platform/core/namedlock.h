#pragma once

#include "platformapi.h"

#include <cstdint>
#include <string>

namespace platform {

// A wait that only the lock's bound ends.
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum class LockResult {
    Acquired,
    TimedOut,  // another process or thread held the lock for the whole wait
    Failed,    // the lock file could not be used
};

// A lock shared by every process of this user that uses the same name, the counterpart
// of a named mutex. Each name is a lock file in a private folder of the user's runtime
// folder, held with flock, so a process that dies releases it. Within one process the
// thread that holds a name may take it again (recursively, through any object of that
// name); other threads wait. A child made by fork holds none of its parent's locks.
// Every wait is bounded by MaxWait(), so a lock held by a stuck program never freezes
// the caller for good.
class PLATFORM_API NamedLock {
public:
    NamedLock() = default;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    // Releases whatever this object still holds.
    ~NamedLock();

    // Makes the lock file of `name` (created when missing). False, with the reason,
    // when the name is empty or the lock folder or file cannot be used safely.
    bool Create(const std::string& name, std::string* error = nullptr);
    bool IsCreated() const { return !m_fileName.empty(); }
    // Waits at most min(timeoutMs, MaxWait()) milliseconds; 0 tries once.
    LockResult Acquire(std::uint32_t timeoutMs, std::string* error = nullptr);
    // Gives back one hold taken through this object; false when it holds none or
    // another thread took it.
    bool Release();
    // The holds taken through this object and not yet released.
    int HoldCount() const { return m_holds; }
    const std::string& Name() const { return m_name; }
    // Releases this object's holds and forgets the name.
    void Close();

    // Longest wait of any Acquire, in milliseconds (5000 unless set).
    static void SetMaxWait(std::uint32_t ms);
    static std::uint32_t MaxWait();

    // The lock file's name for `name`: '\' and '/' (and NUL) become '_'; a name too
    // long for a file name keeps a readable start followed by a hash of the whole.
    static std::string FileNameFor(const std::string& name);
    // The folder of the lock files: $XDG_RUNTIME_DIR/quarvis-locks, or a private
    // folder under /tmp when the runtime folder is not set. Made with mode 0700 and
    // refused unless it is a real folder of this user that nobody else can reach.
    static bool LockFolder(std::string& folder, std::string* error = nullptr);

private:
    std::string m_name;
    std::string m_fileName;  // key of the process-wide table; empty until Create
    int m_holds = 0;
    std::uint64_t m_generation = 0;  // the process table's generation at Create
};

}  // namespace platform
