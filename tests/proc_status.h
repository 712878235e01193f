// What Linux's /proc tells of a running process.
#pragma once

#include <sys/types.h>

// The process state letter (R, S, T...), or 0.
char process_state(pid_t pid);

// The peak resident set since the process started its program (VmHWM), in KiB; -1 when unknown.
long peak_rss_kib(pid_t pid);

// The process's own memory now (RssAnon: heap, stack, written data), in KiB; -1 when unknown.
// Unlike the peak RSS it leaves out shared library pages, whose residency follows the page cache.
long private_rss_kib(pid_t pid);

// CPU time the process has used so far, in microseconds; -1 when unknown.
long long cpu_time_us(pid_t pid);
