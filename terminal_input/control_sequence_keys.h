// What key a terminal's CSI stands for, looked up by its final byte in one table.
#pragma once

#include <windows.h>

#include "control_sequence.h"

// The press `sequence` stands for; false when it stands for no key (a reply, a report, an
// unknown or malformed sequence), which is passed over.
bool control_sequence_key(const ControlSequence& sequence, KEY_EVENT_RECORD& key);
