#pragma once

// The code page 437 byte of a Unicode character, as the Windows console's default input code
// page gives it: the character itself below 0x80, '?' for a character 437 lacks.
unsigned char cp437_from_unicode(char32_t character);
