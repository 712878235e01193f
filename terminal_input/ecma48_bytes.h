// The classes of bytes, as ECMA-48 draws them, by which terminal input is read.
#pragma once

#include <cstddef>

// The bytes of the 7-bit code, 0x00-0x7F; a byte from 0x80 on is an 8-bit control or beyond.
constexpr std::size_t seven_bit_bytes = 0x80;

// C0, the control bytes of the 7-bit code.
constexpr bool is_c0_control(unsigned char byte)
{
    return byte <= 0x1F;
}

// A control sequence is CSI, parameter bytes, intermediate bytes, and one final byte.
constexpr bool is_intermediate_byte(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}

constexpr bool is_parameter_byte(unsigned char byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}

constexpr bool is_final_byte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}
