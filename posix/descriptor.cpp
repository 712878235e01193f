/*
 * Replaces a descriptor numbered 0 to 2 with a higher duplicate.
 */
#include "descriptor.h"

#include <fcntl.h>
#include <unistd.h>

int above_standard_streams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // A successful duplicate keeps the file open past this close.
    close(fd);
    return moved;
}
