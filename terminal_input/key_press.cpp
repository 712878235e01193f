/*
 * Builds the console key records that the decoding code reports. The table form of press,
 * ascii_key and character_key all finish in the three-argument press, which alone fills in a
 * record. with_alt edits a record already built, so it must come after the Ctrl flag and character
 * are set.
 */
#include "key_press.h"

#include "cp437.h"
#include "us_layout.h"

KEY_EVENT_RECORD press(WORD scan_code, DWORD state, unsigned char character)
{
    // Zeroing leaves wVirtualKeyCode at 0, so readers must go by scan code and character.
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualScanCode = scan_code;
    key.uChar.AsciiChar = static_cast<CHAR>(character);
    key.dwControlKeyState = state;
    return key;
}

KEY_EVENT_RECORD press(const KeyShape& shape, DWORD modifiers)
{
    unsigned char character = shape.character;
    if (character == '\r' && (modifiers & LEFT_CTRL_PRESSED)) character = '\n';
    return press(shape.scan_code,
                 modifiers | (shape.enhanced == Enhanced::yes ? ENHANCED_KEY : 0), character);
}

KEY_EVENT_RECORD ascii_key(unsigned char byte)
{
    switch (byte) {
    case 0x00: return press(scan::digit_2, LEFT_CTRL_PRESSED, 0);  // Ctrl+2, Ctrl+Space
    case '\t': return press(scan::tab, 0, '\t');
    case '\n': return press(scan::enter, LEFT_CTRL_PRESSED, '\n');  // Ctrl+Enter
    case '\r': return press(scan::enter, 0, '\r');
    case 0x1B: return press(scan::escape, 0, 0x1B);
    case 0x1C: return press(scan::backslash, LEFT_CTRL_PRESSED, byte);
    case 0x1D: return press(scan::right_bracket, LEFT_CTRL_PRESSED, byte);
    case 0x1E: return press(scan::digit_6, LEFT_CTRL_PRESSED, byte);
    case 0x1F: return press(scan::minus, LEFT_CTRL_PRESSED, byte);
    case 0x7F: return press(scan::backspace, 0, '\b');
    }
    // The switch has taken 0x00 and 0x1B to 0x1F, so a control byte here maps to a letter: 0x03
    // becomes 'c', while the record still carries 3.
    const unsigned char typed = byte < 0x20 ? static_cast<unsigned char>('a' + byte - 1) : byte;
    const DWORD ctrl = byte < 0x20 ? LEFT_CTRL_PRESSED : 0;
    const TypingKey* key = find_typing_key(typed);
    if (key == nullptr) return press(scan::none, ctrl, byte);
    // 'A' matches the key whose unshifted character is 'a'; the difference means Shift was held.
    const DWORD shift = key->unshifted == static_cast<char>(typed) ? 0 : SHIFT_PRESSED;
    return press(key->scan_code, ctrl | shift, byte);
}

KEY_EVENT_RECORD character_key(char32_t character)
{
    return press(scan::none, 0, cp437_from_unicode(character));
}

KEY_EVENT_RECORD with_alt(KEY_EVENT_RECORD key)
{
    key.dwControlKeyState |= LEFT_ALT_PRESSED;
    if (key.dwControlKeyState & LEFT_CTRL_PRESSED) key.uChar.AsciiChar = 0;
    return key;
}
