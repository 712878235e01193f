// Turns the bytes a terminal sends into key presses shaped like the Windows console's.
//
// decode_key(decoder, bytes, count, now_ms) takes bytes from the front until one of:
//   key      a key is complete; `key` holds its press record.
//   dropped  a sequence that stands for no key has ended (unknown or malformed sequences,
//            overlong parameter lists, focus and mouse reports, control strings): it is
//            consumed, nothing is reported, the caller reads on.
//   more     every byte was taken and no key is complete yet.
// `consumed` never exceeds `count`. A byte that cuts a sequence short without belonging to it
// (an ESC inside a CSI, a byte that is no UTF-8 continuation) is left unconsumed: hand it in
// again. Bytes of an unfinished sequence are kept in the decoder, in a fixed-size buffer.
//
// Time is passed in, never read. An unfinished sequence whose last byte is esc_wait_ms old is
// taken as it stands: a lone ESC is the Esc key, ESC [ is Alt+[, ESC [ M is st's Ctrl+Delete,
// a cut UTF-8 character is its lead byte as Latin-1, a lone control string introducer or 8-bit
// CSI or SS3 is the key it is alone (ESC ] is Alt+], 0x9B its Latin-1 control), anything else is
// dropped. decode_key does this before taking a byte that comes later; called with count 0 it
// only does this. decoder_wait_ms says how long the caller may wait for the next byte before
// calling with count 0.
//
// Where a CSI ends and what it stands for are looked up by its final byte in one table
// (control_sequence_keys.cpp). 0x9B is CSI where it starts no UTF-8 character, as a terminal
// set to send 8-bit controls replies (0x9B 2 4 ; 8 0 R); followed at once by a byte no CSI
// holds, it is its Latin-1 control. 0x8F is SS3 on the same terms: xterm set so sends F1-F4 as
// 0x8F P to 0x8F S.
//
// Control strings are terminal replies: OSC, DCS, SOS, PM and APC (ESC ] P X ^ _, or 8-bit
// 0x9D 0x90 0x98 0x9E 0x9F where they start no UTF-8 character). An introducer followed by
// any byte within the wait opens one; it is passed over to its terminator and none of its
// body is kept. ST ends it (ESC \, or a 0x9C that continues no UTF-8 character), and so does
// BEL an OSC. A pause of the wait ends it as well, so a string that never ends cannot take a
// key typed later; an ESC in it not followed by \ ends it and begins a sequence of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// How long a sequence may pause between two of its bytes; at most 50 ms by design.
constexpr int esc_wait_ms = 25;

// Longest run of CSI parameter and intermediate bytes kept; longer ones are dropped whole. It
// holds the longest kitty protocol report read whole, code:shifted:base;mods:event;text, with
// every number at its widest and a text of kitty_text_code_points code points.
constexpr std::size_t code_point_digits = 7;  // U+10FFFF is 1114111
constexpr std::size_t mods_digits = 3;        // up to 256
constexpr std::size_t kitty_text_code_points = 8;
constexpr std::size_t max_sequence_bytes =
    3 * code_point_digits + 2                                     // code:shifted:base
    + 1 + mods_digits + 2                                         // ;mods:event
    + 1 + kitty_text_code_points * (code_point_digits + 1) - 1;  // ;text, ':' between code points
static_assert(max_sequence_bytes <= UINT8_MAX, "KeyDecoder::length counts the kept bytes");

enum class DecoderState : std::uint8_t {
    ground,
    escape,
    csi,
    csi_key_byte,      // after a final byte that names its key by the next byte
    ss3,
    csi_mouse_report,  // after a final byte that an X10 mouse report may follow
    utf8,
    string_introducer,  // the introducer of a control string, nothing after it yet
    string,             // within a control string's body
    string_escape,      // an ESC within a body: ST if \ follows
};

struct KeyDecoder {
    DecoderState state = DecoderState::ground;
    bool alt = false;            // an ESC stands before the pending key: it is pressed with Alt
    bool overlong = false;       // the pending CSI outgrew `bytes`; dropped when it ends
    bool eight_bit = false;      // the pending CSI or SS3 came as 0x9B or 0x8F, not ESC [ or ESC O
    std::uint8_t length = 0;     // bytes kept in `bytes`
    std::uint8_t remaining = 0;  // UTF-8 continuation (in a character or a string's body) or
                                 // X10 mouse bytes still to come
    char32_t code_point = 0;     // the UTF-8 character being assembled
    unsigned char final_byte = 0;  // of a CSI waiting for the bytes after it
    std::uint64_t last_byte_ms = 0;
    // CSI parameters, SS3 digits, UTF-8 lead; a control string's introducer
    unsigned char bytes[max_sequence_bytes] = {};
};

enum class DecodeStatus : std::uint8_t { more, key, dropped };

struct DecodeResult {
    DecodeStatus status;
    std::size_t consumed;
    KEY_EVENT_RECORD key;  // the press, when status is key
};

DecodeResult decode_key(KeyDecoder& decoder, const unsigned char* bytes, std::size_t count,
                        std::uint64_t now_ms);

// Milliseconds until a pending sequence is taken as it stands; -1 when nothing is pending.
int decoder_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms);
