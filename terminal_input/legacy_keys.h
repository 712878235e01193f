// The escape sequences of terminals without the kitty keyboard protocol, keyed by final byte or
// by number, and the key each stands for as the Windows console would report it. A new
// terminal's sequence goes into one of these tables.
#pragma once

#include <windows.h>

#include <array>

#include "key_shape.h"

// Keys named by the final byte of a sequence, with the modifiers the final byte itself implies.
struct FinalByteKey {
    char final_byte;
    KeyShape key;
    DWORD modifiers;
};

// CSI or SS3 followed by: the cursor block, keypad 5 and F1-F4.
constexpr auto cursor_keys = std::to_array<FinalByteKey>({
    {'A', {scan::up, ENHANCED_KEY, 0}, 0},
    {'B', {scan::down, ENHANCED_KEY, 0}, 0},
    {'C', {scan::right, ENHANCED_KEY, 0}, 0},
    {'D', {scan::left, ENHANCED_KEY, 0}, 0},
    {'H', {scan::home, ENHANCED_KEY, 0}, 0},
    {'F', {scan::end, ENHANCED_KEY, 0}, 0},
    {'E', {scan::keypad_5, 0, 0}, 0},  // Num Lock off
    {'P', {scan::f1, 0, 0}, 0},
    {'Q', {scan::f2, 0, 0}, 0},
    {'R', {scan::f3, 0, 0}, 0},
    {'S', {scan::f4, 0, 0}, 0},
});

// CSI only.
constexpr auto csi_keys = std::to_array<FinalByteKey>({
    {'Z', {scan::tab, 0, '\t'}, SHIFT_PRESSED},
    {'a', {scan::up, ENHANCED_KEY, 0}, SHIFT_PRESSED},     // rxvt
    {'b', {scan::down, ENHANCED_KEY, 0}, SHIFT_PRESSED},   // rxvt
    {'c', {scan::right, ENHANCED_KEY, 0}, SHIFT_PRESSED},  // rxvt
    {'d', {scan::left, ENHANCED_KEY, 0}, SHIFT_PRESSED},   // rxvt
});

// SS3 only: the keypad in application mode, and rxvt's Ctrl+arrows.
constexpr auto ss3_keys = std::to_array<FinalByteKey>({
    {'M', {scan::keypad_enter, ENHANCED_KEY, '\r'}, 0},
    {'j', {scan::keypad_multiply, 0, '*'}, 0},
    {'k', {scan::keypad_plus, 0, '+'}, 0},
    {'l', {scan::keypad_plus, 0, '+'}, 0},  // Linux console; VT keypad comma
    {'m', {scan::keypad_minus, 0, '-'}, 0},
    {'n', {scan::keypad_period, 0, '.'}, 0},
    {'o', {scan::keypad_divide, ENHANCED_KEY, '/'}, 0},
    {'X', {scan::keypad_equals, 0, '='}, 0},
    {'p', {scan::keypad_0, 0, '0'}, 0},
    {'q', {scan::keypad_1, 0, '1'}, 0},
    {'r', {scan::keypad_2, 0, '2'}, 0},
    {'s', {scan::keypad_3, 0, '3'}, 0},
    {'t', {scan::keypad_4, 0, '4'}, 0},
    {'u', {scan::keypad_5, 0, '5'}, 0},
    {'v', {scan::keypad_6, 0, '6'}, 0},
    {'w', {scan::keypad_7, 0, '7'}, 0},
    {'x', {scan::keypad_8, 0, '8'}, 0},
    {'y', {scan::keypad_9, 0, '9'}, 0},
    {'a', {scan::up, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},     // rxvt
    {'b', {scan::down, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},   // rxvt
    {'c', {scan::right, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},  // rxvt
    {'d', {scan::left, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},   // rxvt
    {'I', {scan::tab, 0, '\t'}, 0},                 // keypad Tab
});

// CSI number ~ (VT220 style; 1/4 and 7/8 are Home/End of the Linux console and of rxvt), with
// the modifiers the number itself implies.
struct NumberedKey {
    unsigned number;
    KeyShape key;
    DWORD modifiers;
};

constexpr auto numbered_keys = std::to_array<NumberedKey>({
    {1, {scan::home, ENHANCED_KEY, 0}, 0},
    {2, {scan::insert, ENHANCED_KEY, 0}, 0},
    {3, {scan::del, ENHANCED_KEY, 0}, 0},
    {4, {scan::end, ENHANCED_KEY, 0}, 0},
    {5, {scan::page_up, ENHANCED_KEY, 0}, 0},
    {6, {scan::page_down, ENHANCED_KEY, 0}, 0},
    {7, {scan::home, ENHANCED_KEY, 0}, 0},
    {8, {scan::end, ENHANCED_KEY, 0}, 0},
    {11, {scan::f1, 0, 0}, 0},
    {12, {scan::f2, 0, 0}, 0},
    {13, {scan::f3, 0, 0}, 0},
    {14, {scan::f4, 0, 0}, 0},
    {15, {scan::f5, 0, 0}, 0},
    {17, {scan::f6, 0, 0}, 0},
    {18, {scan::f7, 0, 0}, 0},
    {19, {scan::f8, 0, 0}, 0},
    {20, {scan::f9, 0, 0}, 0},
    {21, {scan::f10, 0, 0}, 0},
    {23, {scan::f11, 0, 0}, 0},  // also Shift+F1 of rxvt and the Linux console
    {24, {scan::f12, 0, 0}, 0},  // also Shift+F2
    // F13-F20 by number: what rxvt and the Linux console send for Shift+F3 to Shift+F10
    {25, {scan::f3, 0, 0}, SHIFT_PRESSED},
    {26, {scan::f4, 0, 0}, SHIFT_PRESSED},
    {28, {scan::f5, 0, 0}, SHIFT_PRESSED},
    {29, {scan::f6, 0, 0}, SHIFT_PRESSED},
    {31, {scan::f7, 0, 0}, SHIFT_PRESSED},
    {32, {scan::f8, 0, 0}, SHIFT_PRESSED},
    {33, {scan::f9, 0, 0}, SHIFT_PRESSED},
    {34, {scan::f10, 0, 0}, SHIFT_PRESSED},
});

// st's own editing keys (its default key table, keypad in numeric mode): CSI with exactly these
// parameter bytes and this final byte. st's Delete, CSI P, is not here: kitty-protocol
// terminals send CSI P for F1, and F1 it stays. st's Shift+Insert pastes and sends nothing.
struct WholeSequenceKey {
    char parameters[2];
    char final_byte;
    KeyShape key;
    DWORD modifiers;
};

constexpr auto st_keys = std::to_array<WholeSequenceKey>({
    {"4", 'h', {scan::insert, ENHANCED_KEY, 0}, 0},
    {"4", 'l', {scan::insert, ENHANCED_KEY, 0}, SHIFT_PRESSED},
    {"", 'L', {scan::insert, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},
    {"2", 'K', {scan::del, ENHANCED_KEY, 0}, SHIFT_PRESSED},
    {"", 'M', {scan::del, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},  // unless an X10 mouse report
    {"2", 'J', {scan::home, ENHANCED_KEY, 0}, SHIFT_PRESSED},
    {"", 'K', {scan::end, ENHANCED_KEY, 0}, SHIFT_PRESSED},
    {"", 'J', {scan::end, ENHANCED_KEY, 0}, LEFT_CTRL_PRESSED},
});
