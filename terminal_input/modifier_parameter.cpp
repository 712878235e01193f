/*
 * Takes the 1 off the parameter and turns the remaining bits into flags; the second function adds
 * bit 8 as Alt.
 */
#include "modifier_parameter.h"

DWORD modifier_flags(unsigned parameter)
{
    // Without this, 0 would wrap round and set every flag.
    if (parameter <= 1) return 0;
    const unsigned bits = parameter - 1;
    DWORD flags = 0;
    if (bits & 1) flags |= SHIFT_PRESSED;
    if (bits & (2 | 32)) flags |= LEFT_ALT_PRESSED;
    if (bits & 4) flags |= LEFT_CTRL_PRESSED;
    if (bits & 64) flags |= CAPSLOCK_ON;
    if (bits & 128) flags |= NUMLOCK_ON;
    return flags;
}

DWORD xterm_modifier_flags(unsigned parameter)
{
    const DWORD meta = parameter > 1 && ((parameter - 1) & 8) ? LEFT_ALT_PRESSED : 0;
    return modifier_flags(parameter) | meta;
}
