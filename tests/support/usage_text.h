// The usage text the program writes, with its line ends as "\n": what the end-to-end tests and
// the smoke run of an installed copy expect to see first on the terminal, carriage returns
// left out.
#pragma once

#include <string>

inline const std::string usage_text =
    "plovark.exe param1 param2 ...\n"
    "\n"
    "Command line parameters:\n"
    "-help   Get help\n"
    "\n"
    "Press A Key...\n";
