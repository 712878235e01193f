/*
 * One pass takes the marker, the parameters and the intermediate in that order; an early return
 * leaves well_formed false with the parts read so far, so it has to be checked first.
 */
#include "control_sequence.h"

#include "ecma48_bytes.h"

namespace {

bool is_private_marker(unsigned char byte)
{
    return byte >= '<' && byte <= '?';
}

}  // namespace

ControlSequence parse_control_sequence(const unsigned char* parameters, std::size_t length,
                                       unsigned char final_byte)
{
    ControlSequence sequence{};
    sequence.final_byte = final_byte;
    std::size_t at = 0;
    if (at < length && is_private_marker(parameters[at])) sequence.private_marker = parameters[at++];
    const std::size_t first_parameter = at;
    unsigned field = 0;
    unsigned sub = 0;
    for (; at < length && !is_intermediate_byte(parameters[at]); ++at) {
        const unsigned char byte = parameters[at];
        if (byte >= '0' && byte <= '9') {
            if (sub >= max_csi_sub_parameters) continue;  // a text code point past those kept
            unsigned& value = sequence.field[field][sub];
            value = value * 10 + (byte - '0');
            // Checked at each digit, so the product stays far below overflow: at most 1114111 * 10
            // + 9.
            if (value > 0x10FFFF) return sequence;
        } else if (byte == ';') {
            if (++field == max_csi_fields) return sequence;
            sub = 0;
        } else if (byte == ':') {
            // Only the third field gets past this with `sub` at 3 or more, where the digit branch
            // skips the value to stay inside the array.
            if (++sub == max_csi_sub_parameters && field != max_csi_fields - 1) return sequence;
        } else {
            return sequence;  // a private marker after the first byte
        }
    }
    // Counted before `at` moves past the intermediate: "1;5" gives 2, a lone ";" also 2, nothing
    // 0.
    sequence.field_count = static_cast<std::uint8_t>(at > first_parameter ? field + 1 : 0);
    if (at < length) sequence.intermediate = parameters[at++];
    if (at < length) return sequence;  // a second intermediate, or a parameter after one
    sequence.well_formed = true;
    return sequence;
}
