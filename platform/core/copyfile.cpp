#include "copyfile.h"

#include "atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists, std::string* error)
{
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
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

    ReplacementFile out(target, static_cast<int>(from.st_mode & 0777));
    std::vector<char> buffer(1 << 20);
    while (out.IsOpen()) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("cannot read " + source);
        if (n == 0 || !out.Write(buffer.data(), static_cast<std::size_t>(n)))
            break;
    }
    if (out.Commit(failIfExists))
        return true;
    if (error)
        *error = out.Error();
    return false;
}

}  // namespace platform
