// The escape sequences of terminals without the kitty keyboard protocol, keyed by final byte or
// by number, and the key and modifiers each stands for as the Windows console would report them.
// A new terminal's key goes into one of these tables; a CSI final byte new to them, or a new kind
// of CSI, is a row of the table by final byte in control_sequence_keys.cpp, which checks that the
// two agree.
#pragma once

#include <windows.h>

#include <array>
#include <span>

#include "key_shape.h"

// Keys named by the final byte of a sequence, with the modifiers the final byte itself implies.
struct FinalByteKey {
    char final_byte;
    KeyShape shape;
    DWORD modifiers;
};

// CSI or SS3 followed by: the cursor block, keypad 5 and F1-F4.
constexpr auto cursor_keys = std::to_array<FinalByteKey>({
    {'A', {scan::up, Enhanced::yes, 0}, 0},
    {'B', {scan::down, Enhanced::yes, 0}, 0},
    {'C', {scan::right, Enhanced::yes, 0}, 0},
    {'D', {scan::left, Enhanced::yes, 0}, 0},
    {'H', {scan::home, Enhanced::yes, 0}, 0},
    {'F', {scan::end, Enhanced::yes, 0}, 0},
    {'E', {scan::keypad_5, Enhanced::no, 0}, 0},  // Num Lock off
    {'P', {scan::f1, Enhanced::no, 0}, 0},
    {'Q', {scan::f2, Enhanced::no, 0}, 0},
    {'R', {scan::f3, Enhanced::no, 0}, 0},
    {'S', {scan::f4, Enhanced::no, 0}, 0},
});

constexpr const FinalByteKey* find_final_byte_key(std::span<const FinalByteKey> table, char final_byte)
{
    for (const FinalByteKey& row : table)
        if (row.final_byte == final_byte) return &row;
    return nullptr;
}

// The Linux console's F1-F5: CSI [ and this byte.
constexpr auto linux_console_keys = std::to_array<FinalByteKey>({
    {'A', {scan::f1, Enhanced::no, 0}, 0},
    {'B', {scan::f2, Enhanced::no, 0}, 0},
    {'C', {scan::f3, Enhanced::no, 0}, 0},
    {'D', {scan::f4, Enhanced::no, 0}, 0},
    {'E', {scan::f5, Enhanced::no, 0}, 0},
});

// CSI only: Shift+Tab, and rxvt's Shift+arrows.
constexpr auto csi_only_keys = std::to_array<FinalByteKey>({
    {'Z', {scan::tab, Enhanced::no, '\t'}, SHIFT_PRESSED},
    {'a', {scan::up, Enhanced::yes, 0}, SHIFT_PRESSED},     // rxvt
    {'b', {scan::down, Enhanced::yes, 0}, SHIFT_PRESSED},   // rxvt
    {'c', {scan::right, Enhanced::yes, 0}, SHIFT_PRESSED},  // rxvt
    {'d', {scan::left, Enhanced::yes, 0}, SHIFT_PRESSED},   // rxvt
});

// SS3 only: the keypad in application mode, and rxvt's Ctrl+arrows.
constexpr auto ss3_only_keys = std::to_array<FinalByteKey>({
    {'M', {scan::keypad_enter, Enhanced::yes, '\r'}, 0},
    {'j', {scan::keypad_multiply, Enhanced::no, '*'}, 0},
    {'k', {scan::keypad_plus, Enhanced::no, '+'}, 0},
    {'l', {scan::keypad_plus, Enhanced::no, '+'}, 0},           // Linux console; VT keypad comma
    {'m', {scan::keypad_minus, Enhanced::no, '-'}, 0},
    {'n', {scan::keypad_period, Enhanced::no, '.'}, 0},
    {'o', {scan::keypad_divide, Enhanced::yes, '/'}, 0},
    {'X', {scan::keypad_equals, Enhanced::no, '='}, 0},
    {'p', {scan::keypad_0, Enhanced::no, '0'}, 0},
    {'q', {scan::keypad_1, Enhanced::no, '1'}, 0},
    {'r', {scan::keypad_2, Enhanced::no, '2'}, 0},
    {'s', {scan::keypad_3, Enhanced::no, '3'}, 0},
    {'t', {scan::keypad_4, Enhanced::no, '4'}, 0},
    {'u', {scan::keypad_5, Enhanced::no, '5'}, 0},
    {'v', {scan::keypad_6, Enhanced::no, '6'}, 0},
    {'w', {scan::keypad_7, Enhanced::no, '7'}, 0},
    {'x', {scan::keypad_8, Enhanced::no, '8'}, 0},
    {'y', {scan::keypad_9, Enhanced::no, '9'}, 0},
    {'a', {scan::up, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},     // rxvt
    {'b', {scan::down, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},   // rxvt
    {'c', {scan::right, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},  // rxvt
    {'d', {scan::left, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},   // rxvt
    {'I', {scan::tab, Enhanced::no, '\t'}, 0},                  // keypad Tab
});

// CSI number ~ (VT220 style; 1/4 and 7/8 are Home/End of the Linux console and of rxvt), with
// the modifiers the number itself implies.
struct NumberedKey {
    unsigned number;
    KeyShape shape;
    DWORD modifiers;
};

constexpr auto numbered_keys = std::to_array<NumberedKey>({
    {1, {scan::home, Enhanced::yes, 0}, 0},
    {2, {scan::insert, Enhanced::yes, 0}, 0},
    {3, {scan::del, Enhanced::yes, 0}, 0},
    {4, {scan::end, Enhanced::yes, 0}, 0},
    {5, {scan::page_up, Enhanced::yes, 0}, 0},
    {6, {scan::page_down, Enhanced::yes, 0}, 0},
    {7, {scan::home, Enhanced::yes, 0}, 0},
    {8, {scan::end, Enhanced::yes, 0}, 0},
    {11, {scan::f1, Enhanced::no, 0}, 0},
    {12, {scan::f2, Enhanced::no, 0}, 0},
    {13, {scan::f3, Enhanced::no, 0}, 0},
    {14, {scan::f4, Enhanced::no, 0}, 0},
    {15, {scan::f5, Enhanced::no, 0}, 0},
    {17, {scan::f6, Enhanced::no, 0}, 0},
    {18, {scan::f7, Enhanced::no, 0}, 0},
    {19, {scan::f8, Enhanced::no, 0}, 0},
    {20, {scan::f9, Enhanced::no, 0}, 0},
    {21, {scan::f10, Enhanced::no, 0}, 0},
    {23, {scan::f11, Enhanced::no, 0}, 0},  // also Shift+F1 of rxvt and the Linux console
    {24, {scan::f12, Enhanced::no, 0}, 0},  // also Shift+F2
    // F13-F20 by number: what rxvt and the Linux console send for Shift+F3 to Shift+F10
    {25, {scan::f3, Enhanced::no, 0}, SHIFT_PRESSED},
    {26, {scan::f4, Enhanced::no, 0}, SHIFT_PRESSED},
    {28, {scan::f5, Enhanced::no, 0}, SHIFT_PRESSED},
    {29, {scan::f6, Enhanced::no, 0}, SHIFT_PRESSED},
    {31, {scan::f7, Enhanced::no, 0}, SHIFT_PRESSED},
    {32, {scan::f8, Enhanced::no, 0}, SHIFT_PRESSED},
    {33, {scan::f9, Enhanced::no, 0}, SHIFT_PRESSED},
    {34, {scan::f10, Enhanced::no, 0}, SHIFT_PRESSED},
});

// The final bytes of CSI number ~ and of rxvt's CSI number $, ^ and @, with the modifiers each
// stands for: rxvt's Shift+Delete is CSI 3 $.
struct NumberedKeyFinalByte {
    char final_byte;
    DWORD modifiers;
};

constexpr auto numbered_key_final_bytes = std::to_array<NumberedKeyFinalByte>({
    {'~', 0},
    {'$', SHIFT_PRESSED},                      // rxvt
    {'^', LEFT_CTRL_PRESSED},                  // rxvt
    {'@', LEFT_CTRL_PRESSED | SHIFT_PRESSED},  // rxvt
});

// st's own editing keys (its default key table, keypad in numeric mode): CSI with exactly this
// final byte and this one parameter or none, the rows of one final byte together. st's Delete,
// CSI P, is not here: kitty-protocol terminals send CSI P for F1, and F1 it stays. st's
// Shift+Insert pastes and sends nothing.
struct WholeSequenceKey {
    char final_byte;
    int parameter;  // the one number before the final byte, or no_parameter
    KeyShape shape;
    DWORD modifiers;
};

constexpr int no_parameter = -1;

constexpr auto st_keys = std::to_array<WholeSequenceKey>({
    {'h', 4, {scan::insert, Enhanced::yes, 0}, 0},
    {'l', 4, {scan::insert, Enhanced::yes, 0}, SHIFT_PRESSED},
    {'L', no_parameter, {scan::insert, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},
    {'K', 2, {scan::del, Enhanced::yes, 0}, SHIFT_PRESSED},
    {'K', no_parameter, {scan::end, Enhanced::yes, 0}, SHIFT_PRESSED},
    {'M', no_parameter, {scan::del, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},
    {'J', 2, {scan::home, Enhanced::yes, 0}, SHIFT_PRESSED},
    {'J', no_parameter, {scan::end, Enhanced::yes, 0}, LEFT_CTRL_PRESSED},
});
