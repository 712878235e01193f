// A control sequence (CSI) as ECMA-48 shapes it, parsed once from the bytes between CSI and the
// final byte, so that what it means can be looked up by its parts.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned max_csi_fields = 3;
constexpr unsigned max_csi_sub_parameters = 3;

struct ControlSequence {
    // False for bytes out of ECMA-48's order, a second intermediate, a number past U+10FFFF, more
    // than three fields, or more than three sub-parameters in a field but the third.
    bool well_formed;
    unsigned char private_marker;  // < = > ? before the parameters; 0 for none
    unsigned char intermediate;    // an intermediate byte after the parameters; 0 for none
    unsigned char final_byte;
    std::uint8_t field_count;      // fields separated by ';', 0 when there are no parameters
    // field[i][0] is the i-th field's number, field[i][1] and [2] its ':' sub-parameters; 0
    // where not given. The third field is the kitty protocol's text, which may hold more code
    // points than are kept.
    unsigned field[max_csi_fields][max_csi_sub_parameters];
    // The byte after the final byte, where the final byte names its key by it (the Linux
    // console's CSI [ A); 0 for none. Not ECMA-48's: the parser leaves it 0.
    unsigned char key_byte;
};

ControlSequence parse_control_sequence(const unsigned char* parameters, std::size_t length,
                                       unsigned char final_byte);
