// The one wait on a descriptor. poll() where it works on terminals; select() on macOS, whose
// poll(2) does not support devices (its BUGS section). PLOVARK_WAIT_WITH_SELECT takes the select
// path elsewhere too, so that the tests run it on Linux.
#include "wait_ready.h"

#include <cerrno>

#if defined(__APPLE__) || defined(PLOVARK_WAIT_WITH_SELECT)
#include <sys/select.h>

Ready wait_ready(int fd, bool for_write, int timeout_ms)
{
    if (fd < 0 || fd >= FD_SETSIZE) return Ready::failed;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval timeout{};
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_usec = static_cast<decltype(timeout.tv_usec)>(timeout_ms % 1000) * 1000;
    const int ready = select(fd + 1, for_write ? nullptr : &set, for_write ? &set : nullptr,
                             nullptr, timeout_ms < 0 ? nullptr : &timeout);
    if (ready > 0) return Ready::ready;
    if (ready == 0) return Ready::timed_out;
    return errno == EINTR ? Ready::interrupted : Ready::failed;
}

#else
#include <poll.h>

Ready wait_ready(int fd, bool for_write, int timeout_ms)
{
    pollfd entry{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
    const int ready = poll(&entry, 1, timeout_ms);
    if (ready > 0) return (entry.revents & POLLNVAL) ? Ready::failed : Ready::ready;
    if (ready == 0) return Ready::timed_out;
    return errno == EINTR ? Ready::interrupted : Ready::failed;
}

#endif
