// The US keyboard layout: the key that types each printable ASCII character.
#pragma once

#include <array>

#include "scan_codes.h"

// The shifted character needs Shift.
struct TypingKey {
    char unshifted;
    char shifted;
    scan::Code scan_code;
};

constexpr auto typing_keys = std::to_array<TypingKey>({
    {'`', '~', scan::grave},     {'1', '!', scan::digit_1}, {'2', '@', scan::digit_2},
    {'3', '#', scan::digit_3},   {'4', '$', scan::digit_4}, {'5', '%', scan::digit_5},
    {'6', '^', scan::digit_6},   {'7', '&', scan::digit_7}, {'8', '*', scan::digit_8},
    {'9', '(', scan::digit_9},   {'0', ')', scan::digit_0}, {'-', '_', scan::minus},
    {'=', '+', scan::equals},
    {'q', 'Q', scan::q}, {'w', 'W', scan::w}, {'e', 'E', scan::e}, {'r', 'R', scan::r},
    {'t', 'T', scan::t}, {'y', 'Y', scan::y}, {'u', 'U', scan::u}, {'i', 'I', scan::i},
    {'o', 'O', scan::o}, {'p', 'P', scan::p}, {'[', '{', scan::left_bracket},
    {']', '}', scan::right_bracket}, {'\\', '|', scan::backslash},
    {'a', 'A', scan::a}, {'s', 'S', scan::s}, {'d', 'D', scan::d}, {'f', 'F', scan::f},
    {'g', 'G', scan::g}, {'h', 'H', scan::h}, {'j', 'J', scan::j}, {'k', 'K', scan::k},
    {'l', 'L', scan::l}, {';', ':', scan::semicolon}, {'\'', '"', scan::apostrophe},
    {'z', 'Z', scan::z}, {'x', 'X', scan::x}, {'c', 'C', scan::c}, {'v', 'V', scan::v},
    {'b', 'B', scan::b}, {'n', 'N', scan::n}, {'m', 'M', scan::m}, {',', '<', scan::comma},
    {'.', '>', scan::period}, {'/', '?', scan::slash},
    {' ', ' ', scan::space},
});

// The typing key of the US layout whose unshifted or shifted character this is, or nullptr.
const TypingKey* find_typing_key(char32_t character);
