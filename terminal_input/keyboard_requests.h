// What plovark asks of a terminal while it waits for a key, and how it takes that back. Each is
// one write; terminals that do not know a request ignore it.
//
// The kitty keyboard protocol reports every key unambiguously. Its flags are pushed onto the
// terminal's stack and popped again, so whatever the caller had set comes back.
//
// xterm's modifyOtherKeys level 2 reports keys such as Ctrl+1, Ctrl+Tab and Ctrl+Enter, which
// its legacy bytes cannot tell apart; `CSI > 4 m` puts the terminal's own setting back. It is
// asked first, so that a terminal which knows both keeps reporting by the kitty protocol.
#pragma once

#include <array>
#include <cstddef>

namespace kitty_flag {
enum : unsigned {
    // Esc, Alt and Ctrl chords and the keypad's keys as CSI u; text, Enter, Tab and Backspace
    // stay plain bytes, so keys typed before the pop reaches the terminal arrive as typed.
    disambiguate = 1,
    report_event_types = 2,  // not asked: no release may reach the queue after plovark has gone
    // The shifted and base-layout keys of a key reported as CSI u: Ctrl and Alt chords on a
    // layout other than US are placed by the key's US twin. Plain text is not touched.
    report_alternate_keys = 4,
    // Not asked: it would report every key typed before the pop, text and Enter included, as
    // CSI u to the next program; no key gives another code with it.
    report_all_keys_as_escapes = 8,
    report_associated_text = 16,  // not asked: it only adds to what flag 8 reports
};
}  // namespace kitty_flag

constexpr unsigned requested_kitty_flags =
    kitty_flag::disambiguate | kitty_flag::report_alternate_keys;

constexpr unsigned requested_modify_other_keys = 2;

struct TerminalRequest {
    std::array<char, 32> bytes;
    std::size_t size;
};

namespace request_text {

constexpr void append(TerminalRequest& request, const char* text)
{
    while (*text) request.bytes[request.size++] = *text++;
}

constexpr void append(TerminalRequest& request, unsigned number)
{
    char digits[10] = {};
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) request.bytes[request.size++] = digits[--count];
}

constexpr TerminalRequest ask_for_key_reports()
{
    TerminalRequest request{};
    append(request, "\x1b[>4;");
    append(request, requested_modify_other_keys);
    append(request, "m\x1b[>");
    append(request, requested_kitty_flags);
    append(request, "u");
    return request;
}

constexpr TerminalRequest take_back_key_reports()
{
    TerminalRequest request{};
    append(request, "\x1b[<u\x1b[>4m");
    return request;
}

}  // namespace request_text

constexpr TerminalRequest key_reports_on = request_text::ask_for_key_reports();
constexpr TerminalRequest key_reports_off = request_text::take_back_key_reports();
