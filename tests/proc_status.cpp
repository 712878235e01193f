/*
 * Reads single values from Linux's per-process files under /proc, opening the file afresh on each
 * call so that nothing is kept between calls. When the file can't be opened or parsed, the state
 * comes back as 0 and the numbers as -1.
 */
#include "proc_status.h"

#include <cstdio>
#include <cstring>

char process_state(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* paren = got ? std::strrchr(line, ')') : nullptr;  // the name may hold anything
    // In "12 (a) b) S 1" the last ')' is the one that closes the name, so the letter two places
    // after it is S.
    return paren && paren[1] == ' ' ? paren[2] : 0;
}

namespace {

// A "Name: N kB" line of /proc/PID/status.
long status_kib(pid_t pid, const char* format)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, format, &kib) == 1) break;
    std::fclose(file);
    return kib;
}

}  // namespace

long peak_rss_kib(pid_t pid)
{
    return status_kib(pid, "VmHWM: %ld kB");
}

long private_rss_kib(pid_t pid)
{
    return status_kib(pid, "RssAnon: %ld kB");
}

long long cpu_time_us(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) return -1;
    unsigned long long nanoseconds = 0;
    const bool got = std::fscanf(file, "%llu", &nanoseconds) == 1;
    std::fclose(file);
    // Whole microseconds, rounded down: 1999 ns gives 1.
    return got ? static_cast<long long>(nanoseconds / 1000) : -1;
}
