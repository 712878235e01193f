// Key press records as the Windows console delivers them, for keys a terminal reports.
#pragma once

#include <windows.h>

#include "legacy_keys.h"
#include "us_layout.h"

KEY_EVENT_RECORD press(WORD scan_code, DWORD state, unsigned char character);

// A key of the tables, held with `modifiers`; Ctrl+Enter types 10.
KEY_EVENT_RECORD press(const KeyShape& shape, DWORD modifiers);

// The key of an ASCII byte typed without Alt. 0x08 is taken as Ctrl+H (the same code as
// Ctrl+Backspace), 0x7F as Backspace.
KEY_EVENT_RECORD ascii_key(unsigned char byte);

// A character beyond ASCII: no key of the US layout types it, so no scan code.
KEY_EVENT_RECORD character_key(char32_t character);

// Alt+key carries the key's character, but with Ctrl+Alt Windows types nothing.
KEY_EVENT_RECORD with_alt(KEY_EVENT_RECORD key);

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

// The typing key of the US layout whose unshifted or shifted character this is, or nullptr.
const TypingKey* find_typing_key(char32_t character);
