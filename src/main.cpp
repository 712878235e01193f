// plovark: writes its usage text, waits for one key on the console and exits with its code.
// The arguments and the environment are deliberately not looked at.
#include <cstdio>

#include "console/read_key.h"

int main(int, char**, char**)
{
    // One output call per string; their results do not change the flow.
    std::printf("plovark.exe param1 param2 ...\n");
    std::printf("\n");
    std::printf("Command line parameters:\n");
    std::printf("-help   Get help\n");
    std::printf("\nPress A Key...\n");
    return read_key();
}
