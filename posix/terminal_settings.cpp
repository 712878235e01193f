/*
 * Settings are compared and merged field by field, so that a change can be taken back without
 * losing what another program set since.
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
    // Read through the accessors, since where termios keeps the speeds differs between C
    // libraries.
    return cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

namespace {
tcflag_t undo_bits(tcflag_t now, tcflag_t before, tcflag_t after)
{
    // With before 0110, after 0000 and now 1010, only bit 0100 was changed and still holds, so the
    // result is 1110: the bit another program set stays.
    const tcflag_t still_changed = (before ^ after) & ~(now ^ after);
    return (now & ~still_changed) | (before & still_changed);
}
}  // namespace

termios undo_change_where_it_holds(const termios& now, const termios& before, const termios& after)
{
    termios undone = now;
    undone.c_iflag = undo_bits(now.c_iflag, before.c_iflag, after.c_iflag);
    undone.c_oflag = undo_bits(now.c_oflag, before.c_oflag, after.c_oflag);
    undone.c_cflag = undo_bits(now.c_cflag, before.c_cflag, after.c_cflag);
    undone.c_lflag = undo_bits(now.c_lflag, before.c_lflag, after.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i] && now.c_cc[i] == after.c_cc[i])
            undone.c_cc[i] = before.c_cc[i];
    return undone;
}
