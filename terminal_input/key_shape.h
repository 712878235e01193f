// A key as the tables of terminal sequences name it: where it is on a PC keyboard and what it
// types. Shared by the tables of legacy sequences and of keys reported by code.
#pragma once

#include <windows.h>

#include "scan_codes.h"

// Whether a key is reported with ENHANCED_KEY: the separate cursor block, keypad Enter and
// keypad / are.
enum class Enhanced : bool { no, yes };

struct KeyShape {
    scan::Code scan_code;
    Enhanced enhanced;
    unsigned char character;  // what the key types, 0 for none
};
