#pragma once

#include <cstddef>

// Writes all `size` bytes to `fd`, retrying after signals; false when a write fails.
// Async-signal-safe, so the signal handlers may use it.
bool write_all(int fd, const void* bytes, std::size_t size);
