// Keys reported by their code: the kitty keyboard protocol's CSI code[:shifted[:base]];mods;text u
// and xterm's modifyOtherKeys CSI 27;mods;code ~.
#pragma once

#include <windows.h>

#include <array>

#include "key_shape.h"

// The event subfield of a key report's modifiers (mods:event), in the kitty protocol's reports
// and in the legacy forms that carry it: 1 press, 2 repeat, 3 release.
constexpr unsigned release_event = 3;

struct ReportedKey {
    char32_t code;       // the key's unshifted character, or a functional key number
    char32_t shifted;    // the character with Shift, when reported
    char32_t base;       // the key of the US (base) layout at the same place, when reported
    unsigned modifiers;  // the modifier parameter, 0 or 1 for none
    unsigned event;      // 1 press, 2 repeat, 3 release (release_event); 0 when not reported
    char32_t text;       // the text the key types, when reported
    bool bit8_is_meta;   // xterm's CSI 27;m;code~: bit 8 of the modifiers is Meta (Alt), not Super
};

// The record the Windows console would deliver for that key; false for keys without a scan
// code in set 1 (F13 and up, media keys, Super, Hyper, Meta), which give no record at all.
bool reported_key_press(const ReportedKey& reported, KEY_EVENT_RECORD& key);

struct FunctionalKey {
    char32_t code;
    KeyShape key;
    DWORD right_hand;  // the flag the key sets in place of its left-hand twin's
};

constexpr auto functional_keys = std::to_array<FunctionalKey>({
    {27, {scan::escape, Enhanced::no, 0x1B}, 0},                        // Esc
    {13, {scan::enter, Enhanced::no, '\r'}, 0},                         // Enter
    {9, {scan::tab, Enhanced::no, '\t'}, 0},                            // Tab
    {127, {scan::backspace, Enhanced::no, '\b'}, 0},                    // Backspace
    {8, {scan::backspace, Enhanced::no, '\b'}, 0},                      // Backspace as BS (xterm)
    {57358, {scan::caps_lock, Enhanced::no, 0}, 0},                     // Caps Lock
    {57359, {scan::scroll_lock, Enhanced::no, 0}, 0},                   // Scroll Lock
    {57360, {scan::num_lock, Enhanced::yes, 0}, 0},                     // Num Lock
    {57361, {scan::print_screen, Enhanced::yes, 0}, 0},                 // Print Screen
    {57362, {scan::pause, Enhanced::no, 0}, 0},                         // Pause
    {57363, {scan::menu, Enhanced::yes, 0}, 0},                         // Menu
    {57399, {scan::keypad_0, Enhanced::no, '0'}, 0},                    // keypad 0
    {57400, {scan::keypad_1, Enhanced::no, '1'}, 0},                    // keypad 1
    {57401, {scan::keypad_2, Enhanced::no, '2'}, 0},                    // keypad 2
    {57402, {scan::keypad_3, Enhanced::no, '3'}, 0},                    // keypad 3
    {57403, {scan::keypad_4, Enhanced::no, '4'}, 0},                    // keypad 4
    {57404, {scan::keypad_5, Enhanced::no, '5'}, 0},                    // keypad 5
    {57405, {scan::keypad_6, Enhanced::no, '6'}, 0},                    // keypad 6
    {57406, {scan::keypad_7, Enhanced::no, '7'}, 0},                    // keypad 7
    {57407, {scan::keypad_8, Enhanced::no, '8'}, 0},                    // keypad 8
    {57408, {scan::keypad_9, Enhanced::no, '9'}, 0},                    // keypad 9
    {57409, {scan::keypad_period, Enhanced::no, '.'}, 0},               // keypad .
    {57410, {scan::keypad_divide, Enhanced::yes, '/'}, 0},              // keypad /
    {57411, {scan::keypad_multiply, Enhanced::no, '*'}, 0},             // keypad *
    {57412, {scan::keypad_minus, Enhanced::no, '-'}, 0},                // keypad -
    {57413, {scan::keypad_plus, Enhanced::no, '+'}, 0},                 // keypad +
    {57414, {scan::keypad_enter, Enhanced::yes, '\r'}, 0},              // keypad Enter
    {57415, {scan::keypad_equals, Enhanced::no, '='}, 0},               // keypad =
    {57416, {scan::keypad_period, Enhanced::no, ','}, 0},               // keypad separator
    {57417, {scan::keypad_4, Enhanced::no, 0}, 0},                      // keypad Left (Num Lock off)
    {57418, {scan::keypad_6, Enhanced::no, 0}, 0},                      // keypad Right
    {57419, {scan::keypad_8, Enhanced::no, 0}, 0},                      // keypad Up
    {57420, {scan::keypad_2, Enhanced::no, 0}, 0},                      // keypad Down
    {57421, {scan::keypad_9, Enhanced::no, 0}, 0},                      // keypad Page Up
    {57422, {scan::keypad_3, Enhanced::no, 0}, 0},                      // keypad Page Down
    {57423, {scan::keypad_7, Enhanced::no, 0}, 0},                      // keypad Home
    {57424, {scan::keypad_1, Enhanced::no, 0}, 0},                      // keypad End
    {57425, {scan::keypad_0, Enhanced::no, 0}, 0},                      // keypad Insert
    {57426, {scan::keypad_period, Enhanced::no, 0}, 0},                 // keypad Delete
    {57427, {scan::keypad_5, Enhanced::no, 0}, 0},                      // keypad Begin
    {57441, {scan::left_shift, Enhanced::no, 0}, 0},                    // left Shift
    {57442, {scan::ctrl, Enhanced::no, 0}, 0},                          // left Ctrl
    {57443, {scan::alt, Enhanced::no, 0}, 0},                           // left Alt
    {57447, {scan::right_shift, Enhanced::no, 0}, 0},                   // right Shift
    {57448, {scan::right_ctrl, Enhanced::yes, 0}, RIGHT_CTRL_PRESSED},  // right Ctrl
    {57449, {scan::right_alt, Enhanced::yes, 0}, RIGHT_ALT_PRESSED},    // right Alt
    {57453, {scan::right_alt, Enhanced::yes, 0}, RIGHT_ALT_PRESSED},    // AltGr (ISO level 3 shift)
});
