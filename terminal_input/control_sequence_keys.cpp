#include "control_sequence_keys.h"

#include <array>
#include <cstdint>
#include <span>

#include "ecma48_bytes.h"
#include "key_press.h"
#include "kitty_keys.h"
#include "legacy_keys.h"
#include "modifier_parameter.h"

namespace {

// What legacy_keys.h names by a final byte, found once, when the table below is indexed: the key
// of a key by final byte (CSI 1;5 A), the modifiers of a numbered key's final byte (rxvt's
// CSI 3 $), or st's keys by their parameter (CSI 2 J).
struct NamedByFinalByte {
    const FinalByteKey* key_row = nullptr;
    const NumberedKeyFinalByte* numbered_row = nullptr;
    std::span<const WholeSequenceKey> st_rows;
};

// Releases appear only where a terminal reports event types unasked: CSI 1;mods:3 A.
KEY_EVENT_RECORD with_event(KEY_EVENT_RECORD key, unsigned event)
{
    if (event == release_event) key.bKeyDown = FALSE;
    return key;
}

// The kitty protocol: CSI code[:shifted[:base]];mods[:event];text u.
bool kitty_report(const ControlSequence& csi, const NamedByFinalByte&, KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    return reported_key_press({field[0][0], field[0][1], field[0][2], field[1][0], field[1][1],
                               field[2][0], Reporter::kitty_protocol},
                              key);
}

// CSI number[;mods[:event]] ~, or rxvt's CSI number $ ^ @ with the modifiers of the final byte.
bool numbered_key(const ControlSequence& csi, const NamedByFinalByte& named, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2) return false;
    for (const NumberedKey& row : numbered_keys) {
        if (row.number == csi.field[0][0]) {
            const DWORD modifiers =
                modifier_flags(csi.field[1][0]) | row.modifiers | named.numbered_row->modifiers;
            key = with_event(press(row.shape, modifiers), csi.field[1][1]);
            return true;
        }
    }
    return false;
}

// xterm's modifyOtherKeys: CSI 27;mods;code ~.
constexpr unsigned modify_other_keys_number = 27;

// ~ ends both xterm's modifyOtherKeys reports, told by their number and three fields, and the
// numbered keys.
bool numbered_key_or_modify_other_keys(const ControlSequence& csi, const NamedByFinalByte& named,
                                       KEY_EVENT_RECORD& key)
{
    const auto& field = csi.field;
    if (field[0][0] == modify_other_keys_number && csi.field_count == 3)
        return reported_key_press(
            {field[2][0], 0, 0, field[1][0], 0, 0, Reporter::xterm_modify_other_keys}, key);
    return numbered_key(csi, named, key);
}

// st's own sequences, matched on their whole parameter.
bool st_key(const ControlSequence& csi, const NamedByFinalByte& named, KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 1 || csi.field[0][1] || csi.field[0][2]) return false;
    const int parameter = csi.field_count == 0 ? no_parameter : static_cast<int>(csi.field[0][0]);
    for (const WholeSequenceKey& row : named.st_rows) {
        if (row.parameter == parameter) {
            key = press(row.shape, row.modifiers);
            return true;
        }
    }
    return false;
}

// CSI [1;mods[:event]] final: the cursor block, keypad 5, F1-F4, Shift+Tab, rxvt's Shift+arrows.
bool key_by_final_byte(const ControlSequence& csi, const NamedByFinalByte& named,
                       KEY_EVENT_RECORD& key)
{
    if (csi.field_count > 2 || csi.field[0][0] > 1) return false;  // CSI 1;m X only
    const FinalByteKey& row = *named.key_row;
    key = with_event(press(row.shape, modifier_flags(csi.field[1][0]) | row.modifiers), csi.field[1][1]);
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
bool f3_unless_position_report(const ControlSequence& csi, const NamedByFinalByte& named,
                               KEY_EVENT_RECORD& key)
{
    const unsigned column = csi.field[1][0];
    const bool report = csi.field_count == 2 && csi.field[0][0] == 1 && csi.field[1][1] == 0 &&
                        (column == 1 || column > largest_xterm_modifier);
    return !report && key_by_final_byte(csi, named, key);
}

// The Linux console's F1-F5, CSI [ A to CSI [ E: the key is the byte after the final byte.
bool linux_console_function_key(const ControlSequence& csi, const NamedByFinalByte&, KEY_EVENT_RECORD& key)
{
    const FinalByteKey* row = find_final_byte_key(linux_console_keys, static_cast<char>(csi.key_byte));
    if (!row) return false;
    key = press(row->shape, row->modifiers);
    return true;
}

using Reader = bool (*)(const ControlSequence&, const NamedByFinalByte&, KEY_EVENT_RECORD&);

// Where a CSI with the row's final byte ends.
enum class Ending : std::uint8_t {
    at_final_byte,
    // rxvt's $ is an intermediate in ECMA-48: it ends a CSI after digits alone (a mode report,
    // CSI 1;2$y, has more)
    after_digits_alone,
    at_key_byte,      // with nothing before the final byte: at the byte after it
    // with nothing before the final byte: after a mouse report, where key_decoder.cpp finds one
    at_mouse_report,
};

// A CSI's identity: its final byte with the private marker and intermediate folded in, so that a
// row takes only the sequences of its whole identity and replies such as CSI ? 1 u and
// CSI ? 2004;2 $ y match none.
constexpr std::uint32_t csi_identity(unsigned char final_byte, unsigned char private_marker = 0,
                                     unsigned char intermediate = 0)
{
    return final_byte | private_marker << 8 | intermediate << 16;
}

constexpr unsigned char final_byte_of(std::uint32_t identity)
{
    return static_cast<unsigned char>(identity);
}

struct CsiRow {
    std::uint32_t identity = 0;  // csi_identity(...)
    Reader reader = nullptr;
    Ending ending = Ending::at_final_byte;
};

// One row a final byte; a final byte without a row stands for no key. Where two kinds of
// sequence share a final byte (~ and R), its one reader tells them apart. The key or modifiers
// the final byte names are legacy_keys.h's, handed to the reader.
constexpr auto csi_rows = std::to_array<CsiRow>({
    {csi_identity('$'), numbered_key, Ending::after_digits_alone},
    {csi_identity('@'), numbered_key},
    {csi_identity('A'), key_by_final_byte},
    {csi_identity('B'), key_by_final_byte},
    {csi_identity('C'), key_by_final_byte},
    {csi_identity('D'), key_by_final_byte},
    {csi_identity('E'), key_by_final_byte},
    {csi_identity('F'), key_by_final_byte},
    {csi_identity('H'), key_by_final_byte},
    {csi_identity('J'), st_key},
    {csi_identity('K'), st_key},
    {csi_identity('L'), st_key},
    {csi_identity('M'), st_key, Ending::at_mouse_report},
    {csi_identity('P'), key_by_final_byte},
    {csi_identity('Q'), key_by_final_byte},
    {csi_identity('R'), f3_unless_position_report},
    {csi_identity('S'), key_by_final_byte},
    {csi_identity('Z'), key_by_final_byte},
    {csi_identity('['), linux_console_function_key, Ending::at_key_byte},
    {csi_identity('^'), numbered_key},
    {csi_identity('a'), key_by_final_byte},
    {csi_identity('b'), key_by_final_byte},
    {csi_identity('c'), key_by_final_byte},
    {csi_identity('d'), key_by_final_byte},
    {csi_identity('h'), st_key},
    {csi_identity('l'), st_key},
    {csi_identity('u'), kitty_report},
    {csi_identity('~'), numbered_key_or_modify_other_keys},
});

// st's rows of a final byte are taken as one run of st_keys.
constexpr NamedByFinalByte named_by(unsigned char final_byte)
{
    const char byte = static_cast<char>(final_byte);
    NamedByFinalByte named;
    named.key_row = find_final_byte_key(cursor_keys, byte);
    if (!named.key_row) named.key_row = find_final_byte_key(csi_only_keys, byte);
    for (const NumberedKeyFinalByte& row : numbered_key_final_bytes)
        if (row.final_byte == byte) named.numbered_row = &row;
    std::size_t first = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < st_keys.size(); ++i) {
        if (st_keys[i].final_byte != byte) continue;
        if (count++ == 0) first = i;
    }
    named.st_rows = std::span<const WholeSequenceKey>(st_keys).subspan(first, count);
    return named;
}

// A final byte as dispatched: its row, and what legacy_keys.h names by it.
struct IndexedCsiRow {
    CsiRow row;
    NamedByFinalByte named;
};

constexpr std::array<IndexedCsiRow, seven_bit_bytes> index_by_final_byte()
{
    std::array<IndexedCsiRow, seven_bit_bytes> by_final_byte{};
    for (std::size_t byte = 0; byte < seven_bit_bytes; ++byte)
        by_final_byte[byte].named = named_by(static_cast<unsigned char>(byte));
    for (const CsiRow& row : csi_rows) by_final_byte[final_byte_of(row.identity)].row = row;
    return by_final_byte;
}

constexpr std::array<IndexedCsiRow, seven_bit_bytes> by_final_byte = index_by_final_byte();

constexpr bool each_final_byte_once()
{
    for (std::size_t i = 0; i < csi_rows.size(); ++i)
        for (std::size_t j = i + 1; j < csi_rows.size(); ++j)
            if (final_byte_of(csi_rows[i].identity) == final_byte_of(csi_rows[j].identity))
                return false;
    return true;
}
static_assert(each_final_byte_once(),
              "a final byte has two rows: one reader must tell its sequences apart");

// A final byte named by two tables would be read by the first alone, and st's row of a final
// byte outside its run not at all.
constexpr bool each_final_byte_named_once()
{
    for (std::size_t byte = 0; byte < seven_bit_bytes; ++byte) {
        const char final_byte = static_cast<char>(byte);
        unsigned names = 0;
        for (const FinalByteKey& row : cursor_keys) names += row.final_byte == final_byte;
        for (const FinalByteKey& row : csi_only_keys) names += row.final_byte == final_byte;
        for (const NumberedKeyFinalByte& row : numbered_key_final_bytes)
            names += row.final_byte == final_byte;
        if (names > 1) return false;
        for (const WholeSequenceKey& row : by_final_byte[byte].named.st_rows)
            if (row.final_byte != final_byte) return false;
    }
    return true;
}
static_assert(each_final_byte_named_once(),
              "legacy_keys.h names a final byte twice, or st_keys has a final byte's rows apart");

// Each final byte's reader reads what legacy_keys.h names by it, no more and no less: a key
// without its final byte's row, or a row that reads a key not named, would silently be no key.
constexpr bool reads_key_row(Reader reader)
{
    return reader == key_by_final_byte || reader == f3_unless_position_report;
}

constexpr bool reads_numbered_row(Reader reader)
{
    return reader == numbered_key || reader == numbered_key_or_modify_other_keys;
}

constexpr bool rows_read_what_is_named()
{
    for (const IndexedCsiRow& indexed : by_final_byte) {
        const Reader reader = indexed.row.reader;
        if (reads_key_row(reader) != (indexed.named.key_row != nullptr)) return false;
        if (reads_numbered_row(reader) != (indexed.named.numbered_row != nullptr)) return false;
        if ((reader == st_key) != !indexed.named.st_rows.empty()) return false;
    }
    return true;
}
static_assert(rows_read_what_is_named(),
              "a final byte's row and what legacy_keys.h names by that final byte disagree");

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
    switch (by_final_byte[byte].row.ending) {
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
    const IndexedCsiRow& indexed = by_final_byte[sequence.final_byte];
    const std::uint32_t identity =
        csi_identity(sequence.final_byte, sequence.private_marker, sequence.intermediate);
    if (!indexed.row.reader || indexed.row.identity != identity) return false;
    return indexed.row.reader(sequence, indexed.named, key);
}
