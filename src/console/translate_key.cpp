#include "console/translate_key.h"

#include "console/key_tables.h"

static_assert(no == no_code, "a table cell without a code is translate_key's no_code");

namespace {

// Alt wins over Ctrl, Ctrl over Shift: Ctrl+Alt counts as alt, Ctrl+Shift as ctrl.
KeyColumn modifier_column(DWORD state)
{
    if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) return alt;
    if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) return ctrl;
    if (state & SHIFT_PRESSED) return shift;
    return plain;
}

}  // namespace

int translate_key(const KEY_EVENT_RECORD& key)
{
    const KeyColumn column = modifier_column(key.dwControlKeyState);
    if (key.dwControlKeyState & ENHANCED_KEY) {
        for (const KeyTableRow& row : enhanced_keys)
            if (row.scan_code == key.wVirtualScanCode) return row.codes[column];
        return no_code;
    }
    if (key.wVirtualScanCode >= normal_keys.size()) return no_code;
    return normal_keys[key.wVirtualScanCode].codes[column];
}

int key_press_code(const KEY_EVENT_RECORD& key)
{
    const auto character = static_cast<unsigned char>(key.uChar.AsciiChar);
    return character != 0 ? character : translate_key(key);
}
