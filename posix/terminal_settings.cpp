/*
 * Reads terminal settings and compares them field by field; callers need both because tcsetattr
 * succeeds even when only part was applied.
 */
#include "terminal_settings.h"

bool read_terminal_settings(int fd, termios& settings)
{
    settings = termios{};
    return tcgetattr(fd, &settings) == 0;
}

bool same_terminal_settings(const termios& a, const termios& b)
{
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
        a.c_lflag != b.c_lflag)
        return false;
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    // POSIX names no speed members in termios, so the accessors fetch them.
    return cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
