/*
 * Copies a regular file through a ReplacementFile in kCopyPieceBytes pieces, so a failed or
 * stopped copy leaves the target untouched. CopyProgressScope objects form a stack through one
 * static pointer, each remembering the scope it covered. A CopyFile call without its own handler
 * reports to the innermost scope and, on cancel, marks that scope so later copies in it fail at
 * once.
 */
#include "copyfile.h"

#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The innermost scope; copies run on the user-interface thread only.
CopyProgressScope*& CurrentScope()
{
    static CopyProgressScope* scope = nullptr;
    return scope;
}

}  // namespace

CopyProgressScope::CopyProgressScope(CopyProgressHandler handler)
    : m_handler(std::move(handler)), m_outer(CurrentScope())
{
    CurrentScope() = this;
}

CopyProgressScope::~CopyProgressScope()
{
    CurrentScope() = m_outer;
}

bool IsCopyCancelled()
{
    return CurrentScope() && CurrentScope()->IsCancelled();
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists, std::string* error,
              const CopyProgressHandler& progress)
{
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    // A copy with its own handler ignores the scope entirely: it is neither refused by a cancelled
    // scope nor marks one.
    CopyProgressScope* scope = progress ? nullptr : CurrentScope();
    if (scope && scope->m_cancelled) {
        if (error)
            *error = kCopyCancelled;
        return false;
    }
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("cannot open " + source);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};

    struct stat from {};
    if (::fstat(in, &from) != 0)
        return fail("cannot open " + source);
    if (!S_ISREG(from.st_mode)) {
        errno = EINVAL;
        return fail(source + " is not a file");
    }
    struct stat to {};
    if (::stat(target.c_str(), &to) == 0) {
        if (failIfExists) {
            errno = EEXIST;
            return fail("cannot replace " + target);
        }
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
            errno = EINVAL;
            return fail("cannot copy " + source + " onto itself");
        }
    }
    // An empty std::function, given or taken from the scope, counts as no handler.
    const CopyProgressHandler* tell = progress ? &progress : scope ? &scope->m_handler : nullptr;
    if (tell && !*tell)
        tell = nullptr;
    const auto size = static_cast<std::uint64_t>(from.st_size);

    // If the constructor failed or refused a read-only target, the loop never runs, and Commit
    // returns false with that error.
    ReplacementFile out(target, static_cast<int>(from.st_mode & 0777));
    std::vector<char> buffer(kCopyPieceBytes);
    std::uint64_t copied = 0;
    bool told = false;
    while (out.IsOpen()) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("cannot read " + source);
        // After a failed write the loop stops; Commit then returns false and out.Error() holds the
        // write's message.
        if (n > 0 && !out.Write(buffer.data(), static_cast<std::size_t>(n)))
            break;
        // The disk keeps pace with the copy, so the final flush is short: a window kept
        // painted between pieces does not stop for it at the end.
        out.WriteBack();
        copied += static_cast<std::uint64_t>(n);
        // An empty file is one piece too.
        if (tell && (n > 0 || !told)) {
            told = true;
            if (!(*tell)(CopyProgress{source, target, copied, size})) {
                // The unfinished copy goes with `out`; the target stays as it was.
                if (scope)
                    scope->m_cancelled = true;
                if (error)
                    *error = kCopyCancelled;
                return false;
            }
        }
        if (n == 0)
            break;
    }
    if (out.Commit(failIfExists))
        return true;
    if (error)
        *error = out.Error();
    return false;
}

}  // namespace platform
