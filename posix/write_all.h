#pragma once

#include <cstddef>

// Writes all `size` bytes to `fd`, retrying after signals; false when a write fails. On a
// descriptor that does not block, a full buffer is waited on for room: given up when none comes
// within 50 ms, and after 250 ms of such waits in all, so that a stalled reader loses the bytes
// rather than hang the writer. Async-signal-safe, so the signal handlers may use it.
bool write_all(int fd, const void* bytes, std::size_t size);
