#include "readablefile.h"

#include <sys/stat.h>

namespace platform {

bool OpenRegularFile(std::ifstream& in, const std::string& path, std::uintmax_t maxBytes, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return fail("cannot open " + path);
    if (!S_ISREG(st.st_mode))
        return fail(path + " is not a file");
    if (maxBytes != 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail(path + " is too large (" + std::to_string(st.st_size) + " bytes)");
    in.open(path, std::ios::binary);
    if (!in)
        return fail("cannot open " + path);
    return true;
}

}  // namespace platform
