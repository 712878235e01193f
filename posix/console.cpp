// The Windows console input API over the controlling terminal.
//
// "CONIN$" is /dev/tty. The input mode word maps onto termios: processed input is ISIG (and
// IXON), line input is ICANON (with IEXTEN and the input translations), echo is ECHO. Mode 0 is
// raw input, one byte at a time, whatever the terminal was set to before; the mode word read for
// the settings as found restores them (terminal_session.h).
// ReadConsoleInputA reads the terminal a byte at a time and only as far as the key being
// decoded, so whatever was typed after it stays in the terminal. Each record is what the
// terminal sent: a press, or a release a terminal reports all the same (the layer asks for
// none); no release is made up for a press.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "key_decoder.h"
#include "terminal_session.h"
#include "terminal_settings.h"

namespace {

struct Console {
    KeyDecoder decoder;
    bool has_held_byte = false;  // a byte read from the terminal that the decoder gave back
    unsigned char held_byte = 0;
    // The sum of the waits for a next byte that ran out: the decoder's wait runs from the last
    // byte, so a byte arriving earlier leaves it as it is.
    std::uint64_t decoder_clock_ms = 0;
};

Console console;  // the one console input device; its handle is its address

bool is_console(HANDLE handle)
{
    return handle == &console && terminal_fd() >= 0;
}

DWORD mode_of(const termios& settings)
{
    DWORD mode = 0;
    if (settings.c_lflag & ISIG) mode |= ENABLE_PROCESSED_INPUT;
    if (settings.c_lflag & ICANON) mode |= ENABLE_LINE_INPUT;
    if (settings.c_lflag & ECHO) mode |= ENABLE_ECHO_INPUT;
    return mode;
}

// The raw settings that have the groups the mode word leaves out switched off, and those it
// keeps on.
RawSettings raw_settings_for(DWORD mode)
{
    RawSettings raw;
    if (mode & ENABLE_PROCESSED_INPUT) {
        raw.local_on |= ISIG;
    } else {
        raw.local_off |= ISIG;   // Ctrl+C, Ctrl+\ and Ctrl+Z arrive as keys
        raw.input_off |= IXON;   // and so do Ctrl+S and Ctrl+Q
    }
    if (mode & ENABLE_LINE_INPUT) {
        raw.local_on |= ICANON;
    } else {
        raw.local_off |= ICANON | IEXTEN;  // no line editing, Ctrl+V is a key
        // Bytes arrive as typed: Enter as 13, and no byte stripped to 7 bits or marked.
        raw.input_off |= ICRNL | INLCR | IGNCR | ISTRIP | PARMRK;
        raw.byte_at_a_time = true;
    }
    if (mode & ENABLE_ECHO_INPUT)
        raw.local_on |= ECHO;
    else
        raw.local_off |= ECHO;
    return raw;
}

// Reads until the decoder completes a key record: a press, or a release the terminal reported.
bool next_key_record(Console& input, KEY_EVENT_RECORD& key)
{
    for (;;) {
        unsigned char byte = input.held_byte;
        std::size_t count = input.has_held_byte ? 1 : 0;
        if (count == 0) {
            const int timeout_ms = decoder_wait_ms(input.decoder, input.decoder_clock_ms);
            const TerminalRead read = terminal_read_byte(byte, timeout_ms);
            if (read == TerminalRead::ended) return false;
            if (read == TerminalRead::byte) count = 1;
            if (read == TerminalRead::timed_out)
                input.decoder_clock_ms += static_cast<std::uint64_t>(timeout_ms);
        }
        const DecodeResult result = decode_key(input.decoder, &byte, count, input.decoder_clock_ms);
        input.has_held_byte = count == 1 && result.consumed == 0;
        input.held_byte = byte;
        if (result.status == DecodeStatus::key) {
            key = result.key;
            return true;
        }
    }
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 || terminal_fd() >= 0)
        return INVALID_HANDLE_VALUE;
    if (!terminal_session_open()) return INVALID_HANDLE_VALUE;
    console = Console{};
    return &console;
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode)
{
    termios settings{};
    if (!is_console(hConsoleHandle) || lpMode == nullptr ||
        !read_terminal_settings(terminal_fd(), settings))
        return FALSE;
    *lpMode = mode_of(settings);
    return TRUE;
}

// Mode 0 always makes the input raw, from whatever state. The mode of the settings as found
// puts them back; any other mode is made from them.
BOOL SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    termios found{};
    if (!is_console(hConsoleHandle) || !terminal_settings_found(found)) return FALSE;
    if (dwMode != 0 && dwMode == mode_of(found)) {
        terminal_restore();
        return TRUE;
    }
    const KeyReports key_reports =
        dwMode & ENABLE_LINE_INPUT ? KeyReports::not_asked : KeyReports::asked;
    return terminal_make_raw(raw_settings_for(dwMode), key_reports) ? TRUE : FALSE;
}

BOOL ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                       DWORD* lpNumberOfEventsRead)
{
    if (!is_console(hConsoleInput) || lpBuffer == nullptr || nLength == 0 ||
        lpNumberOfEventsRead == nullptr)
        return FALSE;
    *lpNumberOfEventsRead = 0;
    KEY_EVENT_RECORD key = {};
    if (!next_key_record(console, key)) return FALSE;
    lpBuffer[0] = INPUT_RECORD{};
    lpBuffer[0].EventType = KEY_EVENT;
    lpBuffer[0].Event.KeyEvent = key;
    *lpNumberOfEventsRead = 1;
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    if (!is_console(hObject)) return FALSE;
    terminal_session_close();
    return TRUE;
}
