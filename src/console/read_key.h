#pragma once

// Waits for one key press on the console, read raw (no echo, no line editing, Ctrl+C as a key),
// and returns its code: the character byte (1-255), or for a key without a character the code
// of translate_key (0, 224, 10, 13, 47 or 63). -1 when the console cannot be read.
int read_key();
