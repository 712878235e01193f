/*
 * write() is repeated from where the last one stopped, and wait_ready is called only when the
 * descriptor has no room.
 */
#include "write_all.h"

#include <unistd.h>

#include <cerrno>

#include "wait_ready.h"

namespace {

constexpr int room_wait_ms = 50;
constexpr int room_waits = 5;

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    int waits = 0;
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written > 0) {
            next += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // Progress does not reset `waits`: the sixth EAGAIN of a call gives up, even when bytes
        // went out in between.
        if (written == 0 || errno != EAGAIN || ++waits > room_waits) return false;
        if (wait_ready(fd, WaitFor::writing, room_wait_ms) != Ready::ready) return false;
    }
    return true;
}
