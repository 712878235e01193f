#pragma once

#include <cstddef>

// Writes all `size` bytes to `fd`, retrying after signals; false when a write fails. On a
// descriptor that does not block, a full buffer is waited on for at most 250 ms in all, so that
// a stalled reader loses the bytes rather than hang the writer. Async-signal-safe, so the
// signal handlers may use it.
bool write_all(int fd, const void* bytes, std::size_t size);
