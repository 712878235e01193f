/*
 * Reduces a key record to one int: key_press_code falls back on translate_key, which picks the
 * column first, then the table by ENHANCED_KEY.
 */
#include "console/translate_key.h"

#include "console/key_tables.h"

namespace {

// Alt wins over Ctrl, Ctrl over Shift: Ctrl+Alt counts as Alt, Ctrl+Shift as Ctrl.
KeyColumn modifier_column(DWORD state)
{
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) return KeyColumn::alt;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) return KeyColumn::ctrl;
    if (state & SHIFT_PRESSED) return KeyColumn::shift;
    return KeyColumn::plain;
}

}  // namespace

int translate_key(const KEY_EVENT_RECORD& key)
{
    const KeyColumn column = modifier_column(key.dwControlKeyState);
    if (key.dwControlKeyState & ENHANCED_KEY) {
        for (const KeyTableRow& row : enhanced_keys)
            if (row.scan_code == key.wVirtualScanCode)
                return row.codes[static_cast<std::size_t>(column)];
        return no_code;
    }
    // Scan codes above 0x58 have no row and would index past the array.
    if (key.wVirtualScanCode >= normal_keys.size()) return no_code;
    return normal_keys[key.wVirtualScanCode].codes[static_cast<std::size_t>(column)];
}

int key_press_code(const KEY_EVENT_RECORD& key)
{
    // Through unsigned char, byte 0xE9 gives 233; as a signed char it would be -23, and 0xFF would
    // equal no_code.
    const auto character = static_cast<unsigned char>(key.uChar.AsciiChar);
    return character != 0 ? character : translate_key(key);
}
