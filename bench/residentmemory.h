#pragma once

// Resident memory of this process as the system counts it (/proc/self/statm), for the
// benchmarks that report what opening a profile or project, or scrolling through one,
// costs.

#include <cstdio>
#include <unistd.h>

struct ResidentMemory {
    long total = 0;  // bytes resident
    long file = 0;   // of them, pages of mapped files (and shared memory)
};

inline ResidentMemory ReadResidentMemory()
{
    long pages = 0, resident = 0, shared = 0;
    ResidentMemory m;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld %ld", &pages, &resident, &shared) == 3) {
            m.total = resident * sysconf(_SC_PAGESIZE);
            m.file = shared * sysconf(_SC_PAGESIZE);
        }
        std::fclose(f);
    }
    return m;
}

inline long ResidentBytes()
{
    return ReadResidentMemory().total;
}
