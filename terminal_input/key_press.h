// Key press records as the Windows console delivers them, for keys a terminal reports.
#pragma once

#include <windows.h>

#include "key_shape.h"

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
