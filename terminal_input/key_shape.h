// A key as the tables of terminal sequences name it: where it is on a PC keyboard and what it
// types. Shared by the tables of legacy sequences and of keys reported by code.
#pragma once

#include <windows.h>

#include "scan_codes.h"

struct KeyShape {
    scan::Code scan_code;
    // ENHANCED_KEY for the separate cursor block, keypad Enter and keypad /; else 0.
    DWORD enhanced;
    unsigned char character;  // what the key types, 0 for none
};
