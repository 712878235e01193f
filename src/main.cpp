// plovark: writes its usage text, waits for one key on the console and exits with its code.
// The arguments and the environment are deliberately not looked at.
// The C header, not <cstdio>: on Windows this is the system C runtime's own printf. On POSIX
// the build renames every printf here to text_mode_printf (CMakeLists.txt, plovark_program),
// the stand-in runtime's text-mode output that writes each "\n" as CR LF (posix/runtime.cpp).
#include <stdio.h>

#include "console/read_key.h"

int main(int, char**, char**)
{
    // One output call per string; their results do not change the flow.
    printf("plovark.exe param1 param2 ...\n");
    printf("\n");
    printf("Command line parameters:\n");
    printf("-help   Get help\n");
    printf("\nPress A Key...\n");
    return read_key();
}
