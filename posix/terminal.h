// The terminal whose settings the console layer changes, and the one place that changes them.
// The settings found before the first change are kept; every way out puts exactly those back:
// the normal return, a termination signal (restore, then die by the same signal) and a stop
// (restore, stop; on continuing the changed settings come back).
#pragma once

#include <termios.h>

// Starts looking after the terminal open on `fd`.
void terminal_attach(int fd);
void terminal_detach();

// The settings in force now, except while changed by terminal_apply: then the ones found
// before the change, which are what any change is made from.
bool terminal_base_settings(termios& settings);

// Puts `settings`, made from `base` (what terminal_base_settings gave), in force without
// discarding input already typed, and reads them back: true only when the terminal took every
// part. Settings equal to `base` while changed put the found ones back.
bool terminal_apply(const termios& base, const termios& settings);
