// What key a terminal's CSI stands for, and where a CSI ends, looked up by its final byte in one
// table.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "control_sequence.h"

// What a byte does to a CSI, given the parameter and intermediate bytes before it.
enum class CsiEnd : std::uint8_t {
    not_here,               // a parameter or intermediate byte, or no byte of a CSI at all
    here,                   // the final byte: the sequence is whole
    before_a_key_byte,      // a final byte that names its key by the one byte after it
    before_a_mouse_report,  // a final byte that a mouse report may follow (key_decoder.cpp)
};

CsiEnd control_sequence_end(const unsigned char* kept, std::size_t length, unsigned char byte);

// The press `sequence` stands for; false when it stands for no key (a reply, a report, an
// unknown or malformed sequence), which is passed over.
bool control_sequence_key(const ControlSequence& sequence, KEY_EVENT_RECORD& key);
