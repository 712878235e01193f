#include "console/read_key.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "console/translate_key.h"

namespace {

// Not yet opened (nullptr) until the first read_key; then open, or INVALID_HANDLE_VALUE for good.
HANDLE console_input = nullptr;

bool console_is_open()
{
    return console_input != nullptr && console_input != INVALID_HANDLE_VALUE;
}

// Runs at exit. Standard output is flushed first so a redirected usage text is out before the
// console goes; the runtime's own flush that follows then finds nothing left.
void close_console_input()
{
    std::fflush(stdout);
    if (console_is_open()) CloseHandle(console_input);
}

HANDLE open_console_input()
{
    HANDLE handle = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (handle != INVALID_HANDLE_VALUE) std::atexit(close_console_input);
    return handle;
}

// The code of one input record, or no_code for anything that does not end the wait.
int record_code(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return no_code;
    return key_press_code(record.Event.KeyEvent);
}

// Reads records until one yields a code; -1 when the console fails.
int wait_for_key(HANDLE input)
{
    for (;;) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputA(input, &record, 1, &count) || count == 0) return -1;
        const int code = record_code(record);
        if (code != no_code) return code;
    }
}

}  // namespace

int read_key()
{
    if (console_input == nullptr) console_input = open_console_input();
    if (console_input == INVALID_HANDLE_VALUE) return -1;

    DWORD saved_mode = 0;
    const BOOL have_mode = GetConsoleMode(console_input, &saved_mode);
    SetConsoleMode(console_input, 0);  // raw; a failure here does not stop the read
    const int code = wait_for_key(console_input);
    if (have_mode) SetConsoleMode(console_input, saved_mode);
    return code;
}
