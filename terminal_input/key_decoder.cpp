#include "key_decoder.h"

#include "control_sequence.h"
#include "control_sequence_keys.h"
#include "ecma48_bytes.h"
#include "key_press.h"
#include "legacy_keys.h"
#include "modifier_parameter.h"

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char eight_bit_csi = 0x9B;
constexpr unsigned char eight_bit_ss3 = 0x8F;
constexpr unsigned char eight_bit_st = 0x9C;

// What follows CSI M in an X10 mouse report: the button, the column and the row.
constexpr std::uint8_t x10_mouse_report_bytes = 3;

// Whether the byte that ended a key or a sequence belongs to it, or must be handed in again.
enum class ThisByte : bool { taken, left };

// The outcome of one byte.
struct Step {
    DecodeStatus status;
    ThisByte this_byte;
    KEY_EVENT_RECORD key;
};

constexpr Step more{DecodeStatus::more, ThisByte::taken, {}};

void reset(KeyDecoder& decoder)
{
    decoder.state = DecoderState::ground;
    decoder.alt = false;
    decoder.overlong = false;
    decoder.eight_bit = false;
    decoder.length = 0;
    decoder.remaining = 0;
    decoder.code_point = 0;
    decoder.final_byte = 0;
}

Step deliver(KeyDecoder& decoder, const KEY_EVENT_RECORD& key, ThisByte this_byte = ThisByte::taken)
{
    const KEY_EVENT_RECORD result = decoder.alt ? with_alt(key) : key;
    reset(decoder);
    return {DecodeStatus::key, this_byte, result};
}

Step drop(KeyDecoder& decoder, ThisByte this_byte = ThisByte::taken)
{
    reset(decoder);
    return {DecodeStatus::dropped, this_byte, {}};
}

void keep(KeyDecoder& decoder, unsigned char byte)
{
    if (decoder.length < max_sequence_bytes)
        decoder.bytes[decoder.length++] = byte;
    else
        decoder.overlong = true;
}

// A CSI has ended: the key it stands for, or nothing.
Step read_csi(KeyDecoder& decoder, const ControlSequence& sequence, ThisByte this_byte)
{
    KEY_EVENT_RECORD key;
    if (!control_sequence_key(sequence, key)) return drop(decoder, this_byte);
    return deliver(decoder, key, this_byte);
}

// A CSI whose final byte waited for more: the final byte alone, or with the byte after it.
Step read_csi_final_byte(KeyDecoder& decoder, unsigned char key_byte, ThisByte this_byte)
{
    ControlSequence sequence = parse_control_sequence(nullptr, 0, decoder.final_byte);
    sequence.key_byte = key_byte;
    return read_csi(decoder, sequence, this_byte);
}

// A byte that can be part of a CSI (a parameter, intermediate, final or key byte); any other cuts
// it short.
bool is_csi_byte(unsigned char byte)
{
    return is_intermediate_byte(byte) || is_parameter_byte(byte) || is_final_byte(byte);
}

// SS3 holds up to two digits of modifiers (SS3 5 M) before its final byte.
bool held_by_ss3(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || is_final_byte(byte);
}

Step read_ss3(KeyDecoder& decoder, unsigned char final_byte)
{
    unsigned parameter = 0;
    for (std::uint8_t i = 0; i < decoder.length; ++i)
        parameter = parameter * 10 + (decoder.bytes[i] - '0');
    const FinalByteKey* row = find_final_byte_key(cursor_keys, static_cast<char>(final_byte));
    if (!row) row = find_final_byte_key(ss3_only_keys, static_cast<char>(final_byte));
    if (!row) return drop(decoder);
    return deliver(decoder, press(row->shape, modifier_flags(parameter) | row->modifiers));
}

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that leads none.
std::uint8_t continuation_bytes(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF) return 1;
    if (byte >= 0xE0 && byte <= 0xEF) return 2;
    if (byte >= 0xF0 && byte <= 0xF4) return 3;
    return 0;
}

// OSC, DCS, SOS, PM and APC: as the byte after ESC, or as an 8-bit control.
bool opens_string(unsigned char byte)
{
    switch (byte) {
    case ']': case 'P': case 'X': case '^': case '_':
    case 0x9D: case 0x90: case 0x98: case 0x9E: case 0x9F:
        return true;
    default:
        return false;
    }
}

bool is_osc(const KeyDecoder& decoder)
{
    return decoder.bytes[0] == ']' || decoder.bytes[0] == 0x9D;
}

// An introducer, kept: alone it is the key it types, followed at once it opens a string.
Step start_string(KeyDecoder& decoder, unsigned char introducer)
{
    decoder.state = DecoderState::string_introducer;
    decoder.bytes[0] = introducer;
    decoder.length = 1;
    return more;
}

// A byte with nothing pending, or the byte after an ESC that began no sequence.
Step start(KeyDecoder& decoder, unsigned char byte)
{
    if (byte == ESC) {
        decoder.state = DecoderState::escape;
        return more;
    }
    if (byte < seven_bit_bytes) return deliver(decoder, ascii_key(byte));

    const std::uint8_t continuation = continuation_bytes(byte);
    if (continuation == 0) {
        // A C1 control byte here starts no UTF-8 character; within one it is a continuation.
        if (opens_string(byte)) return start_string(decoder, byte);
        if (byte == eight_bit_csi || byte == eight_bit_ss3) {
            decoder.state = byte == eight_bit_csi ? DecoderState::csi : DecoderState::ss3;
            decoder.eight_bit = true;
            return more;
        }
        return deliver(decoder, character_key(byte));  // not UTF-8: Latin-1
    }

    decoder.state = DecoderState::utf8;
    decoder.remaining = continuation;
    decoder.code_point = byte & (0x3F >> continuation);
    decoder.bytes[0] = byte;
    decoder.length = 1;
    return more;
}

// A byte of a control string's body. UTF-8 in it is followed, so that a continuation byte
// 0x9C (as in Ü, C3 9C) is taken as text, not as ST.
Step take_string(KeyDecoder& decoder, unsigned char byte)
{
    if (decoder.remaining > 0 && (byte & 0xC0) == 0x80) {
        --decoder.remaining;
        return more;
    }
    decoder.remaining = continuation_bytes(byte);
    if (byte == ESC) {
        decoder.state = DecoderState::string_escape;
        return more;
    }
    if (byte == eight_bit_st || (byte == BEL && is_osc(decoder))) return drop(decoder);
    return more;
}

// Whether `byte` may follow what is kept of a UTF-8 character; rules out overlong forms,
// surrogates and code points beyond U+10FFFF.
bool continues_utf8(const KeyDecoder& decoder, unsigned char byte)
{
    if ((byte & 0xC0) != 0x80) return false;
    if (decoder.length != 1) return true;
    switch (decoder.bytes[0]) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
    }
}

Step take(KeyDecoder& decoder, unsigned char byte)
{
    switch (decoder.state) {
    case DecoderState::ground:
        return start(decoder, byte);

    case DecoderState::escape:
        if (byte == ESC) {
            if (decoder.alt) return deliver(decoder, ascii_key(ESC), ThisByte::left);  // Alt+Esc, then anew
            decoder.alt = true;  // ESC ESC [ A: Alt with a sequence
            return more;
        }
        if (byte == '[' || byte == 'O') {
            decoder.state = byte == '[' ? DecoderState::csi : DecoderState::ss3;
            return more;
        }
        decoder.alt = true;  // ESC + key; alone, ESC ] is Alt+]
        if (byte < seven_bit_bytes && opens_string(byte)) return start_string(decoder, byte);
        decoder.state = DecoderState::ground;
        return start(decoder, byte);

    case DecoderState::csi:
        // 0x9B followed by a byte no CSI holds is its Latin-1 control, as it is alone
        if (decoder.eight_bit && decoder.length == 0 && !decoder.overlong && !is_csi_byte(byte))
            return deliver(decoder, character_key(eight_bit_csi), ThisByte::left);
        switch (control_sequence_end(decoder.bytes, decoder.length, byte)) {
        case CsiEnd::here:
            if (decoder.overlong) return drop(decoder);
            return read_csi(decoder, parse_control_sequence(decoder.bytes, decoder.length, byte),
                            ThisByte::taken);
        case CsiEnd::before_a_key_byte:
            decoder.state = DecoderState::csi_key_byte;
            decoder.final_byte = byte;
            return more;
        case CsiEnd::before_a_mouse_report:
            decoder.state = DecoderState::csi_mouse_report;
            decoder.final_byte = byte;
            decoder.remaining = x10_mouse_report_bytes;
            return more;
        case CsiEnd::not_here:
            break;
        }
        if (is_parameter_byte(byte) || is_intermediate_byte(byte)) {
            keep(decoder, byte);
            return more;
        }
        return drop(decoder, ThisByte::left);

    case DecoderState::csi_key_byte:
        if (!is_csi_byte(byte)) return drop(decoder, ThisByte::left);
        return read_csi_final_byte(decoder, byte, ThisByte::taken);

    case DecoderState::ss3:
        // 0x8F followed by a byte no SS3 holds is its Latin-1 control, as it is alone
        if (decoder.eight_bit && decoder.length == 0 && !held_by_ss3(byte))
            return deliver(decoder, character_key(eight_bit_ss3), ThisByte::left);
        if (byte >= '0' && byte <= '9' && decoder.length < 2) {
            keep(decoder, byte);
            return more;
        }
        if (is_final_byte(byte)) return read_ss3(decoder, byte);
        return drop(decoder, ThisByte::left);

    // CSI M is st's Ctrl+Delete, unless the three bytes of an X10 mouse report follow in the same
    // burst (plovark never asks for one, but a terminal left in a mouse mode sends them, in one
    // write). A report's bytes are no C0 controls: a report cut short by one, or by the wait, is
    // Ctrl+Delete, and the bytes typed after it that were taken as the report's are lost.
    case DecoderState::csi_mouse_report:
        if (is_c0_control(byte)) return read_csi_final_byte(decoder, 0, ThisByte::left);
        if (--decoder.remaining == 0) return drop(decoder);
        return more;

    case DecoderState::utf8:
        if (!continues_utf8(decoder, byte))
            return deliver(decoder, character_key(decoder.bytes[0]), ThisByte::left);
        decoder.code_point = (decoder.code_point << 6) | (byte & 0x3F);
        decoder.length++;
        if (--decoder.remaining == 0) return deliver(decoder, character_key(decoder.code_point));
        return more;

    case DecoderState::string_introducer:  // a byte in the same burst: a control string
        decoder.alt = false;
        decoder.state = DecoderState::string;
        return take_string(decoder, byte);

    case DecoderState::string:
        return take_string(decoder, byte);

    case DecoderState::string_escape:
        if (byte == '\\') return drop(decoder);  // ST
        // The string ends without its terminator; the ESC begins what comes next.
        reset(decoder);
        decoder.state = DecoderState::escape;
        return take(decoder, byte);
    }
    return drop(decoder, ThisByte::left);
}

// The pending sequence taken as it stands, once no further byte came in time.
Step expire(KeyDecoder& decoder)
{
    switch (decoder.state) {
    case DecoderState::escape:
        return deliver(decoder, ascii_key(ESC));
    case DecoderState::csi:
    case DecoderState::ss3:
        if (decoder.length > 0 || decoder.overlong) return drop(decoder);
        if (decoder.eight_bit)
            return deliver(decoder, character_key(decoder.state == DecoderState::csi ? eight_bit_csi
                                                                                       : eight_bit_ss3));
        decoder.alt = true;  // ESC [ or ESC O alone: Alt+[ or Alt+O
        return deliver(decoder, ascii_key(decoder.state == DecoderState::csi ? '[' : 'O'));
    case DecoderState::utf8:
        return deliver(decoder, character_key(decoder.bytes[0]));
    case DecoderState::csi_mouse_report:  // cut short by the wait
        return read_csi_final_byte(decoder, 0, ThisByte::taken);
    case DecoderState::string_introducer:
        if (decoder.bytes[0] < seven_bit_bytes) return deliver(decoder, ascii_key(decoder.bytes[0]));
        return deliver(decoder, character_key(decoder.bytes[0]));
    default:  // a control string that paused is over, whatever came of it
        return drop(decoder);
    }
}

bool expired(const KeyDecoder& decoder, std::uint64_t now_ms)
{
    return decoder.state != DecoderState::ground && now_ms >= decoder.last_byte_ms + esc_wait_ms;
}

}  // namespace

DecodeResult decode_key(KeyDecoder& decoder, const unsigned char* bytes, std::size_t count,
                        std::uint64_t now_ms)
{
    if (expired(decoder, now_ms)) {
        const Step step = expire(decoder);
        return {step.status, 0, step.key};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Step step = take(decoder, bytes[i]);
        decoder.last_byte_ms = now_ms;
        if (step.status != DecodeStatus::more)
            return {step.status, i + (step.this_byte == ThisByte::taken ? 1 : 0), step.key};
    }
    return {DecodeStatus::more, count, {}};
}

int decoder_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms)
{
    if (decoder.state == DecoderState::ground) return -1;
    if (expired(decoder, now_ms)) return 0;
    return static_cast<int>(decoder.last_byte_ms + esc_wait_ms - now_ms);
}
