/*
 * Answers questions about a process by its pid: state, parent, process group, memory and CPU time.
 * The public functions convert what process_fact returns, and process_group_members filters the
 * list from every_process. Those two helpers are declared first and defined once per platform by
 * the #if branches below: from /proc text on Linux, from libproc on macOS, and elsewhere as stubs
 * that answer "unknown". No fact is cached, so each answer is a snapshot and the process may have
 * changed or ended by the next call.
 */
#include "proc_status.h"

#include <cstdio>
#include <cstring>

namespace {

enum class Fact { state, parent, process_group, peak_rss_kib, private_rss_kib, cpu_time_us };

// POSIX has no call for any of these, so they are what is written per platform:
// One fact of a process: its state letter, a process id, KiB or microseconds; -1 when unknown.
long long process_fact(pid_t pid, Fact fact);
// Every process there is now; none when unknown.
std::vector<pid_t> every_process();

}  // namespace

char process_state(pid_t pid)
{
    const long long state = process_fact(pid, Fact::state);
    // Folds the -1 of an unknown process into 0, which no state letter uses; a plain cast would
    // turn it into a stray character.
    return state > 0 ? static_cast<char>(state) : 0;
}

pid_t process_parent(pid_t pid)
{
    return static_cast<pid_t>(process_fact(pid, Fact::parent));
}

pid_t process_group(pid_t pid)
{
    return static_cast<pid_t>(process_fact(pid, Fact::process_group));
}

// Groups are looked up one by one after the listing, so a process that ends in between yields -1
// and drops out of a real group's members.
std::vector<pid_t> process_group_members(pid_t group)
{
    std::vector<pid_t> members;
    for (pid_t pid : every_process())
        if (process_group(pid) == group) members.push_back(pid);
    return members;
}

long peak_rss_kib(pid_t pid)
{
    return static_cast<long>(process_fact(pid, Fact::peak_rss_kib));
}

long private_rss_kib(pid_t pid)
{
    return static_cast<long>(process_fact(pid, Fact::private_rss_kib));
}

long long cpu_time_us(pid_t pid)
{
    return process_fact(pid, Fact::cpu_time_us);
}

#if defined(__linux__)

#include <dirent.h>

#include <cstdlib>

namespace {

FILE* open_proc(pid_t pid, const char* file)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), file);
    return std::fopen(path, "r");
}

// The state letter, the parent or the process group from /proc/PID/stat: "PID (NAME) STATE PPID PGRP ...",
// where the name may hold anything, ')' and spaces included.
long long stat_field(pid_t pid, Fact fact)
{
    FILE* file = open_proc(pid, "stat");
    if (!file) return -1;
    // The fields wanted stand near the start, so a line cut at 511 characters still serves.
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The last ')' ends the name, since only numbers and the state letter follow it. In "42 (a) b)
    // S 7 42", paren[2] is 'S' and the scan from paren + 3 reads parent 7 and group 42.
    const char* paren = got ? std::strrchr(line, ')') : nullptr;
    if (!paren || paren[1] != ' ' || !paren[2]) return -1;
    if (fact == Fact::state) return paren[2];
    long parent = 0, group = 0;
    if (std::sscanf(paren + 3, "%ld %ld", &parent, &group) != 2) return -1;
    return fact == Fact::parent ? parent : group;
}

// A "Name: N kB" line of /proc/PID/status.
long long status_kib(pid_t pid, const char* format)
{
    FILE* file = open_proc(pid, "status");
    if (!file) return -1;
    char line[256];
    long kib = -1;
    // The blank in the format matches any run of tabs and spaces, so "VmHWM:   5120 kB" gives
    // 5120. If no line matches, as for a kernel thread, which has no such lines, kib stays -1.
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, format, &kib) == 1) break;
    std::fclose(file);
    return kib;
}

// The first field of /proc/PID/schedstat: nanoseconds on the CPU.
long long schedstat_us(pid_t pid)
{
    FILE* file = open_proc(pid, "schedstat");
    if (!file) return -1;
    unsigned long long nanoseconds = 0;
    const bool got = std::fscanf(file, "%llu", &nanoseconds) == 1;
    std::fclose(file);
    // Rounds down to whole microseconds: 2,345,678 ns gives 2345.
    return got ? static_cast<long long>(nanoseconds / 1000) : -1;
}

long long process_fact(pid_t pid, Fact fact)
{
    switch (fact) {
    case Fact::state:
    case Fact::parent:
    case Fact::process_group: return stat_field(pid, fact);
    case Fact::peak_rss_kib: return status_kib(pid, "VmHWM: %ld kB");
    case Fact::private_rss_kib: return status_kib(pid, "RssAnon: %ld kB");
    case Fact::cpu_time_us: return schedstat_us(pid);
    }
    // Without a default case above, a compiler that checks switches can point out a new Fact left
    // unhandled.
    return -1;
}

std::vector<pid_t> every_process()
{
    std::vector<pid_t> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // /proc also holds entries that are no process: "self" parses as 0 and is skipped, and a
        // name with anything after its digits fails the *end test.
        if (pid > 0 && *end == 0) processes.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return processes;
}

}  // namespace

#elif defined(__APPLE__)

#include <libproc.h>
#include <mach/mach_time.h>
#include <sys/proc.h>

namespace {

long long process_fact(pid_t pid, Fact fact)
{
    if (fact == Fact::state || fact == Fact::parent || fact == Fact::process_group) {
        proc_bsdinfo info{};
        // proc_pidinfo returns the number of bytes it filled in, so anything but the full size
        // counts as unknown.
        if (proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, sizeof info) != sizeof info) return -1;
        if (fact == Fact::parent) return info.pbi_ppid;
        if (fact == Fact::process_group) return info.pbi_pgid;
        return info.pbi_status == SSTOP ? 'T' : info.pbi_status == SZOMB ? 'Z' : 'R';
    }
    rusage_info_v4 usage{};
    if (proc_pid_rusage(pid, RUSAGE_INFO_V4, reinterpret_cast<rusage_info_t*>(&usage)) != 0)
        return -1;
    switch (fact) {
    case Fact::state:
    case Fact::parent:
    case Fact::process_group: break;
    case Fact::peak_rss_kib: return static_cast<long long>(usage.ri_lifetime_max_phys_footprint / 1024);
    case Fact::private_rss_kib: return static_cast<long long>(usage.ri_phys_footprint / 1024);
    case Fact::cpu_time_us: {
        mach_timebase_info_data_t base{};  // the times are in Mach ticks, nanoseconds on Intel alone
        if (mach_timebase_info(&base) != KERN_SUCCESS || base.denom == 0) return -1;
        const unsigned long long ticks = usage.ri_user_time + usage.ri_system_time;
        // Multiplying before dividing keeps the precision: with a base of 125/3, 24,000 ticks are
        // 1,000,000 ns, or 1000 microseconds.
        return static_cast<long long>(ticks * base.numer / base.denom / 1000);
    }
    }
    return -1;
}

std::vector<pid_t> every_process()
{
    std::vector<pid_t> processes(4096);
    for (;;) {
        const int room = static_cast<int>(processes.size() * sizeof(pid_t));
        const int count = proc_listallpids(processes.data(), room);  // a count, not bytes
        if (count < 0) return {};
        // A completely full buffer can't be told from a list cut short, so a result counts only
        // with a slot to spare; 4096 pids in 4096 slots means another try with 8192.
        if (static_cast<std::size_t>(count) < processes.size()) {
            processes.resize(static_cast<std::size_t>(count));
            return processes;
        }
        processes.resize(processes.size() * 2);  // perhaps more than there was room for
    }
}

}  // namespace

#else

namespace {

// The static flag limits the message to one per run, however often a test polls.
void tell_unknown()
{
    static bool told = false;
    if (!told)
        std::fprintf(stderr, "proc_status: reading a process's state is not written for this "
                             "platform: every answer is unknown\n");
    told = true;
}

long long process_fact(pid_t, Fact)
{
    tell_unknown();
    return -1;
}

std::vector<pid_t> every_process()
{
    tell_unknown();
    return {};
}

}  // namespace

#endif
