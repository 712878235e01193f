// What the keys a terminal reports look like to the Windows console (US layout, scan code set 1).
#pragma once

#include <windows.h>

#include <array>

struct KeyShape {
    WORD scan_code;
    bool enhanced;           // the separate cursor block, keypad Enter and keypad /
    unsigned char character; // what the key types, 0 for none
};

// The key that types each printable ASCII character; the shifted one needs Shift.
struct TypingKey {
    char unshifted;
    char shifted;
    WORD scan_code;
};

constexpr std::array<TypingKey, 48> typing_keys = {{
    {'`', '~', 0x29},  {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06},  {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A},
    {'0', ')', 0x0B},  {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},
    {'y', 'Y', 0x15},  {'u', 'U', 0x16}, {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19},
    {'[', '{', 0x1A},  {']', '}', 0x1B}, {'\\', '|', 0x2B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23},  {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28},
    {'z', 'Z', 0x2C},  {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F}, {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},
    {' ', ' ', 0x39},
}};

constexpr bool E = true;   // enhanced
constexpr bool N = false;  // not enhanced

// Keys named by the final byte of a sequence, with the modifiers the final byte itself implies.
struct FinalByteKey {
    char final_byte;
    KeyShape key;
    DWORD modifiers;
};

// CSI or SS3 followed by: the cursor block, keypad 5 and F1-F4.
constexpr std::array<FinalByteKey, 11> cursor_keys = {{
    {'A', {0x48, E, 0}, 0},  // Up
    {'B', {0x50, E, 0}, 0},  // Down
    {'C', {0x4D, E, 0}, 0},  // Right
    {'D', {0x4B, E, 0}, 0},  // Left
    {'H', {0x47, E, 0}, 0},  // Home
    {'F', {0x4F, E, 0}, 0},  // End
    {'E', {0x4C, N, 0}, 0},  // keypad 5 (Num Lock off)
    {'P', {0x3B, N, 0}, 0},  // F1
    {'Q', {0x3C, N, 0}, 0},  // F2
    {'R', {0x3D, N, 0}, 0},  // F3
    {'S', {0x3E, N, 0}, 0},  // F4
}};

// CSI only.
constexpr std::array<FinalByteKey, 5> csi_keys = {{
    {'Z', {0x0F, N, '\t'}, SHIFT_PRESSED},  // Shift+Tab
    {'a', {0x48, E, 0}, SHIFT_PRESSED},     // rxvt Shift+Up
    {'b', {0x50, E, 0}, SHIFT_PRESSED},     // rxvt Shift+Down
    {'c', {0x4D, E, 0}, SHIFT_PRESSED},     // rxvt Shift+Right
    {'d', {0x4B, E, 0}, SHIFT_PRESSED},     // rxvt Shift+Left
}};

// SS3 only: the keypad in application mode, and rxvt's Ctrl+arrows.
constexpr std::array<FinalByteKey, 23> ss3_keys = {{
    {'M', {0x1C, E, '\r'}, 0},  // keypad Enter
    {'j', {0x37, N, '*'}, 0},   // keypad *
    {'k', {0x4E, N, '+'}, 0},   // keypad +
    {'l', {0x4E, N, '+'}, 0},   // keypad + (Linux console; VT keypad comma)
    {'m', {0x4A, N, '-'}, 0},   // keypad -
    {'n', {0x53, N, '.'}, 0},   // keypad .
    {'o', {0x35, E, '/'}, 0},   // keypad /
    {'X', {0x59, N, '='}, 0},   // keypad =
    {'p', {0x52, N, '0'}, 0},   // keypad 0
    {'q', {0x4F, N, '1'}, 0},   // keypad 1
    {'r', {0x50, N, '2'}, 0},   // keypad 2
    {'s', {0x51, N, '3'}, 0},   // keypad 3
    {'t', {0x4B, N, '4'}, 0},   // keypad 4
    {'u', {0x4C, N, '5'}, 0},   // keypad 5
    {'v', {0x4D, N, '6'}, 0},   // keypad 6
    {'w', {0x47, N, '7'}, 0},   // keypad 7
    {'x', {0x48, N, '8'}, 0},   // keypad 8
    {'y', {0x49, N, '9'}, 0},   // keypad 9
    {'a', {0x48, E, 0}, LEFT_CTRL_PRESSED},  // rxvt Ctrl+Up
    {'b', {0x50, E, 0}, LEFT_CTRL_PRESSED},  // rxvt Ctrl+Down
    {'c', {0x4D, E, 0}, LEFT_CTRL_PRESSED},  // rxvt Ctrl+Right
    {'d', {0x4B, E, 0}, LEFT_CTRL_PRESSED},  // rxvt Ctrl+Left
    {'I', {0x0F, N, '\t'}, 0},  // keypad Tab
}};

// CSI number ~ (VT220 style; 1/4 and 7/8 are Home/End of the Linux console and of rxvt).
struct NumberedKey {
    unsigned number;
    KeyShape key;
};

constexpr std::array<NumberedKey, 20> numbered_keys = {{
    {1, {0x47, E, 0}},   // Home
    {2, {0x52, E, 0}},   // Insert
    {3, {0x53, E, 0}},   // Delete
    {4, {0x4F, E, 0}},   // End
    {5, {0x49, E, 0}},   // Page Up
    {6, {0x51, E, 0}},   // Page Down
    {7, {0x47, E, 0}},   // Home
    {8, {0x4F, E, 0}},   // End
    {11, {0x3B, N, 0}},  // F1
    {12, {0x3C, N, 0}},  // F2
    {13, {0x3D, N, 0}},  // F3
    {14, {0x3E, N, 0}},  // F4
    {15, {0x3F, N, 0}},  // F5
    {17, {0x40, N, 0}},  // F6
    {18, {0x41, N, 0}},  // F7
    {19, {0x42, N, 0}},  // F8
    {20, {0x43, N, 0}},  // F9
    {21, {0x44, N, 0}},  // F10
    {23, {0x57, N, 0}},  // F11
    {24, {0x58, N, 0}},  // F12
}};
