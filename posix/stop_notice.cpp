#include "stop_notice.h"

#if defined(__linux__) && !defined(PLOVARK_NO_STOP_NOTICE)  // as stop_notice_exists
// Linux's signalfd: POSIX has no way to wait for a blocked signal without taking it.
#include <sys/signalfd.h>

int stop_notice_open(const sigset_t& signals)
{
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}
#else
int stop_notice_open(const sigset_t&)
{
    return -1;
}
#endif
