// The Windows console input API over the controlling terminal.
//
// "CONIN$" is /dev/tty. The input mode word maps onto termios: processed input is ISIG (and
// IXON), line input is ICANON (with IEXTEN and the input translations), echo is ECHO. Mode 0 is
// raw input, one byte at a time, whatever the terminal was set to before; the mode word read for
// the settings as found puts back the settings to come back to (terminal_session.h).
// ReadConsoleInputA reads the terminal a byte at a time and only as far as the key being
// decoded, so whatever was typed after it stays in the terminal; each key press gives a press
// record and then a release record, as terminals send no releases unless asked to, which the
// layer does not do. A release a terminal reports all the same is delivered alone.
#include <windows.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "descriptor.h"
#include "key_decoder.h"
#include "terminal_session.h"
#include "wait_ready.h"

namespace {

struct Console {
    KeyDecoder decoder;
    bool has_held_byte = false;  // a byte read from the terminal that the decoder gave back
    unsigned char held_byte = 0;
    bool release_due = false;  // the press of `last_key` was delivered; its release comes next
    KEY_EVENT_RECORD last_key = {};
    // The decoder's time, in ms: the sum of the waits for a next byte that ran out. A byte
    // arriving earlier leaves it as it is, since the decoder's wait runs from the last byte.
    std::uint64_t waited_ms = 0;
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

// The change that gives the groups the mode word leaves out switched off, and those it keeps on.
TerminalChange change_for(DWORD mode)
{
    TerminalChange change;
    if (mode & ENABLE_PROCESSED_INPUT) {
        change.local_on |= ISIG;
    } else {
        change.local_off |= ISIG;   // Ctrl+C, Ctrl+\ and Ctrl+Z arrive as keys
        change.input_off |= IXON;   // and so do Ctrl+S and Ctrl+Q
    }
    if (mode & ENABLE_LINE_INPUT) {
        change.local_on |= ICANON;
    } else {
        change.local_off |= ICANON | IEXTEN;  // no line editing, Ctrl+V is a key
        // Bytes arrive as typed: Enter as 13, and no byte stripped to 7 bits or marked.
        change.input_off |= ICRNL | INLCR | IGNCR | ISTRIP | PARMRK;
        change.byte_at_a_time = true;
    }
    if (mode & ENABLE_ECHO_INPUT)
        change.local_on |= ECHO;
    else
        change.local_off |= ECHO;
    return change;
}

std::uint64_t monotonic_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

// Waits for a byte on the terminal, up to `timeout_ms`. A stop left pending meanwhile (the
// session's stop notice) is taken here, the terminal set back first; the wait then goes on.
Ready wait_for_byte(int fd, int timeout_ms)
{
    const Ready wait = wait_ready(fd, false, timeout_ms, terminal_stop_notice());
    if (wait != Ready::notice) return wait;
    terminal_take_stop();
    return Ready::interrupted;
}

enum class Read { byte, none, failed };

// End of file and EIO (the terminal hung up) end the read for good; none is a byte that another
// reader took first, or a signal. EIO from the background (SIGTTIN blocked, as the stops are
// while the terminal is changed on Linux) is a stop instead, and the read goes on once in front.
Read read_byte(int fd, unsigned char& byte)
{
    const ssize_t count = read(fd, &byte, 1);
    if (count == 1) return Read::byte;
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return Read::none;
    if (count < 0 && errno == EIO && terminal_stop_for_background_read()) return Read::none;
    return Read::failed;
}

// Waits for the next byte of a pending sequence, up to `timeout_ms`, once it was not there
// already. Signals that cut the wait short cannot stretch it: it is timed by the clock from its
// start.
Ready wait_for_next_byte(Console& input, int timeout_ms)
{
    const std::uint64_t timeout_us = static_cast<std::uint64_t>(timeout_ms) * 1000;
    const std::uint64_t start_us = monotonic_us();
    for (;;) {
        const std::uint64_t elapsed_us = monotonic_us() - start_us;
        if (elapsed_us >= timeout_us) break;
        const int left_ms = static_cast<int>((timeout_us - elapsed_us + 999) / 1000);
        const Ready wait = wait_for_byte(terminal_fd(), left_ms);
        if (wait == Ready::timed_out) break;
        if (wait != Ready::interrupted) return wait;
    }
    input.waited_ms += static_cast<std::uint64_t>(timeout_ms);
    return Ready::timed_out;
}

// Reads until the decoder completes a key record: a press, or a release the terminal reported.
bool next_key_record(Console& input, KEY_EVENT_RECORD& key)
{
    for (;;) {
        unsigned char byte = input.held_byte;
        std::size_t count = input.has_held_byte ? 1 : 0;
        if (count == 0) {
            // The descriptor does not block: a byte already there is read at once, and a terminal
            // that cannot be read (EIO: a hang-up, the background with SIGTTIN ignored) ends the
            // read before a wait, which in canonical input would wait for a whole line.
            const Read ahead = read_byte(terminal_fd(), byte);
            if (ahead == Read::failed) return false;
            if (ahead == Read::byte) count = 1;
        }
        if (count == 0) {
            const int timeout_ms = decoder_wait_ms(input.decoder, input.waited_ms);
            // With nothing pending there is no time to keep: a signal only restarts the wait.
            const Ready wait = timeout_ms < 0 ? wait_for_byte(terminal_fd(), -1)
                                              : wait_for_next_byte(input, timeout_ms);
            if (wait == Ready::failed) return false;
            if (wait == Ready::interrupted) continue;
            if (wait == Ready::ready) {
                const Read read = read_byte(terminal_fd(), byte);
                if (read == Read::failed) return false;
                if (read == Read::none) continue;
                count = 1;
            }
        }
        const DecodeResult result = decode_key(input.decoder, &byte, count, input.waited_ms);
        input.has_held_byte = count == 1 && result.consumed == 0;
        input.held_byte = byte;
        if (result.status == DecodeStatus::key) {
            key = result.key;
            return true;
        }
    }
}


// The console's descriptor is never 0, 1 or 2: with standard output closed, the text must not
// reach the terminal through it. It does not block on writes, so a stalled terminal cannot hang
// the requests written on the way out.
int open_terminal()
{
    return above_standard_streams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    if (lpFileName == nullptr || std::strcmp(lpFileName, "CONIN$") != 0 || terminal_fd() >= 0)
        return INVALID_HANDLE_VALUE;
    const int fd = open_terminal();
    if (fd < 0) return INVALID_HANDLE_VALUE;
    console = Console{};
    terminal_session_open(fd);
    return &console;
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode)
{
    termios settings{};
    if (!is_console(hConsoleHandle) || lpMode == nullptr || !terminal_settings_now(settings))
        return FALSE;
    *lpMode = mode_of(settings);
    return TRUE;
}

// Mode 0 always makes the input raw, from whatever state. The mode of the settings as found
// puts them back; any other mode is made from them.
BOOL SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    termios found{};
    if (!is_console(hConsoleHandle) || !terminal_found_settings(found)) return FALSE;
    if (dwMode != 0 && dwMode == mode_of(found)) {
        terminal_restore();
        return TRUE;
    }
    const bool key_reports = !(dwMode & ENABLE_LINE_INPUT);
    return terminal_change(found, change_for(dwMode), key_reports) ? TRUE : FALSE;
}

BOOL ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                       DWORD* lpNumberOfEventsRead)
{
    if (!is_console(hConsoleInput) || lpBuffer == nullptr || nLength == 0 ||
        lpNumberOfEventsRead == nullptr)
        return FALSE;
    *lpNumberOfEventsRead = 0;
    KEY_EVENT_RECORD key = console.last_key;
    if (console.release_due) {
        key.bKeyDown = FALSE;
        console.release_due = false;
    } else {
        if (!next_key_record(console, key)) return FALSE;
        console.last_key = key;
        console.release_due = key.bKeyDown;  // a release the terminal reported needs no twin
    }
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
