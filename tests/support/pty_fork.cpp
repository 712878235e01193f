#include "pty_fork.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace {

bool close_on_exec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

}  // namespace

bool pipe_closed_on_exec(int ends[2])
{
    // pipe2 would set the flag at once, but is no POSIX.1-2008 call; the tests start no program
    // from a second thread, so no exec can come between the two steps.
    if (pipe(ends) != 0) return false;
    if (close_on_exec(ends[0]) && close_on_exec(ends[1])) return true;
    close(ends[0]);
    close(ends[1]);
    return false;
}

pid_t pty_fork(int& master)
{
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return -1;
    const char* name = nullptr;
    if (!close_on_exec(master) || grantpt(master) != 0 || unlockpt(master) != 0 ||
        !(name = ptsname(master)) || std::strlen(name) >= 128) {
        close(master);
        master = -1;
        return -1;
    }
    char terminal[128];  // ptsname's buffer may be reused by the next call; the child needs it
    std::strcpy(terminal, name);
    const pid_t child = fork();
    if (child < 0) {
        close(master);
        master = -1;
        return -1;
    }
    if (child > 0) return child;

    close(master);
    master = -1;
    if (setsid() < 0) _exit(126);
    const int fd = open(terminal, O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(126);
    // POSIX leaves to each system how a session leader gets its controlling terminal: Linux
    // gives it on an open without O_NOCTTY, macOS and the BSDs only on TIOCSCTTY, which all have.
    if (ioctl(fd, TIOCSCTTY, 0) != 0) _exit(126);
    for (int standard = STDIN_FILENO; standard <= STDERR_FILENO; ++standard)
        if (fd != standard && dup2(fd, standard) != standard) _exit(126);
    if (fd > STDERR_FILENO) close(fd);
    return 0;
}
