// The modifier parameter of a terminal's key sequences, as Windows console state flags.
#pragma once

#include <windows.h>

// A terminal's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Super 8 + Hyper 16 + Meta 32
// + Caps Lock 64 + Num Lock 128, as the kitty protocol numbers them. The Windows console has no
// flag for the Windows key, so Super and Hyper add none: the key is read in the column of the
// other modifiers (Super+Up is Up, Ctrl+Super+C is Ctrl+C). Meta is taken as Alt, the locks
// become lock states. Kitty sends bit 8 for Super in its legacy-compatible forms too
// (CSI 1;9A is Super+Up), so every sequence but one reads it so.
DWORD modifier_flags(unsigned parameter);

// The one exception: xterm's modifyOtherKeys report CSI 27;m;code~, which no kitty-protocol
// terminal sends. There bit 8 is xterm's Meta, and it is taken as Alt.
DWORD xterm_modifier_flags(unsigned parameter);
