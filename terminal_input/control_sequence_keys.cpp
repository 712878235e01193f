#include "control_sequence_keys.h"

#include <array>
#include <cstdint>

#include "key_press.h"
#include "kitty_keys.h"
#include "legacy_keys.h"
#include "modifier_parameter.h"

namespace {

// What a row makes of a sequence: a key, no key (it is passed over), or not its sequence (the
// next row decides).
enum class Reading : std::uint8_t { key, no_key, next_row };

Reading key_if(bool found)
{
    return found ? Reading::key : Reading::no_key;
}

// Releases appear only where a terminal reports event types unasked: CSI 1;mods:3 A.
KEY_EVENT_RECORD with_event(KEY_EVENT_RECORD key, unsigned event)
{
    if (event == release_event) key.bKeyDown = FALSE;
    return key;
}

// The kitty protocol: CSI code[:shifted[:base]];mods[:event];text u.
Reading kitty_report(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    return key_if(reported_key_press({field[0][0], field[0][1], field[0][2], field[1][0], field[1][1],
                                      field[2][0], Reporter::kitty_protocol},
                                     key));
}

// xterm's modifyOtherKeys: CSI 27;mods;code ~.
constexpr unsigned modify_other_keys_number = 27;

Reading modify_other_keys_report(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    if (field[0][0] != modify_other_keys_number || csi.field_count != 3) return Reading::next_row;
    return key_if(reported_key_press(
        {field[2][0], 0, 0, field[1][0], 0, 0, Reporter::xterm_modify_other_keys}, key));
}

// CSI number[;mods[:event]] ~, or rxvt's CSI number $ ^ @ with the modifiers of the final byte.
Reading numbered_key(const ControlSequence& csi, DWORD modifiers, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2) return Reading::no_key;
    for (const NumberedKey& row : numbered_keys) {
        if (row.number == csi.field[0][0]) {
            key = with_event(press(row.key, modifier_flags(csi.field[1][0]) | row.modifiers | modifiers),
                             csi.field[1][1]);
            return Reading::key;
        }
    }
    return Reading::no_key;
}

// st's own sequences, matched on their whole parameter.
Reading st_key(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 1 || csi.field[0][1] || csi.field[0][2]) return Reading::next_row;
    const int parameter = csi.field_count == 0 ? no_parameter : static_cast<int>(csi.field[0][0]);
    for (const WholeSequenceKey& row : st_keys) {
        if (row.final_byte == csi.final_byte && row.parameter == parameter) {
            key = press(row.key, row.modifiers);
            return Reading::key;
        }
    }
    return Reading::next_row;
}

// xterm's largest modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8. Only xterm's
// encoding sends F3 as CSI 1;mods R; kitty-protocol terminals, whose parameter goes higher,
// send it as CSI 13~.
constexpr unsigned largest_xterm_modifier = 16;

// A cursor position report, CSI row;column R, has at row 1 the shape of xterm's modified F3,
// CSI 1;mods R. Column 1 is modifier parameter 1, "none", which no keyboard sends without an
// event (unmodified F3 is SS3 R or CSI R), and a column above xterm's largest parameter is no
// modifier at all: a report, passed over. The columns between cannot be told from F3 with
// modifiers and are read as the key.
Reading position_report_at_row_one(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD&)
{
    const unsigned column = csi.field[1][0];
    const bool report = csi.field_count == 2 && csi.field[0][0] == 1 && csi.field[1][1] == 0 &&
                        (column == 1 || column > largest_xterm_modifier);
    return report ? Reading::no_key : Reading::next_row;
}

// CSI [1;mods[:event]] final: the cursor block, keypad 5, F1-F4, Shift+Tab, rxvt's Shift+arrows.
Reading key_by_final_byte(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2 || csi.field[0][0] > 1) return Reading::no_key;  // CSI 1;m X only
    const FinalByteKey* row = find_final_byte_key(cursor_keys, static_cast<char>(csi.final_byte));
    if (!row) row = find_final_byte_key(csi_keys, static_cast<char>(csi.final_byte));
    if (!row) return Reading::no_key;
    key = with_event(press(row->key, modifier_flags(csi.field[1][0]) | row->modifiers), csi.field[1][1]);
    return Reading::key;
}

using Reader = Reading (*)(const ControlSequence&, DWORD modifiers, KEY_EVENT_RECORD&);

// Matches any final byte; the row's reader knows which it takes.
constexpr unsigned char any_final = 0;

struct ControlSequenceRow {
    unsigned char private_marker;  // 0 for none
    unsigned char intermediate;    // 0 for none
    unsigned char final_byte;      // or any_final
    Reader reader;
    DWORD modifiers;               // those the final byte itself stands for
};

// Tried in order; the first row that takes a sequence says what it is, and none: no key. A
// row matches a sequence's private marker and intermediate exactly, so replies such as
// CSI ? 1 u and CSI ? 2004;2 $ y match none. The rows for any final byte come last, st's
// first: the keys by final byte take every final byte they do not know as no key.
constexpr auto control_sequence_rows = std::to_array<ControlSequenceRow>({
    {0, 0, 'u', kitty_report, 0},
    {0, 0, '~', modify_other_keys_report, 0},                      // before the numbered keys
    {0, 0, '~', numbered_key, 0},
    {0, 0, '$', numbered_key, SHIFT_PRESSED},                      // rxvt; ends after digits alone
    {0, 0, '^', numbered_key, LEFT_CTRL_PRESSED},                  // rxvt
    {0, 0, '@', numbered_key, LEFT_CTRL_PRESSED | SHIFT_PRESSED},  // rxvt
    {0, 0, 'R', position_report_at_row_one, 0},                    // before F3
    {0, 0, any_final, st_key, 0},
    {0, 0, any_final, key_by_final_byte, 0},
});

}  // namespace

bool control_sequence_key(const ControlSequence& sequence, KEY_EVENT_RECORD& key)
{
    if (!sequence.well_formed) return false;
    for (const ControlSequenceRow& row : control_sequence_rows) {
        if (row.final_byte != sequence.final_byte && row.final_byte != any_final) continue;
        if (row.private_marker != sequence.private_marker || row.intermediate != sequence.intermediate)
            continue;
        const Reading reading = row.reader(sequence, row.modifiers, key);
        if (reading != Reading::next_row) return reading == Reading::key;
    }
    return false;
}
