#pragma once

// What a wait on a descriptor came to.
enum class Ready { ready, timed_out, interrupted, failed };

// Waits up to `timeout_ms` (-1: for as long as it takes) until `fd` can be read, or written when
// `for_write`. A hang-up counts as ready (the read or write that follows fails). Async-signal-safe.
Ready wait_ready(int fd, bool for_write, int timeout_ms);
