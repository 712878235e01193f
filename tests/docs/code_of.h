// What the program makes of bytes a terminal sends, for the tests and pages that name codes.
#pragma once

#include <string>

// The code the first key in `bytes` gives, as the program reads it (a lone ESC at the end is
// taken once the Esc wait is over); no_code when no key does.
int code_of(const std::string& bytes);

// A character as UTF-8, up to U+FFFF.
std::string utf8(char32_t character);
