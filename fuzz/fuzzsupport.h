#pragma once

// Shared by every harness: a private scratch folder for the files a reader is given,
// silent message boxes, and the check that turns a broken invariant into a finding.

#include "platform/core/messagebox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzsupport {

// A folder of this process for the files of one input; in memory when /dev/shm is
// there, so the readers meet real files without the cost of a disk. Removed at exit.
inline const std::string& ScratchDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("QUARVIS_FUZZ_SCRATCH");
        std::string root = base && *base ? base : (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        std::string pattern = root + "/quarvis-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string made;
        made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return dir;
}

// Writes the bytes exactly as given and returns the path.
inline std::string WriteFile(const std::string& name, std::string_view bytes)
{
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Empties the scratch folder between inputs that leave several files behind.
inline void ClearScratch()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// Every box a reader raises is answered with its first button, without a word.
inline void SilenceMessageBoxes()
{
    platform::SetMessageBoxResponder(
        [](const platform::MessageBoxRequest& request) { return platform::DefaultAnswer(request.flags); });
}

// A broken invariant is a finding: say which, and stop the way a crash does.
[[noreturn]] inline void Violated(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "\n==QUARVIS-FUZZ== invariant broken at %s:%d: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition)                                            \
    do {                                                                 \
        if (!(condition))                                                \
            ::fuzzsupport::Violated(__FILE__, __LINE__, #condition);     \
    } while (false)
