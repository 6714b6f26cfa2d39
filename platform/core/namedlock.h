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
// of a named mutex. All names share one lock file in a private folder of the user's
// runtime folder; a name is a one-byte range of that file (at an offset hashed from the
// name), held with an open-file-description lock, so a process that dies releases it.
// The process keeps one descriptor of that file however many names it holds, and no
// file is made per name, so none is left behind. Within one process the thread that
// holds a name may take it again (recursively, through any object of that name); other
// threads wait. A child made by fork holds none of its parent's locks. Every wait is
// bounded by MaxWait(), so a lock held by a stuck program never freezes the caller for
// good.
class PLATFORM_API NamedLock {
public:
    NamedLock() = default;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    // Releases whatever this object still holds.
    ~NamedLock();

    // Makes the lock of `name` (the shared lock file is created when missing). False,
    // with the reason, when the name is empty or the lock folder or file cannot be used
    // safely.
    bool Create(const std::string& name, std::string* error = nullptr);
    bool IsCreated() const { return !m_key.empty(); }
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

    // The offset of `name`'s byte in the lock file: a 62-bit hash of the whole name.
    static std::uint64_t SlotFor(const std::string& name);
    // The folder of the lock file: $XDG_RUNTIME_DIR/quarvis-locks, or a private folder
    // under /tmp when the runtime folder is not set. Made with mode 0700 and refused
    // unless it is a real folder of this user that nobody else can reach.
    static bool LockFolder(std::string& folder, std::string* error = nullptr);
    // The one lock file in that folder (mode 0600).
    static constexpr const char* kLockFileName = "locks";
    // Descriptors this process holds open for locks (one per lock folder in use).
    static int OpenDescriptorCount();

private:
    std::string m_name;
    std::string m_key;  // key of the process-wide table; empty until Create
    int m_holds = 0;
    std::uint64_t m_generation = 0;  // the process table's generation at Create
};

}  // namespace platform
