#include "kitty_keys.h"

#include "cp437.h"
#include "key_press.h"
#include "modifier_parameter.h"
#include "us_layout.h"

namespace {

const FunctionalKey* find_functional_key(char32_t code)
{
    for (const FunctionalKey& row : functional_keys)
        if (row.code == code) return &row;
    return nullptr;
}

// What Ctrl with a typing key types on Windows (US layout): the control characters, else none.
unsigned char ctrl_character(char unshifted, DWORD modifiers)
{
    if (unshifted >= 'a' && unshifted <= 'z') return static_cast<unsigned char>(unshifted - 'a' + 1);
    switch (unshifted) {
    case '[': return 0x1B;
    case '\\': return 0x1C;
    case ']': return 0x1D;
    case '6': return modifiers & SHIFT_PRESSED ? 0x1E : 0;  // Ctrl+^
    case '-': return 0x1F;
    default: return 0;  // Ctrl+2 types NUL, which is no character either
    }
}

char32_t flip_case(char32_t c)
{
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

// Moves a left-hand modifier flag over to the right-hand key that was pressed.
DWORD right_handed(DWORD state, DWORD right_hand)
{
    if (right_hand == RIGHT_CTRL_PRESSED && (state & LEFT_CTRL_PRESSED))
        return (state & ~LEFT_CTRL_PRESSED) | RIGHT_CTRL_PRESSED;
    if (right_hand == RIGHT_ALT_PRESSED && (state & LEFT_ALT_PRESSED))
        return (state & ~LEFT_ALT_PRESSED) | RIGHT_ALT_PRESSED;
    return state | right_hand;
}

KEY_EVENT_RECORD functional_key_press(const FunctionalKey& row, DWORD modifiers)
{
    KEY_EVENT_RECORD key = press(row.shape, modifiers);
    if (modifiers & LEFT_CTRL_PRESSED) {
        if (row.shape.scan_code == scan::backspace) key.uChar.AsciiChar = 0x7F;  // Ctrl+Backspace
        if (row.code == kitty_key::tab) key.uChar.AsciiChar = 0;  // Ctrl+Tab types nothing
    }
    if (row.right_hand) key.dwControlKeyState = right_handed(key.dwControlKeyState, row.right_hand);
    return key;
}

// A key that types a character: placed by its base-layout key, typing the reported text, or
// else what the US layout types with the modifiers and Caps Lock held.
KEY_EVENT_RECORD typing_key_press(const ReportedKey& reported, DWORD modifiers)
{
    const TypingKey* key = find_typing_key(reported.base ? reported.base : reported.code);
    const bool shift = modifiers & SHIFT_PRESSED;
    char32_t character;
    if (reported.text) {
        character = reported.text;
    } else if (modifiers & LEFT_CTRL_PRESSED) {
        character = key ? ctrl_character(key->unshifted, modifiers) : 0;
    } else {
        character = reported.code;
        if (shift && reported.shifted) character = reported.shifted;
        else if (shift && key && static_cast<char32_t>(key->unshifted) == character) character = key->shifted;
        if (modifiers & CAPSLOCK_ON) character = flip_case(character);
    }
    return press(key ? key->scan_code : scan::none, modifiers, character ? cp437_from_unicode(character) : 0);
}

}  // namespace

bool reported_key_press(const ReportedKey& reported, KEY_EVENT_RECORD& key)
{
    const DWORD modifiers = reported.reporter == Reporter::xterm_modify_other_keys
                              ? xterm_modifier_flags(reported.modifiers)
                              : modifier_flags(reported.modifiers);
    if (const FunctionalKey* row = find_functional_key(reported.code))
        key = functional_key_press(*row, modifiers);
    else if (reported.code >= kitty_key::first_functional && reported.code <= kitty_key::last_functional)
        return false;  // a functional key the table lacks has no scan code
    else if (reported.code < 0x20 || reported.code > 0x10FFFF)
        return false;
    else
        key = typing_key_press(reported, modifiers);
    const DWORD state = key.dwControlKeyState;
    if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)))
        key.uChar.AsciiChar = 0;  // with Ctrl+Alt Windows types nothing
    if (reported.event == release_event) key.bKeyDown = FALSE;
    return true;
}
