#pragma once

#include <windows.h>

// What translate_key gives for a key press that does not end the wait.
constexpr int no_code = -1;

// The code of a key press whose character byte is 0: looked up by scan code in the enhanced-key
// or the normal-key table, in the column of the modifiers held. no_code when the tables have none.
int translate_key(const KEY_EVENT_RECORD& key);

// The code a key press gives: its character byte (1-255) when it carries one, else translate_key's.
int key_press_code(const KEY_EVENT_RECORD& key);
