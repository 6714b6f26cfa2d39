#pragma once

#include "platformapi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// How far one file's copy has come; told after every piece of it.
struct CopyProgress {
    const std::string& source;
    const std::string& target;
    std::uint64_t copied;  // bytes copied so far
    std::uint64_t size;    // bytes of the source when the copy began
};

// Answers every piece: true goes on, false stops the copy (the user pressed Cancel).
using CopyProgressHandler = std::function<bool(const CopyProgress&)>;

// The reason a stopped copy gives.
inline constexpr char kCopyCancelled[] = "The copy was cancelled.";

// Files are copied in pieces of this size; a handler hears of each.
inline constexpr std::size_t kCopyPieceBytes = std::size_t{1} << 20;

// Copies a file, replacing the target unless failIfExists. Unlike a plain copy on Linux
// it never destroys data: a copy of a file onto itself (same device and inode, whatever
// the path says) is refused, and the target is replaced by renaming a finished
// temporary copy over it, so a target that is mapped by a reader keeps its old pages.
// A copy that fails or is stopped leaves the target as it was.
//
// `progress` hears of every piece; without one, the handler of the innermost
// CopyProgressScope does.
PLATFORM_API bool CopyFile(const std::string& source, const std::string& target, bool failIfExists,
                           std::string* error = nullptr, const CopyProgressHandler& progress = {});

// While it lives, every copy made through CopyFile without a handler of its own (the
// files of one Save As, say, copied deep in the model) reports to `handler`. Scopes nest;
// the innermost one is told. Once its handler stopped a copy the scope stays cancelled:
// every later copy in it fails at once with kCopyCancelled, so that the job unwinds and
// takes back what it made. Copies run on the calling thread; a handler that keeps the
// windows painted processes events itself.
class PLATFORM_API CopyProgressScope {
public:
    explicit CopyProgressScope(CopyProgressHandler handler);
    CopyProgressScope(const CopyProgressScope&) = delete;
    CopyProgressScope& operator=(const CopyProgressScope&) = delete;
    ~CopyProgressScope();

    bool IsCancelled() const { return m_cancelled; }

private:
    friend bool CopyFile(const std::string&, const std::string&, bool, std::string*, const CopyProgressHandler&);

    CopyProgressHandler m_handler;
    CopyProgressScope* m_outer;
    bool m_cancelled = false;
};

// True while the innermost CopyProgressScope has been cancelled: a job that copies many
// files stops between them.
PLATFORM_API bool IsCopyCancelled();

}  // namespace platform
