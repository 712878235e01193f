// Standard output as the Windows C runtime's text-mode stream, set up before main runs:
// each "\n" leaves as CR LF; on a terminal each output call's text is written before the call
// returns; to a file or pipe it waits in a 4096-byte buffer, written when full or at exit.
// A write that fails changes nothing: SIGPIPE (a closed pipe) and SIGXFSZ (a file size limit)
// are ignored, as Windows has neither signal and the exit status must stay the key's code.
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

#include "write_all.h"

namespace {

ssize_t write_text(void*, const char* text, std::size_t size)
{
    char crlf[512];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof crlf) {
            if (!write_all(STDOUT_FILENO, crlf, used)) return -1;
            used = 0;
        }
        if (text[i] == '\n') crlf[used++] = '\r';
        crlf[used++] = text[i];
    }
    if (!write_all(STDOUT_FILENO, crlf, used)) return -1;
    return static_cast<ssize_t>(size);
}

char stream_buffer[4096];

__attribute__((constructor)) void open_text_mode_stdout()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    cookie_io_functions_t functions{};
    functions.write = write_text;
    FILE* text_stream = fopencookie(nullptr, "w", functions);
    if (text_stream == nullptr) return;  // keep the plain stream
    if (isatty(STDOUT_FILENO))
        std::setvbuf(text_stream, nullptr, _IONBF, 0);
    else
        std::setvbuf(text_stream, stream_buffer, _IOFBF, sizeof stream_buffer);
    stdout = text_stream;
}

}  // namespace
