// What the system tells of a running process, read by the one part of proc_status.cpp written
// per platform: Linux's /proc, macOS's libproc. Elsewhere every answer is "unknown" and the tests
// that need one fail, saying why.
#pragma once

#include <sys/types.h>

#include <vector>

// The process state letter as Linux's ps shows it (R, S, T for stopped, Z...), or 0. macOS tells
// R for any process that is neither stopped (T) nor ended (Z).
char process_state(pid_t pid);

// The process's parent, or -1.
pid_t process_parent(pid_t pid);

// The process group the process is in, or -1.
pid_t process_group(pid_t pid);

// Every process in process group `group` now, its leader included; none when unknown.
std::vector<pid_t> process_group_members(pid_t group);

// The peak resident set since the process started its program (VmHWM), in KiB; -1 when unknown.
// macOS tells no peak resident set of another process: its peak footprint stands in.
long peak_rss_kib(pid_t pid);

// The process's own memory now (RssAnon: heap, stack, written data), in KiB; -1 when unknown.
// Unlike the peak RSS it leaves out shared library pages, whose residency follows the page cache.
// On macOS its footprint, which counts the same pages.
long private_rss_kib(pid_t pid);

// CPU time the process has used so far, in microseconds; -1 when unknown.
long long cpu_time_us(pid_t pid);
