// The codes of key presses without a character, by scan code (set 1) and modifier column.
#pragma once

#include <array>
#include <cstdint>

using KeyCell = std::int16_t;
constexpr KeyCell no = -1;  // this key in this column gives no code: the wait goes on

enum KeyColumn { plain, shift, ctrl, alt };

using KeyRow = std::array<KeyCell, 4>;  // plain, shift, ctrl, alt

struct EnhancedKeyRow {
    std::uint16_t scan_code;
    KeyRow codes;
};

// Keys reported with ENHANCED_KEY: keypad Enter and /, and the cursor and editing block that
// stands apart from the keypad. Searched from the top.
constexpr std::array<EnhancedKeyRow, 12> enhanced_keys = {{
    //                      plain shift ctrl alt
    {0x1C, {13, 13, 10, 0}},     // keypad Enter
    {0x35, {47, 63, 0, 0}},      // keypad /
    {0x47, {224, 224, 224, 0}},  // Home
    {0x48, {224, 224, 224, 0}},  // Up
    {0x49, {224, 224, 224, 0}},  // Page Up
    {0x4B, {224, 224, 224, 0}},  // Left
    {0x4D, {224, 224, 224, 0}},  // Right
    {0x4F, {224, 224, 224, 0}},  // End
    {0x50, {224, 224, 224, 0}},  // Down
    {0x51, {224, 224, 224, 0}},  // Page Down
    {0x52, {224, 224, 224, 0}},  // Insert
    {0x53, {224, 224, 224, 0}},  // Delete
}};

// All other keys, indexed by scan code 0x00 to 0x58.
constexpr std::array<KeyRow, 89> normal_keys = {{
    //  plain shift ctrl alt
    {no, no, no, no},      // 0x00 no key
    {no, no, no, 0},       // 0x01 Esc
    {no, no, no, 0},       // 0x02 1
    {no, no, 0, 0},        // 0x03 2
    {no, no, no, 0},       // 0x04 3
    {no, no, no, 0},       // 0x05 4
    {no, no, no, 0},       // 0x06 5
    {no, no, no, 0},       // 0x07 6
    {no, no, no, 0},       // 0x08 7
    {no, no, no, 0},       // 0x09 8
    {no, no, no, 0},       // 0x0A 9
    {no, no, no, 0},       // 0x0B 0
    {no, no, no, 0},       // 0x0C -
    {no, no, no, 0},       // 0x0D =
    {no, no, no, 0},       // 0x0E Backspace
    {no, 0, 0, 0},         // 0x0F Tab
    {no, no, no, 0},       // 0x10 Q
    {no, no, no, 0},       // 0x11 W
    {no, no, no, 0},       // 0x12 E
    {no, no, no, 0},       // 0x13 R
    {no, no, no, 0},       // 0x14 T
    {no, no, no, 0},       // 0x15 Y
    {no, no, no, 0},       // 0x16 U
    {no, no, no, 0},       // 0x17 I
    {no, no, no, 0},       // 0x18 O
    {no, no, no, 0},       // 0x19 P
    {no, no, no, 0},       // 0x1A [
    {no, no, no, 0},       // 0x1B ]
    {no, no, no, 0},       // 0x1C Enter
    {no, no, no, no},      // 0x1D Ctrl
    {no, no, no, 0},       // 0x1E A
    {no, no, no, 0},       // 0x1F S
    {no, no, no, 0},       // 0x20 D
    {no, no, no, 0},       // 0x21 F
    {no, no, no, 0},       // 0x22 G
    {no, no, no, 0},       // 0x23 H
    {no, no, no, 0},       // 0x24 J
    {no, no, no, 0},       // 0x25 K
    {no, no, no, 0},       // 0x26 L
    {no, no, no, 0},       // 0x27 ;
    {no, no, no, 0},       // 0x28 '
    {no, no, no, 0},       // 0x29 `
    {no, no, no, no},      // 0x2A left Shift
    {no, no, no, no},      // 0x2B backslash
    {no, no, no, 0},       // 0x2C Z
    {no, no, no, 0},       // 0x2D X
    {no, no, no, 0},       // 0x2E C
    {no, no, no, 0},       // 0x2F V
    {no, no, no, 0},       // 0x30 B
    {no, no, no, 0},       // 0x31 N
    {no, no, no, 0},       // 0x32 M
    {no, no, no, 0},       // 0x33 ,
    {no, no, no, 0},       // 0x34 .
    {no, no, no, 0},       // 0x35 /
    {no, no, no, no},      // 0x36 right Shift
    {no, no, no, no},      // 0x37 keypad *
    {no, no, no, no},      // 0x38 Alt
    {no, no, no, no},      // 0x39 Space
    {no, no, no, no},      // 0x3A Caps Lock
    {0, 0, 0, 0},          // 0x3B F1
    {0, 0, 0, 0},          // 0x3C F2
    {0, 0, 0, 0},          // 0x3D F3
    {0, 0, 0, 0},          // 0x3E F4
    {0, 0, 0, 0},          // 0x3F F5
    {0, 0, 0, 0},          // 0x40 F6
    {0, 0, 0, 0},          // 0x41 F7
    {0, 0, 0, 0},          // 0x42 F8
    {0, 0, 0, 0},          // 0x43 F9
    {0, 0, 0, 0},          // 0x44 F10
    {no, no, no, no},      // 0x45 Num Lock
    {no, no, no, no},      // 0x46 Scroll Lock
    {0, no, 0, no},        // 0x47 keypad 7 (Home)
    {0, no, 0, no},        // 0x48 keypad 8 (Up)
    {0, no, 0, no},        // 0x49 keypad 9 (Page Up)
    {no, no, no, no},      // 0x4A keypad -
    {0, no, 0, no},        // 0x4B keypad 4 (Left)
    {no, no, no, no},      // 0x4C keypad 5
    {0, no, 0, no},        // 0x4D keypad 6 (Right)
    {no, no, no, no},      // 0x4E keypad +
    {0, no, 0, no},        // 0x4F keypad 1 (End)
    {0, no, 0, no},        // 0x50 keypad 2 (Down)
    {0, no, 0, no},        // 0x51 keypad 3 (Page Down)
    {0, no, 0, no},        // 0x52 keypad 0 (Insert)
    {0, no, 0, no},        // 0x53 keypad . (Delete)
    {no, no, no, no},      // 0x54 unassigned
    {no, no, no, no},      // 0x55 unassigned
    {no, no, no, no},      // 0x56 unassigned
    {224, 224, 224, 224},  // 0x57 F11
    {224, 224, 224, 224},  // 0x58 F12
}};
