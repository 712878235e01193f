/*
 * Runs the terminal byte decoder over arbitrary input and names the first promise it breaks. The
 * same bytes go through a fresh decoder three times: in pieces with pauses, in the same pieces
 * without pauses, and in one piece. Each run checks what the calls return and the state they
 * leave, then lets the wait expire so that nothing stays pending. Last, the records of the two
 * pauseless runs must match. An empty string means a check held; a reason is passed up at once.
 */
#include "decoder_properties.h"

#include <vector>

#include "console/translate_key.h"
#include "key_decoder.h"

namespace {

// xorshift64, seeded from an FNV-1a hash of the input.
struct Random {
    std::uint64_t state;
};

std::uint64_t next(Random& random)
{
    random.state ^= random.state << 13;
    random.state ^= random.state >> 7;
    random.state ^= random.state << 17;
    return random.state;
}

Random seeded(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    // Xorshift maps zero to zero for ever, so the low bit is set to keep the state nonzero.
    return {hash | 1};
}

// The fields of a key event copied flat, because KEY_EVENT_RECORD keeps its character in a union
// and has no equality of its own.
struct Record {
    BOOL down;
    WORD repeat;
    WORD virtual_key;
    WORD scan_code;
    DWORD state;
    unsigned char character;
    bool operator==(const Record&) const = default;
};

constexpr DWORD known_flags = RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED |
                              LEFT_CTRL_PRESSED | SHIFT_PRESSED | NUMLOCK_ON | SCROLLLOCK_ON |
                              CAPSLOCK_ON | ENHANCED_KEY;

std::string illegal_field(const KEY_EVENT_RECORD& key)
{
    if (key.bKeyDown != TRUE && key.bKeyDown != FALSE) return "bKeyDown is neither TRUE nor FALSE";
    if (key.wRepeatCount != 1) return "repeat count is not 1";
    if (key.dwControlKeyState & ~known_flags) return "unknown control key flags";
    if (key.wVirtualScanCode > 0x7F) return "scan code beyond set 1";
    const int code = translate_key(key);
    if (code != no_code && (code < 0 || code > 255)) return "translate_key gave no key code";
    return "";
}

std::string state_out_of_bounds(const KeyDecoder& decoder)
{
    if (decoder.length > max_sequence_bytes) return "kept more bytes than its buffer holds";
    // Three is what a four-byte UTF-8 character still needs after its lead byte.
    if (decoder.remaining > 3) return "expects more than three further bytes";
    return "";
}

// Feeds the pieces in order; `pause_ms` gives the pause before each piece. Collects records.
std::string run(const std::uint8_t* data, const std::vector<std::size_t>& pieces,
                const std::vector<std::uint64_t>& pause_ms, std::vector<Record>& records)
{
    KeyDecoder decoder;
    std::uint64_t now = 1000;
    std::size_t at = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        now += pause_ms[p];
        std::size_t left = pieces[p];
        int stalled = 0;
        while (left > 0) {
            // A call stops at the first key, so one piece may need many calls.
            const DecodeResult result = decode_key(decoder, data + at, left, now);
            if (result.consumed > left) return "consumed more bytes than it was given";
            if (result.consumed == 0) {
                if (result.status == DecodeStatus::more) return "took nothing yet asks for more";
                // Taking nothing can be progress: when the wait has run out, a pending ESC comes
                // out as a key before the new byte is read. A third such call in a row counts as a
                // hang.
                if (++stalled > 2) return "makes no progress";
            } else {
                stalled = 0;
            }
            at += result.consumed;
            left -= result.consumed;
            if (result.status == DecodeStatus::key) {
                if (std::string why = illegal_field(result.key); !why.empty()) return why;
                const KEY_EVENT_RECORD& k = result.key;
                records.push_back({k.bKeyDown, k.wRepeatCount, k.wVirtualKeyCode,
                                   k.wVirtualScanCode, k.dwControlKeyState,
                                   static_cast<unsigned char>(k.uChar.AsciiChar)});
            }
            if (std::string why = state_out_of_bounds(decoder); !why.empty()) return why;
        }
        const int wait = decoder_wait_ms(decoder, now);
        if (wait < -1 || wait > esc_wait_ms) return "asks for a wait outside 0 to esc_wait_ms";
    }
    // No bytes, and a time one full wait after the last piece: whatever is pending must now become
    // a key or be dropped, in this single call.
    const DecodeResult last = decode_key(decoder, nullptr, 0, now + esc_wait_ms);
    if (last.consumed != 0) return "consumed bytes it was not given";
    if (last.status == DecodeStatus::key) {
        if (std::string why = illegal_field(last.key); !why.empty()) return why;
        const KEY_EVENT_RECORD& k = last.key;
        records.push_back({k.bKeyDown, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                           k.dwControlKeyState, static_cast<unsigned char>(k.uChar.AsciiChar)});
    }
    if (decoder.state != DecoderState::ground) return "still pending after the wait ran out";
    return "";
}

}  // namespace

std::string check_decoder_properties(const std::uint8_t* data, std::size_t size)
{
    Random random = seeded(data, size);
    std::vector<std::size_t> pieces;
    std::vector<std::uint64_t> pauses, no_pauses;
    for (std::size_t at = 0; at < size;) {
        // 1 to 16 bytes, capped at what is left, so the pieces add up to exactly `size`.
        const std::size_t piece = std::min<std::size_t>(1 + next(random) % 16, size - at);
        pieces.push_back(piece);
        at += piece;
        const std::uint64_t roll = next(random);
        // Three rolls in four give no pause; the rest give 0 to twice the wait, so pauses fall on
        // both sides of the limit.
        pauses.push_back(roll % 4 != 0 ? 0 : roll % (2 * esc_wait_ms + 1));
        no_pauses.push_back(0);
    }

    std::vector<Record> timed, split, whole;
    if (std::string why = run(data, pieces, pauses, timed); !why.empty()) return "timed: " + why;
    if (std::string why = run(data, pieces, no_pauses, split); !why.empty()) return "split: " + why;
    // Empty input gives no piece at all, leaving only the final call in `run`.
    const std::vector<std::size_t> one_piece = size ? std::vector<std::size_t>{size} : std::vector<std::size_t>{};
    if (std::string why = run(data, one_piece, std::vector<std::uint64_t>(one_piece.size(), 0), whole);
        !why.empty())
        return "whole: " + why;
    // `timed` is left out because pauses may rightly change the keys: ESC, then "[" after the
    // wait, is two keys, but Alt+[ without the pause.
    if (split != whole) return "split differently, the same bytes gave other records";
    return "";
}
