// Keys reported by their code: the kitty keyboard protocol's CSI code[:shifted[:base]];mods;text u
// and xterm's modifyOtherKeys CSI 27;mods;code ~.
#pragma once

#include <windows.h>

#include <array>

#include "terminal_keys.h"

struct ReportedKey {
    char32_t code;       // the key's unshifted character, or a functional key number
    char32_t shifted;    // the character with Shift, when reported
    char32_t base;       // the key of the US (base) layout at the same place, when reported
    unsigned modifiers;  // the modifier parameter, 0 or 1 for none
    unsigned event;      // 1 press, 2 repeat, 3 release; 0 when not reported
    char32_t text;       // the text the key types, when reported
};

// The record the Windows console would deliver for that key; false for keys without a scan
// code in set 1 (F13 and up, media keys, Super, Hyper, Meta), which give no record at all.
bool reported_key_press(const ReportedKey& reported, KEY_EVENT_RECORD& key);

struct FunctionalKey {
    char32_t code;
    KeyShape key;
    DWORD right_hand;  // the flag the key sets in place of its left-hand twin's
};

constexpr std::array<FunctionalKey, 46> functional_keys = {{
    {27, {0x01, N, 0x1B}, 0},                  // Esc
    {13, {0x1C, N, '\r'}, 0},                  // Enter
    {9, {0x0F, N, '\t'}, 0},                   // Tab
    {127, {0x0E, N, '\b'}, 0},                 // Backspace
    {57358, {0x3A, N, 0}, 0},                  // Caps Lock
    {57359, {0x46, N, 0}, 0},                  // Scroll Lock
    {57360, {0x45, E, 0}, 0},                  // Num Lock
    {57361, {0x37, E, 0}, 0},                  // Print Screen
    {57362, {0x45, N, 0}, 0},                  // Pause
    {57363, {0x5D, E, 0}, 0},                  // Menu
    {57399, {0x52, N, '0'}, 0},                // keypad 0
    {57400, {0x4F, N, '1'}, 0},                // keypad 1
    {57401, {0x50, N, '2'}, 0},                // keypad 2
    {57402, {0x51, N, '3'}, 0},                // keypad 3
    {57403, {0x4B, N, '4'}, 0},                // keypad 4
    {57404, {0x4C, N, '5'}, 0},                // keypad 5
    {57405, {0x4D, N, '6'}, 0},                // keypad 6
    {57406, {0x47, N, '7'}, 0},                // keypad 7
    {57407, {0x48, N, '8'}, 0},                // keypad 8
    {57408, {0x49, N, '9'}, 0},                // keypad 9
    {57409, {0x53, N, '.'}, 0},                // keypad .
    {57410, {0x35, E, '/'}, 0},                // keypad /
    {57411, {0x37, N, '*'}, 0},                // keypad *
    {57412, {0x4A, N, '-'}, 0},                // keypad -
    {57413, {0x4E, N, '+'}, 0},                // keypad +
    {57414, {0x1C, E, '\r'}, 0},               // keypad Enter
    {57415, {0x59, N, '='}, 0},                // keypad =
    {57416, {0x53, N, ','}, 0},                // keypad separator
    {57417, {0x4B, N, 0}, 0},                  // keypad Left (Num Lock off)
    {57418, {0x4D, N, 0}, 0},                  // keypad Right
    {57419, {0x48, N, 0}, 0},                  // keypad Up
    {57420, {0x50, N, 0}, 0},                  // keypad Down
    {57421, {0x49, N, 0}, 0},                  // keypad Page Up
    {57422, {0x51, N, 0}, 0},                  // keypad Page Down
    {57423, {0x47, N, 0}, 0},                  // keypad Home
    {57424, {0x4F, N, 0}, 0},                  // keypad End
    {57425, {0x52, N, 0}, 0},                  // keypad Insert
    {57426, {0x53, N, 0}, 0},                  // keypad Delete
    {57427, {0x4C, N, 0}, 0},                  // keypad Begin
    {57441, {0x2A, N, 0}, 0},                  // left Shift
    {57442, {0x1D, N, 0}, 0},                  // left Ctrl
    {57443, {0x38, N, 0}, 0},                  // left Alt
    {57447, {0x36, N, 0}, 0},                  // right Shift
    {57448, {0x1D, E, 0}, RIGHT_CTRL_PRESSED}, // right Ctrl
    {57449, {0x38, E, 0}, RIGHT_ALT_PRESSED},  // right Alt
    {57453, {0x38, E, 0}, RIGHT_ALT_PRESSED},  // AltGr (ISO level 3 shift)
}};
