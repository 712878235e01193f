// The Windows C runtime's formatted output to its text-mode standard output. The program's
// printf calls land here (CMakeLists.txt compiles src/main.cpp with printf named
// text_mode_printf), so the C library's own stdout is used as it comes, through standard C
// alone: each "\n" is written as CR LF before the text reaches the stream; on a terminal the
// stream is unbuffered, so each call's text is written before the call returns; to a file or
// pipe it waits in a 4096-byte buffer, written when full or at exit (read_key flushes it before
// the console closes).
// A write that fails changes nothing: SIGPIPE (a closed pipe) and SIGXFSZ (a file size limit)
// are ignored, as Windows has neither signal and the exit status must stay the key's code.
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

char stream_buffer[4096];

void ignore(int signal_number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigaction(signal_number, &action, nullptr);
}

// Before main, as the runtime's start-up would: setvbuf must come before any output.
__attribute__((constructor)) void open_text_mode_stdout()
{
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
    if (isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    else
        std::setvbuf(stdout, stream_buffer, _IOFBF, sizeof stream_buffer);
}

// Writes `size` bytes of text to the stream, each "\n" as CR LF. Translated a piece at a time;
// the text of a short call goes to the stream in one fwrite, so that the unbuffered stream of a
// terminal writes it at once.
int write_text_mode(const char* text, std::size_t size)
{
    char crlf[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof crlf) {
            std::fwrite(crlf, 1, used, stdout);
            used = 0;
        }
        if (text[i] == '\n') crlf[used++] = '\r';
        crlf[used++] = text[i];
    }
    std::fwrite(crlf, 1, used, stdout);
    return static_cast<int>(size);
}

}  // namespace

extern "C" int text_mode_printf(const char* format, ...)
{
    // A format without a conversion is its own text, written without the C library's
    // formatting, whose code pages the program then never maps in.
    std::size_t length = 0;
    bool conversions = false;
    for (; format[length] != '\0'; ++length) conversions |= format[length] == '%';
    if (!conversions) return write_text_mode(format, length);

    char small[512];
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int size = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    char* text = small;
    if (size >= 0 && static_cast<std::size_t>(size) >= sizeof small) {
        text = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
        if (text != nullptr) std::vsnprintf(text, static_cast<std::size_t>(size) + 1, format, again);
    }
    va_end(again);
    if (size < 0 || text == nullptr) return -1;
    write_text_mode(text, static_cast<std::size_t>(size));
    if (text != small) std::free(text);
    return size;
}
