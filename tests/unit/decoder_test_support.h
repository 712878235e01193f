// What the decoder tests share: the state flags by letter, a key record as they compare it, and
// the ways they feed the decoder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "key_decoder.h"

namespace decoder_test {

constexpr DWORD S = SHIFT_PRESSED;
constexpr DWORD C = LEFT_CTRL_PRESSED;
constexpr DWORD A = LEFT_ALT_PRESSED;
constexpr DWORD E = ENHANCED_KEY;
constexpr DWORD CAPS = CAPSLOCK_ON;
constexpr DWORD NUM = NUMLOCK_ON;

// The parts of a key record the decoder decides.
struct Press {
    WORD scan_code;
    DWORD state;
    int character;
    bool down = true;
    bool operator==(const Press&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Press& p)
{
    return out << "{scan 0x" << std::hex << p.scan_code << ", state 0x" << p.state << std::dec
               << ", char " << p.character << (p.down ? "" : ", release") << "}";
}

inline Press press_of(const KEY_EVENT_RECORD& key)
{
    return {key.wVirtualScanCode, key.dwControlKeyState,
            static_cast<unsigned char>(key.uChar.AsciiChar), key.bKeyDown != FALSE};
}

// Feeds `bytes` in pieces of `piece` bytes, all at time 0, then lets any pending sequence
// expire; returns the records in order.
inline std::vector<Press> decode(const std::string& bytes, std::size_t piece = std::string::npos)
{
    KeyDecoder decoder;
    std::vector<Press> presses;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t count = std::min(piece, bytes.size() - at);
        const DecodeResult result = decode_key(decoder, data + at, count, 0);
        EXPECT_LE(result.consumed, count);
        at += result.consumed;
        if (result.status == DecodeStatus::key) presses.push_back(press_of(result.key));
    }
    const DecodeResult last = decode_key(decoder, nullptr, 0, esc_wait_ms);
    if (last.status == DecodeStatus::key) presses.push_back(press_of(last.key));
    EXPECT_EQ(decoder.state, DecoderState::ground) << "still pending after the wait";
    return presses;
}

// Feeds all of `bytes` at time 0 in one call.
inline DecodeResult decode_all(KeyDecoder& decoder, const std::string& bytes)
{
    return decode_key(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      0);
}

struct AtOnce {
    bool complete;  // one record came out of exactly these bytes
    Press press;
};

// Decodes one whole sequence at time 0, without letting any wait expire.
inline AtOnce decode_at_once(const std::string& bytes)
{
    KeyDecoder decoder;
    const DecodeResult result = decode_all(decoder, bytes);
    return {result.status == DecodeStatus::key && result.consumed == bytes.size(),
            press_of(result.key)};
}

}  // namespace decoder_test
