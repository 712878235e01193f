/*
 * Replays terminal bytes through one fresh decoder until a key press yields a code, and encodes
 * characters as UTF-8 to build such input.
 */
#include "code_of.h"

#include "console/translate_key.h"
#include "key_decoder.h"

int code_of(const std::string& bytes)
{
    KeyDecoder decoder;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodeResult result = decode_key(decoder, data + at, bytes.size() - at, 0);
        at += result.consumed;
        if (result.status == DecodeStatus::key && result.key.bKeyDown) {
            const int code = key_press_code(result.key);
            // A press that has no code does not end the search; decoding goes on with the next
            // bytes.
            if (code != no_code) return code;
        }
    }
    // The same decoder gets no bytes but the full Esc wait, so an ESC it still holds comes out as
    // a key.
    const DecodeResult last = decode_key(decoder, nullptr, 0, esc_wait_ms);
    if (last.status == DecodeStatus::key && last.key.bKeyDown) return key_press_code(last.key);
    return no_code;
}

std::string utf8(char32_t character)
{
    std::string bytes;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        // U+20AC becomes E2 82 AC.
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}
