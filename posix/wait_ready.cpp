// The one wait on a descriptor. poll() where it works on terminals; select() on macOS, whose
// poll(2) does not support devices (its BUGS section). PLOVARK_WAIT_WITH_SELECT takes the select
// path elsewhere too, so that the tests run it on Linux.
#include "wait_ready.h"

#include <cerrno>

#if defined(__APPLE__) || defined(PLOVARK_WAIT_WITH_SELECT)
#include <sys/select.h>

Ready wait_ready(int fd, WaitFor what, int timeout_ms, int notice)
{
    if (fd < 0 || fd >= FD_SETSIZE || notice >= FD_SETSIZE) return Ready::failed;
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(fd, what == WaitFor::writing ? &writable : &readable);
    if (notice >= 0) FD_SET(notice, &readable);
    timeval timeout{};
    timeout.tv_sec = timeout_ms / 1000;
    timeout.tv_usec = static_cast<decltype(timeout.tv_usec)>(timeout_ms % 1000) * 1000;
    const int highest = notice > fd ? notice : fd;
    const int ready = select(highest + 1, &readable, &writable, nullptr,
                             timeout_ms < 0 ? nullptr : &timeout);
    if (ready > 0) return notice >= 0 && FD_ISSET(notice, &readable) ? Ready::notice : Ready::ready;
    if (ready == 0) return Ready::timed_out;
    return errno == EINTR ? Ready::interrupted : Ready::failed;
}

#else
#include <poll.h>

Ready wait_ready(int fd, WaitFor what, int timeout_ms, int notice)
{
    pollfd entries[2] = {{fd, static_cast<short>(what == WaitFor::writing ? POLLOUT : POLLIN), 0},
                         {notice, POLLIN, 0}};
    const int ready = poll(entries, notice >= 0 ? 2 : 1, timeout_ms);
    if (ready > 0 && (entries[1].revents & POLLIN)) return Ready::notice;
    if (ready > 0) return (entries[0].revents & POLLNVAL) ? Ready::failed : Ready::ready;
    if (ready == 0) return Ready::timed_out;
    return errno == EINTR ? Ready::interrupted : Ready::failed;
}

#endif
