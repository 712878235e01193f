#pragma once

// What a wait on a descriptor came to.
enum class Ready { ready, notice, timed_out, interrupted, failed };

enum class WaitFor { reading, writing };

// Waits up to `timeout_ms` (-1: for as long as it takes) until `fd` can be read or written, as
// `what` says, or until `notice` (when not -1) can be read, which comes first. A hang-up counts
// as ready (the read or write that follows fails). Async-signal-safe.
Ready wait_ready(int fd, WaitFor what, int timeout_ms, int notice = -1);
