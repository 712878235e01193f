#pragma once

// What a wait on a descriptor came to.
enum class Ready { ready, notice, timed_out, interrupted, failed };

// Waits up to `timeout_ms` (-1: for as long as it takes) until `fd` can be read, or written when
// `for_write`, or until `notice` (when not -1) can be read, which comes first. A hang-up counts
// as ready (the read or write that follows fails). Async-signal-safe.
Ready wait_ready(int fd, bool for_write, int timeout_ms, int notice = -1);
