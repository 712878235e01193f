#include "control_sequence_keys.h"

#include <array>
#include <cstdint>

#include "ecma48_bytes.h"
#include "key_press.h"
#include "kitty_keys.h"
#include "legacy_keys.h"
#include "modifier_parameter.h"

namespace {

// Releases appear only where a terminal reports event types unasked: CSI 1;mods:3 A.
KEY_EVENT_RECORD with_event(KEY_EVENT_RECORD key, unsigned event)
{
    if (event == release_event) key.bKeyDown = FALSE;
    return key;
}

// The kitty protocol: CSI code[:shifted[:base]];mods[:event];text u.
bool kitty_report(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    return reported_key_press({field[0][0], field[0][1], field[0][2], field[1][0], field[1][1],
                               field[2][0], Reporter::kitty_protocol},
                              key);
}

// CSI number[;mods[:event]] ~, or rxvt's CSI number $ ^ @ with the modifiers of the final byte.
bool numbered_key(const ControlSequence& csi, DWORD modifiers, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2) return false;
    for (const NumberedKey& row : numbered_keys) {
        if (row.number == csi.field[0][0]) {
            key = with_event(press(row.key, modifier_flags(csi.field[1][0]) | row.modifiers | modifiers),
                             csi.field[1][1]);
            return true;
        }
    }
    return false;
}

// xterm's modifyOtherKeys: CSI 27;mods;code ~.
constexpr unsigned modify_other_keys_number = 27;

// ~ ends both xterm's modifyOtherKeys reports, told by their number and three fields, and the
// numbered keys.
bool numbered_key_or_modify_other_keys(const ControlSequence& csi, DWORD modifiers, KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    if (field[0][0] == modify_other_keys_number && csi.field_count == 3)
        return reported_key_press(
            {field[2][0], 0, 0, field[1][0], 0, 0, Reporter::xterm_modify_other_keys}, key);
    return numbered_key(csi, modifiers, key);
}

// st's own sequences, matched on their whole parameter.
bool st_key(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 1 || csi.field[0][1] || csi.field[0][2]) return false;
    const int parameter = csi.field_count == 0 ? no_parameter : static_cast<int>(csi.field[0][0]);
    for (const WholeSequenceKey& row : st_keys) {
        if (row.final_byte == csi.final_byte && row.parameter == parameter) {
            key = press(row.key, row.modifiers);
            return true;
        }
    }
    return false;
}

// CSI [1;mods[:event]] final: the cursor block, keypad 5, F1-F4, Shift+Tab, rxvt's Shift+arrows.
bool key_by_final_byte(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2 || csi.field[0][0] > 1) return false;  // CSI 1;m X only
    const FinalByteKey* row = find_final_byte_key(cursor_keys, static_cast<char>(csi.final_byte));
    if (!row) row = find_final_byte_key(csi_keys, static_cast<char>(csi.final_byte));
    if (!row) return false;
    key = with_event(press(row->key, modifier_flags(csi.field[1][0]) | row->modifiers), csi.field[1][1]);
    return true;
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
bool f3_unless_position_report(const ControlSequence& csi, DWORD modifiers, KEY_EVENT_RECORD& key)
{
    const unsigned column = csi.field[1][0];
    const bool report = csi.field_count == 2 && csi.field[0][0] == 1 && csi.field[1][1] == 0 &&
                        (column == 1 || column > largest_xterm_modifier);
    return !report && key_by_final_byte(csi, modifiers, key);
}

// The Linux console's F1-F5, CSI [ A to CSI [ E: the key is the byte after the final byte.
bool linux_console_function_key(const ControlSequence& csi, DWORD, KEY_EVENT_RECORD& key)
{
    const FinalByteKey* row = find_final_byte_key(linux_console_keys, static_cast<char>(csi.key_byte));
    if (!row) return false;
    key = press(row->key, row->modifiers);
    return true;
}

using Reader = bool (*)(const ControlSequence&, DWORD modifiers, KEY_EVENT_RECORD&);

// Where a CSI with the row's final byte ends.
enum class Ending : std::uint8_t {
    at_final_byte,
    // rxvt's $ is an intermediate in ECMA-48: it ends a CSI after digits alone (a mode report,
    // CSI 1;2$y, has more)
    after_digits_alone,
    at_key_byte,       // with nothing before the final byte: at the byte after it
    at_mouse_report,   // with nothing before the final byte: after an X10 mouse report's bytes
};

// The private marker and intermediate folded into the final byte: a row takes only the sequences
// of its whole key, so that replies such as CSI ? 1 u and CSI ? 2004;2 $ y match none.
constexpr std::uint32_t csi_key(unsigned char final_byte, unsigned char private_marker = 0,
                                unsigned char intermediate = 0)
{
    return final_byte | private_marker << 8 | intermediate << 16;
}

struct FinalByteRow {
    std::uint32_t key;  // csi_key(...)
    Reader reader;
    DWORD modifiers = 0;  // those the final byte itself stands for
    Ending ending = Ending::at_final_byte;
};

// One row a final byte; a final byte without a row stands for no key. Where two kinds of
// sequence share a final byte (~ and R), its one reader tells them apart.
constexpr auto final_byte_rows = std::to_array<FinalByteRow>({
    {csi_key('$'), numbered_key, SHIFT_PRESSED, Ending::after_digits_alone},  // rxvt
    {csi_key('@'), numbered_key, LEFT_CTRL_PRESSED | SHIFT_PRESSED},  // rxvt
    {csi_key('A'), key_by_final_byte},
    {csi_key('B'), key_by_final_byte},
    {csi_key('C'), key_by_final_byte},
    {csi_key('D'), key_by_final_byte},
    {csi_key('E'), key_by_final_byte},
    {csi_key('F'), key_by_final_byte},
    {csi_key('H'), key_by_final_byte},
    {csi_key('J'), st_key},
    {csi_key('K'), st_key},
    {csi_key('L'), st_key},
    // st's Ctrl+Delete, unless three bytes of 0x20 or above follow in the same burst: an X10
    // mouse report (plovark never asks for one, but a terminal left in a mouse mode sends them,
    // in one write). A report cut short by the wait or a control byte is Ctrl+Delete, and the
    // bytes typed after it that were taken as the report's are lost.
    {csi_key('M'), st_key, 0, Ending::at_mouse_report},
    {csi_key('P'), key_by_final_byte},
    {csi_key('Q'), key_by_final_byte},
    {csi_key('R'), f3_unless_position_report},
    {csi_key('S'), key_by_final_byte},
    {csi_key('Z'), key_by_final_byte},
    {csi_key('['), linux_console_function_key, 0, Ending::at_key_byte},
    {csi_key('^'), numbered_key, LEFT_CTRL_PRESSED},  // rxvt
    {csi_key('a'), key_by_final_byte},
    {csi_key('b'), key_by_final_byte},
    {csi_key('c'), key_by_final_byte},
    {csi_key('d'), key_by_final_byte},
    {csi_key('h'), st_key},
    {csi_key('l'), st_key},
    {csi_key('u'), kitty_report},
    {csi_key('~'), numbered_key_or_modify_other_keys},
});

constexpr unsigned char final_byte_of(std::uint32_t key)
{
    return static_cast<unsigned char>(key);
}

constexpr std::array<FinalByteRow, seven_bit_bytes> index_by_final_byte()
{
    std::array<FinalByteRow, seven_bit_bytes> by_final_byte{};
    for (const FinalByteRow& row : final_byte_rows) by_final_byte[final_byte_of(row.key)] = row;
    return by_final_byte;
}

constexpr std::array<FinalByteRow, seven_bit_bytes> by_final_byte = index_by_final_byte();

constexpr bool each_final_byte_once()
{
    for (std::size_t i = 0; i < final_byte_rows.size(); ++i)
        for (std::size_t j = i + 1; j < final_byte_rows.size(); ++j)
            if (final_byte_of(final_byte_rows[i].key) == final_byte_of(final_byte_rows[j].key))
                return false;
    return true;
}
static_assert(each_final_byte_once(),
              "a final byte has two rows: one reader must tell its sequences apart");

constexpr bool has_row(char final_byte)
{
    return by_final_byte[static_cast<unsigned char>(final_byte)].reader != nullptr;
}

constexpr bool every_key_by_final_byte_has_a_row()
{
    for (const FinalByteKey& row : cursor_keys)
        if (!has_row(row.final_byte)) return false;
    for (const FinalByteKey& row : csi_keys)
        if (!has_row(row.final_byte)) return false;
    for (const WholeSequenceKey& row : st_keys)
        if (!has_row(row.final_byte)) return false;
    return true;
}
static_assert(every_key_by_final_byte_has_a_row(), "a CSI key of legacy_keys.h has no row here");

bool digits_alone(const unsigned char* kept, std::size_t length)
{
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (kept[i] < '0' || kept[i] > '9') return false;
    return true;
}

}  // namespace

CsiEnd control_sequence_end(const unsigned char* kept, std::size_t length, unsigned char byte)
{
    if (byte >= seven_bit_bytes) return CsiEnd::not_here;
    switch (by_final_byte[byte].ending) {
    case Ending::after_digits_alone:
        return digits_alone(kept, length) ? CsiEnd::here : CsiEnd::not_here;
    case Ending::at_key_byte:
        if (length == 0) return CsiEnd::before_a_key_byte;
        break;
    case Ending::at_mouse_report:
        if (length == 0) return CsiEnd::before_a_mouse_report;
        break;
    case Ending::at_final_byte:
        break;
    }
    return is_final_byte(byte) ? CsiEnd::here : CsiEnd::not_here;
}

bool control_sequence_key(const ControlSequence& sequence, KEY_EVENT_RECORD& key)
{
    if (!sequence.well_formed || sequence.final_byte >= seven_bit_bytes) return false;
    const FinalByteRow& row = by_final_byte[sequence.final_byte];
    const std::uint32_t whole_key =
        csi_key(sequence.final_byte, sequence.private_marker, sequence.intermediate);
    if (!row.reader || row.key != whole_key) return false;
    return row.reader(sequence, row.modifiers, key);
}
