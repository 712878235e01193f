// The terminal byte decoder: what each sequence becomes, what is dropped, and the ESC wait.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "decoder_test_support.h"

namespace {

using namespace decoder_test;

struct Case {
    std::string bytes;
    Press press;
};

const Case keys[] = {
    // printable ASCII, with Shift where the character needs it
    {"a", {0x1E, 0, 'a'}},
    {"A", {0x1E, S, 'A'}},
    {"!", {0x02, S, '!'}},
    {" ", {0x39, 0, ' '}},
    {"~", {0x29, S, '~'}},
    {"\\", {0x2B, 0, '\\'}},
    // control bytes
    {"\r", {0x1C, 0, 13}},
    {"\n", {0x1C, C, 10}},
    {"\t", {0x0F, 0, 9}},
    {"\x1b[Z", {0x0F, S, 9}},
    {"\x7f", {0x0E, 0, 8}},
    {"\x08", {0x23, C, 8}},
    {"\x01", {0x1E, C, 1}},
    {"\x03", {0x2E, C, 3}},
    {"\x1a", {0x2C, C, 26}},
    {"\x1c", {0x2B, C, 0x1C}},
    {"\x1d", {0x1B, C, 0x1D}},
    {"\x1e", {0x07, C, 0x1E}},
    {"\x1f", {0x0C, C, 0x1F}},
    {std::string(1, '\0'), {0x03, C, 0}},
    // Esc and Alt
    {"\x1b", {0x01, 0, 27}},
    {"\x1b\x1b", {0x01, A, 27}},
    {"\x1b" "a", {0x1E, A, 'a'}},
    {"\x1b" "A", {0x1E, S | A, 'A'}},
    {"\x1b\x11", {0x10, C | A, 0}},
    {"\x1b\r", {0x1C, A, 13}},
    {"\x1b\x7f", {0x0E, A, 8}},
    {"\x1b\x1c", {0x2B, C | A, 0}},
    {"\x1b\x1b[A", {0x48, E | A, 0}},
    // cursor block
    {"\x1b[A", {0x48, E, 0}},
    {"\x1b[B", {0x50, E, 0}},
    {"\x1b[C", {0x4D, E, 0}},
    {"\x1b[D", {0x4B, E, 0}},
    {"\x1bOA", {0x48, E, 0}},
    {"\x1b[1;2A", {0x48, E | S, 0}},
    {"\x1b[1;3A", {0x48, E | A, 0}},
    {"\x1b[1;5D", {0x4B, E | C, 0}},
    // Super (bit 8) has no flag on Windows: the key is read as if it were not held
    {"\x1b[1;9C", {0x4D, E, 0}},
    {"\x1b[1;9A", {0x48, E, 0}},                  // kitty's Super+Up, captured
    {"\x1b[1;13A", {0x48, E | C, 0}},             // Ctrl+Super+Up
    {"\x1b[1;11A", {0x48, E | A, 0}},             // Alt+Super+Up
    {"\x1b[3;10~", {0x53, E | S, 0}},             // Shift+Super+Delete
    {"\x1b[15;9~", {0x3F, 0, 0}},                 // Super+F5
    {"\x1b[1;33A", {0x48, E | A, 0}},             // kitty's Meta is Alt
    {"\x1b[H", {0x47, E, 0}},
    {"\x1b[F", {0x4F, E, 0}},
    {"\x1bOH", {0x47, E, 0}},
    {"\x1bOF", {0x4F, E, 0}},
    {"\x1b[1~", {0x47, E, 0}},
    {"\x1b[4~", {0x4F, E, 0}},
    {"\x1b[7~", {0x47, E, 0}},
    {"\x1b[8~", {0x4F, E, 0}},
    {"\x1b[2~", {0x52, E, 0}},
    {"\x1b[3~", {0x53, E, 0}},
    {"\x1b[5~", {0x49, E, 0}},
    {"\x1b[6~", {0x51, E, 0}},
    {"\x1b[3;3~", {0x53, E | A, 0}},
    {"\x1b[E", {0x4C, 0, 0}},
    // st's own editing keys, captured from st 0.9 (End is CSI 4~ above)
    {"\x1b[4h", {0x52, E, 0}},                    // Insert
    {"\x1b[L", {0x52, E | C, 0}},                 // Ctrl+Insert
    {"\x1b[4l", {0x52, E | S, 0}},                // Shift+Insert, where not bound to paste
    {"\x1b[2K", {0x53, E | S, 0}},                // Shift+Delete
    {"\x1b[M", {0x53, E | C, 0}},                 // Ctrl+Delete: nothing followed within the wait
    {"\x1b[J", {0x4F, E | C, 0}},                 // Ctrl+End
    {"\x1b[K", {0x4F, E | S, 0}},                 // Shift+End
    {"\x1b[2J", {0x47, E | S, 0}},                // Shift+Home
    {"\x1b[P", {0x3B, 0, 0}},                     // F1 of kitty-protocol terminals, st's Delete
    // function keys
    {"\x1bOP", {0x3B, 0, 0}},
    {"\x1bOS", {0x3E, 0, 0}},
    {"\x1b[1;2P", {0x3B, S, 0}},
    {"\x1b[1;5R", {0x3D, C, 0}},
    {"\x1b[1;2R", {0x3D, S, 0}},                 // also a cursor position report at row 1
    {"\x1b[1;16R", {0x3D, S | A | C, 0}},        // xterm's largest: Shift, Alt, Ctrl, Meta (as Super)
    {"\x9b" "1;16R", {0x3D, S | A | C, 0}},
    {"\x1b[11~", {0x3B, 0, 0}},
    {"\x1b[14~", {0x3E, 0, 0}},
    {"\x1b[[A", {0x3B, 0, 0}},
    {"\x1b[[E", {0x3F, 0, 0}},
    {"\x1b[15~", {0x3F, 0, 0}},
    {"\x1b[17~", {0x40, 0, 0}},
    {"\x1b[21~", {0x44, 0, 0}},
    {"\x1b[15;3~", {0x3F, A, 0}},
    {"\x1b[23~", {0x57, 0, 0}},
    {"\x1b[24~", {0x58, 0, 0}},
    {"\x1b[24;5~", {0x58, C, 0}},
    // Shift+F3 to Shift+F10 of rxvt and the Linux console, sent as F13-F20; captured from rxvt-unicode
    {"\x1b[25~", {0x3D, S, 0}},
    {"\x1b[26~", {0x3E, S, 0}},
    {"\x1b[28~", {0x3F, S, 0}},
    {"\x1b[29~", {0x40, S, 0}},
    {"\x1b[31~", {0x41, S, 0}},
    {"\x1b[32~", {0x42, S, 0}},
    {"\x1b[33~", {0x43, S, 0}},
    {"\x1b[34~", {0x44, S, 0}},
    {"\x1b[25^", {0x3D, C | S, 0}},              // Ctrl+Shift+F3
    {"\x1b[34^", {0x44, C | S, 0}},              // Ctrl+Shift+F10
    {"\x1b[28@", {0x3F, C | S, 0}},
    {"\x1b[31$", {0x41, S, 0}},
    {"\x1b[28;3~", {0x3F, S | A, 0}},
    {"\x1b[23$", {0x57, S, 0}},                  // Shift+F11; Shift+F1 sends F11's CSI 23~
    // keypad in application mode
    {"\x1bOM", {0x1C, E, 13}},
    {"\x1bO5M", {0x1C, E | C, 10}},
    {"\x1bO3M", {0x1C, E | A, 13}},
    {"\x1bOj", {0x37, 0, '*'}},
    {"\x1bOk", {0x4E, 0, '+'}},
    {"\x1bOm", {0x4A, 0, '-'}},
    {"\x1bOo", {0x35, E, '/'}},
    {"\x1bOp", {0x52, 0, '0'}},
    {"\x1bOl", {0x4E, 0, '+'}},                   // Linux console's keypad +
    {"\x1bOn", {0x53, 0, '.'}},
    {"\x1bOX", {0x59, 0, '='}},
    {"\x1bOI", {0x0F, 0, 9}},                     // keypad Tab
    {"\x1bOq", {0x4F, 0, '1'}},
    {"\x1bOr", {0x50, 0, '2'}},
    {"\x1bOs", {0x51, 0, '3'}},
    {"\x1bOt", {0x4B, 0, '4'}},
    {"\x1bOu", {0x4C, 0, '5'}},
    {"\x1bOv", {0x4D, 0, '6'}},
    {"\x1bOw", {0x47, 0, '7'}},
    {"\x1bOx", {0x48, 0, '8'}},
    {"\x1bOy", {0x49, 0, '9'}},
    // rxvt's modified keys
    {"\x1b[2^", {0x52, E | C, 0}},
    {"\x1b[3$", {0x53, E | S, 0}},
    {"\x1b[5@", {0x49, E | C | S, 0}},
    {"\x1b[a", {0x48, E | S, 0}},
    {"\x1bOa", {0x48, E | C, 0}},
    {"\x1bOb", {0x50, E | C, 0}},
    {"\x1bOc", {0x4D, E | C, 0}},
    {"\x1bOd", {0x4B, E | C, 0}},
    // the longest parameter run the decoder keeps: Ctrl+Up with leading zeros
    {"\x1b[" + std::string(max_sequence_bytes - 3, '0') + "1;5A", {0x48, E | C, 0}},
    // characters beyond ASCII: code page 437, '?' where it has none, Latin-1 for non-UTF-8
    {"\xc3\xa9", {0, 0, 130}},
    {"\xce\xb1", {0, 0, 224}},
    {"\xe2\x96\x88", {0, 0, 0xDB}},
    {"\xe2\x82\xac", {0, 0, '?'}},
    {"\xf0\x9f\x98\x80", {0, 0, '?'}},
    {"\x1b\xc3\xa9", {0, A, 130}},
    {"\xff", {0, 0, 0x98}},
    {"\x80", {0, 0, '?'}},
    {"\xc3", {0, 0, '?'}},       // cut short, then the wait ran out: Latin-1 Ã
    {"\xc3\x9f", {0, 0, 225}},   // ß: its 0x9F continues the character, it opens no APC
    {"\xc3\x9c", {0, 0, 154}},   // Ü: its 0x9C continues the character
    {"\xe2\x95\x9b", {0, 0, 0xBE}},  // ╛: its 0x9B continues the character, it opens no CSI
    // a sequence cut short by the wait is the key its bytes type with Alt
    {"\x1b[", {0x1A, A, '['}},
    {"\x1bO", {0x18, S | A, 'O'}},
    // a control string introducer alone within the wait is the key it types
    {"\x1b]", {0x1B, A, ']'}},
    {"\x1bP", {0x19, S | A, 'P'}},
    {"\x1bX", {0x2D, S | A, 'X'}},
    {"\x1b^", {0x07, S | A, '^'}},
    {"\x1b_", {0x0C, S | A, '_'}},
    {"\x9d", {0, 0, '?'}},       // 8-bit OSC alone: a Latin-1 control, no CP437 character
    {"\x1b\x9d", {0, A, '?'}},
    // 8-bit CSI where it starts no UTF-8 character
    {"\x9b" "A", {0x48, E, 0}},
    {"\x9b" "1;5D", {0x4B, E | C, 0}},
    {"\x9b", {0, 0, '?'}},       // alone within the wait: a Latin-1 control
    // 8-bit SS3 exactly where 8-bit CSI is: xterm sends F1-F4 so with 8-bit controls
    {"\x8f" "P", {0x3B, 0, 0}},
    {"\x8f" "R", {0x3D, 0, 0}},
    {"\x8f" "A", {0x48, E, 0}},
    {"\x8f" "5P", {0x3B, C, 0}},  // Ctrl+F1: SS3's modifier digit comes before the final byte
    {"\x1b\x8f" "S", {0x3E, A, 0}},
    {"\x8f", {0, 0, '?'}},       // alone within the wait: a Latin-1 control
    {"\xc3\x8f", {0, 0, '?'}},   // Ï: its 0x8F continues the character, it opens no SS3
};

TEST(KeyDecoder, TurnsEachSequenceIntoTheWindowsKeyPress)
{
    for (const Case& c : keys) {
        const std::string& bytes = c.bytes;
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::vector<Press> whole = decode(bytes);
        EXPECT_EQ(whole.size(), 1u);
        if (whole.size() != 1) continue;
        EXPECT_EQ(whole[0], c.press);
        EXPECT_EQ(decode(bytes, 1), whole) << "byte by byte";
    }
}

// Each input ends in "x": whatever comes before it must yield nothing and leave "x" intact.
const std::string dropped[] = {
    "\x1b[I",                    // focus in
    "\x1b[O",                    // focus out
    "\x1b[<0;10;20M",            // SGR mouse press
    "\x1b[<0;10;20m",            // SGR mouse release
    "\x1b[M !!",                 // X10 mouse report
    "\x1b[M\xff\xfe\xfd",        // X10 mouse report with 8-bit coordinates
    "\x1b[99~",                  // unknown numbered key
    "\x1b[200~",                 // bracketed paste start
    "\x1b[5A",                   // a count, not a key
    "\x1b[1;2;3;4A",             // too many parameters
    "\x1b[1::::2A",              // too many subparameters
    "\x1b[99999999999~",         // number out of range
    "\x1b[?1u",                  // private marker
    "\x1b[?1;2R",                // extended cursor position report at row 1, without a page
    "\x1b[1 q",                  // intermediate byte
    "\x1b[u",                    // unknown final
    "\x1bOz",                    // unknown SS3 final
    "\x1b[[Z",                   // not a Linux console function key
    "\x1b[1[",                   // [ after a parameter: no key byte follows
    "\x1b[2M",                   // M after a parameter: no mouse report follows
    "\x1b[1;1R",                 // cursor position report at row 1: no key has modifier 1
    "\x1b[1;17R",                // nor modifier 17 or more, past xterm's largest
    "\x1b[1;80R",
    "\x9b" "1;17R",
    "\x9b" "1;80R",
    "\x1b[1;2$y",                // mode report: rxvt's $ ends a key after digits alone
    "\x1b[?2004;2$y",            // private mode report
    // 8-bit CSI replies: device attributes, cursor position, private mode
    "\x9b?62;22c",
    "\x9b" "24;80R",
    "\x9b?2004;2$y",
    "\x1b\x9b" "24;80R",          // 8-bit CSI after ESC
    // control strings: terminal replies, passed over to their terminator
    "\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\",       // OSC colour reply, ST
    "\x1b]11;rgb:1e1e/1e1e/1e1e\x07",         // OSC ended by BEL
    "\x1b]52;c;aGVsbG8=\x1b\\",               // OSC 52 clipboard read
    "\x1b]\x1b\\",                             // empty OSC
    "\x1b]l\xc3\x9c" "ber\x1b\\",              // window title Über: its 0x9C is no ST
    "\x1bP1$r0m\x1b\\",                       // DCS: DECRQSS reply
    "\x1bP>|kitty(0.26.5)\x1b\\",             // DCS: XTVERSION reply
    "\x1bP\x07" "after BEL\x1b\\",            // BEL ends an OSC only
    "\x1b_Gi=31;OK\x1b\\",                    // APC: kitty graphics reply
    "\x1b^private message\x1b\\",             // PM
    "\x1bXstart of string\x1b\\",             // SOS
    "\x1bX\x9d" "inside\x9c",                  // an introducer inside is body
    "\x9d" "11;rgb:0/0/0\x9c",                 // 8-bit OSC, 8-bit ST
    "\x9d" "11;rgb:0/0/0\x07",
    "\x9d" "11;rgb:0/0/0\x1b\\",
    "\x90" "1$r0m\x9c",                        // 8-bit DCS
    "\x98" "sos\x9c",                          // 8-bit SOS
    "\x9e" "pm\x9c",                           // 8-bit PM
    "\x9f" "Gi=31;OK\x9c",                     // 8-bit APC
    "\x9d" "0;\xc3" "x\x9c",                   // a cut UTF-8 character: the 0x9C after it is ST
    "\x1b\x9d" "0;\x9c",                       // 8-bit OSC after ESC
    // one byte past the longest parameter run kept: dropped whole, though a key by its numbers
    "\x1b[" + std::string(max_sequence_bytes - 2, '0') + "1;5A",
};

TEST(KeyDecoder, DropsSequencesThatAreNoKey)
{
    for (const std::string& bytes : dropped) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::vector<Press> presses = decode(bytes + "x");
        EXPECT_EQ(presses, (std::vector<Press>{{0x2D, 0, 'x'}}));
        EXPECT_EQ(decode(bytes + "x", 1), presses);
    }
}

// Code page 437's upper half as the C library's converter has it (iconv -f CP437 -t UTF-8): the
// UTF-8 of each byte 0x80-0xFF, or "" with `failure` saying why there is none.
std::vector<std::string> cp437_upper_by_iconv(std::string& failure)
{
    const iconv_t converter = iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        failure = "the C library's iconv has no CP437 converter: " + std::string(strerror(errno));
        return {};
    }
    std::vector<std::string> upper;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in = static_cast<char>(byte);
        char out[8];
        char* in_at = &in;
        char* out_at = out;
        std::size_t in_left = 1, out_left = sizeof out;
        if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
            failure = "iconv cannot convert CP437 byte " + std::to_string(byte);
            upper.clear();
            break;
        }
        upper.emplace_back(out, sizeof out - out_left);
    }
    iconv_close(converter);
    return upper;
}

const std::vector<std::string>& cp437_upper()
{
    static std::string failure;
    static const std::vector<std::string> upper = cp437_upper_by_iconv(failure);
    EXPECT_EQ(upper.size(), 128u) << failure;
    return upper;
}

// The code page 437 byte of the character `utf8` encodes, by iconv's table; '?' when it has none.
int cp437_byte_of(const std::string& utf8)
{
    const std::vector<std::string>& upper = cp437_upper();
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (upper[i] == utf8) return static_cast<int>(0x80 + i);
    return '?';
}

std::string latin1_as_utf8(unsigned char byte)
{
    return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST(KeyDecoder, EveryCharacterOfCodePage437sUpperHalfGivesItsByte)
{
    const std::vector<std::string>& upper = cp437_upper();
    for (std::size_t i = 0; i < upper.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(upper[i]));
        const int byte = static_cast<int>(0x80 + i);
        EXPECT_EQ(decode(upper[i]), (std::vector<Press>{{0, 0, byte}}));
    }
}

// Each byte 0x80-0xFF as the first of a character, followed by second bytes at the limits of
// the continuation range: one character when the pair is well-formed UTF-8 (the Unicode
// standard's table of well-formed byte sequences, with 0x80 for any later byte), else the first
// byte alone as Latin-1, the second starting the next key. Overlong forms (C0, C1, E0 80-9F,
// F0 80-8F), surrogates (ED A0-BF) and code points past U+10FFFF (F4 90-BF, F5-FF) are not UTF-8.
// The 8-bit DCS, SOS, OSC, PM and APC followed by a byte open a control string instead; the
// 8-bit CSI followed by a byte no CSI holds is its Latin-1 control like any other.
TEST(KeyDecoder, Utf8LeadBytesAcrossTheirRangesAndOverlongForms)
{
    constexpr int string_introducers[] = {0x90, 0x98, 0x9D, 0x9E, 0x9F};
    struct Lead {
        int first, last;        // lead bytes
        int length;             // of the whole character
        int second_low, second_high;  // what the second byte may be
    };
    constexpr Lead well_formed[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second : {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF}) {
            int length = 1;
            for (const Lead& range : well_formed)
                if (lead >= range.first && lead <= range.last && second >= range.second_low &&
                    second <= range.second_high)
                    length = range.length;
            std::string bytes{static_cast<char>(lead), static_cast<char>(second)};
            if (length > 2) bytes += std::string(static_cast<std::size_t>(length - 2), '\x80');
            SCOPED_TRACE(testing::PrintToString(bytes));
            KeyDecoder decoder;
            const DecodeResult result = decode_all(decoder, bytes);
            if (std::ranges::find(string_introducers, lead) != std::end(string_introducers)) {
                EXPECT_EQ(result.status, DecodeStatus::more);
                EXPECT_EQ(result.consumed, bytes.size());
                EXPECT_EQ(decoder.state, DecoderState::string);
                continue;
            }
            const int expected = length == 1 ? cp437_byte_of(latin1_as_utf8(static_cast<unsigned char>(lead)))
                                             : cp437_byte_of(bytes);
            EXPECT_EQ(result.status, DecodeStatus::key);
            EXPECT_EQ(result.consumed, static_cast<std::size_t>(length));
            EXPECT_EQ(press_of(result.key), (Press{0, 0, expected}));
        }
    }
}

TEST(KeyDecoder, DropsAnOverlongSequenceWithinItsFixedBuffer)
{
    const std::string overlong = "\x1b[" + std::string(100000, '1') + "~x";
    const std::vector<Press> presses = decode(overlong);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].character, 'x');
}

TEST(KeyDecoder, ByteThatCutsASequenceShortStartsTheNextKey)
{
    // CSI cut by ESC: the ESC begins Alt+x
    EXPECT_EQ(decode("\x1b[1;2\x1bx"), (std::vector<Press>{{0x2D, A, 'x'}}));
    // CSI cut by a control byte: dropped, the byte is its own key
    EXPECT_EQ(decode("\x1b[1\r"), (std::vector<Press>{{0x1C, 0, 13}}));
    // 8-bit CSI followed by a byte no CSI holds: a Latin-1 control, then that key
    EXPECT_EQ(decode("\x9b\r"), (std::vector<Press>{{0, 0, '?'}, {0x1C, 0, 13}}));
    EXPECT_EQ(decode("\x9b\x1b[A"), (std::vector<Press>{{0, 0, '?'}, {0x48, E, 0}}));
    EXPECT_EQ(decode("\x8f\r"), (std::vector<Press>{{0, 0, '?'}, {0x1C, 0, 13}}));
    EXPECT_EQ(decode("\x8f;"), (std::vector<Press>{{0, 0, '?'}, {0x27, 0, ';'}}));
    // DEL is past the final bytes: it cuts a CSI or SS3 short and is Backspace
    EXPECT_EQ(decode("\x1b[1\x7f"), (std::vector<Press>{{0x0E, 0, 8}}));
    EXPECT_EQ(decode("\x1bO\x7f"), (std::vector<Press>{{0x0E, 0, 8}}));
    // ESC [ is no 8-bit CSI: cut short at once, it is dropped and gives no Latin-1 control
    EXPECT_EQ(decode("\x1b[\r"), (std::vector<Press>{{0x1C, 0, 13}}));
    EXPECT_EQ(decode("\x1b[\x1b[A"), (std::vector<Press>{{0x48, E, 0}}));
    // a UTF-8 lead byte not followed by a continuation: Latin-1, then the next key
    EXPECT_EQ(decode("\xe9x"), (std::vector<Press>{{0, 0, 130}, {0x2D, 0, 'x'}}));
    // ESC ESC ESC: Alt+Esc, then a fresh Esc
    EXPECT_EQ(decode("\x1b\x1b\x1b"), (std::vector<Press>{{0x01, A, 27}, {0x01, 0, 27}}));
    // CSI with a parameter cut by ESC: dropped, the ESC is the Esc key once the wait runs out
    EXPECT_EQ(decode("\x1b[1\x1b"), (std::vector<Press>{{0x01, 0, 27}}));
}

TEST(KeyDecoder, StopsAtTheFirstKeyAndLeavesTheRest)
{
    KeyDecoder decoder;
    const std::string bytes = "\x1b[Axy";
    const DecodeResult result = decode_all(decoder, bytes);
    EXPECT_EQ(result.status, DecodeStatus::key);
    EXPECT_EQ(result.consumed, 3u);
}

// Feeds single bytes at the given times; returns the presses.
std::vector<Press> decode_timed(const std::vector<std::pair<char, std::uint64_t>>& bytes)
{
    KeyDecoder decoder;
    std::vector<Press> presses;
    std::uint64_t last = 0;
    for (auto [byte, at] : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        for (;;) {
            const DecodeResult result = decode_key(decoder, &b, 1, at);
            if (result.status == DecodeStatus::key) presses.push_back(press_of(result.key));
            if (result.consumed == 1) break;
        }
        last = at;
    }
    const DecodeResult result = decode_key(decoder, nullptr, 0, last + esc_wait_ms);
    if (result.status == DecodeStatus::key) presses.push_back(press_of(result.key));
    return presses;
}

TEST(KeyDecoder, SequenceBytesMayPauseJustUnderTheWait)
{
    const std::uint64_t gap = esc_wait_ms - 1;
    EXPECT_EQ(decode_timed({{'\x1b', 100}, {'[', 100 + gap}, {'A', 100 + 2 * gap}}),
              (std::vector<Press>{{0x48, E, 0}}));
}

TEST(KeyDecoder, EscFollowedByAByteAfterTheWaitIsEscThenThatKey)
{
    EXPECT_EQ(decode_timed({{'\x1b', 100}, {'[', 100 + esc_wait_ms}}),
              (std::vector<Press>{{0x01, 0, 27}, {0x1A, 0, '['}}));
    EXPECT_EQ(decode_timed({{'\x1b', 100}, {'[', 101}, {'A', 101 + esc_wait_ms}}),
              (std::vector<Press>{{0x1A, A, '['}, {0x1E, S, 'A'}}));
    // a sequence with parameters that never ends is dropped whole; what comes after the wait
    // is a key of its own
    EXPECT_EQ(decode_timed({{'\x1b', 100}, {'[', 100}, {'1', 100}, {'x', 100 + esc_wait_ms}}),
              (std::vector<Press>{{0x2D, 0, 'x'}}));
    EXPECT_EQ(decode_timed({{'\x1b', 100}, {'[', 100}, {'1', 100}, {'\x1b', 100 + esc_wait_ms}}),
              (std::vector<Press>{{0x01, 0, 27}}));
}

// CSI M is st's Ctrl+Delete unless the three bytes of an X10 mouse report (each 0x20 or above)
// follow within the wait; a control byte or ESC cuts it, and a cut report is dropped.
TEST(KeyDecoder, CsiMIsCtrlDeleteUnlessAMouseReportFollowsAtOnce)
{
    const std::uint64_t wait = esc_wait_ms;
    const Press ctrl_delete{0x53, E | C, 0};
    const struct {
        const char* what;
        std::vector<std::pair<char, std::uint64_t>> bytes;
        std::vector<Press> presses;
    } cases[] = {
        {"a key typed after the wait",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {'a', 100 + wait}},
         {ctrl_delete, {0x1E, 0, 'a'}}},
        {"a report's bytes just under the wait apart",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {' ', 100 + wait - 1}, {'!', 100 + wait - 1},
          {'!', 100 + 2 * wait - 2}, {'x', 100 + 2 * wait - 2}},
         {{0x2D, 0, 'x'}}},
        {"a report cut short by the wait: Ctrl+Delete, the byte taken for the report lost",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {' ', 100}, {'!', 100 + wait}},
         {ctrl_delete, {0x02, S, '!'}}},
        {"Enter at once", {{'\x1b', 100}, {'[', 100}, {'M', 100}, {'\r', 100}},
         {ctrl_delete, {0x1C, 0, 13}}},
        {"Up at once",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {'\x1b', 100}, {'[', 100}, {'A', 100}},
         {ctrl_delete, {0x48, E, 0}}},
        {"a report cut by Enter",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {' ', 100}, {'\r', 100}},
         {ctrl_delete, {0x1C, 0, 13}}},
        {"a report cut by the last control byte, Ctrl+-",
         {{'\x1b', 100}, {'[', 100}, {'M', 100}, {' ', 100}, {'\x1f', 100}},
         {ctrl_delete, {0x0C, C, 0x1F}}},
        {"with Alt", {{'\x1b', 100}, {'\x1b', 100}, {'[', 100}, {'M', 100}},
         {{0x53, E | C | A, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_timed(c.bytes), c.presses);
    }
}

// A control string is passed over to its terminator, or until its bytes pause for the wait: a
// key typed after a pause is never taken into a string that did not end.
TEST(KeyDecoder, ControlStringEndsAtItsTerminatorOrAtAPause)
{
    const std::uint64_t wait = esc_wait_ms;
    const Press x{0x2D, 0, 'x'};
    const auto bytes_at = [](const std::string& text, std::uint64_t at) {
        std::vector<std::pair<char, std::uint64_t>> bytes;
        for (char c : text) bytes.push_back({c, at});
        return bytes;
    };
    const auto join = [](std::vector<std::pair<char, std::uint64_t>> a,
                         const std::vector<std::pair<char, std::uint64_t>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::string reply = "\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\";
    const struct {
        const char* what;
        std::vector<std::pair<char, std::uint64_t>> bytes;
        std::vector<Press> presses;
    } cases[] = {
        {"a key long after the string", join(bytes_at(reply, 100), bytes_at("x", 600)), {x}},
        {"a key right after the string, at once", bytes_at(reply + "x", 100), {x}},
        {"ST split: ESC, then \\ just under the wait later",
         join(bytes_at("\x1b]11;?\x1b", 100), bytes_at("\\x", 100 + wait - 1)), {x}},
        {"8-bit ST in a later read, just under the wait",
         join(bytes_at("\x9d" "11;?", 100), bytes_at("\x9cx", 100 + wait - 1)), {x}},
        {"body bytes just under the wait apart",
         {{'\x1b', 100}, {']', 100}, {'a', 100 + wait - 1}, {'b', 100 + 2 * wait - 2},
          {'\x1b', 100 + 3 * wait - 3}, {'\\', 100 + 3 * wait - 3}, {'x', 100 + 3 * wait - 3}},
         {x}},
        {"never ended: the key after the pause is read",
         join(bytes_at("\x1b]11;rgb:1e1e", 100), bytes_at("x", 100 + wait)), {x}},
        {"never ended, 8-bit", join(bytes_at("\x90" "1$r", 100), bytes_at("x", 100 + wait)), {x}},
        {"ended by the pause just after its ESC: the \\ that comes later is a key",
         join(bytes_at("\x1b]11;?\x1b", 100), bytes_at("\\", 100 + wait)), {{0x2B, 0, '\\'}}},
        {"an ESC in the body ends it and begins the next key",
         bytes_at("\x1b]11;rgb:1e1e\x1b[A", 100), {{0x48, E, 0}}},
        {"an ESC in the body, then a character: Alt with it",
         bytes_at("\x1bP1$r\x1bx", 100), {{0x2D, A, 'x'}}},
        {"an ESC in the body, then another string", bytes_at("\x1b]1\x1b]2\x07x", 100), {x}},
        {"an introducer followed by a byte within the wait opens a string",
         join(join(bytes_at("\x1b]", 100), bytes_at("y", 100 + wait - 1)), bytes_at("x", 100 + 2 * wait)),
         {x}},
        {"an introducer followed by a byte after the wait is Alt with its key",
         join(bytes_at("\x1b]", 100), bytes_at("x", 100 + wait)), {{0x1B, A, ']'}, x}},
        {"an 8-bit introducer alone, then a key after the wait",
         join(bytes_at("\x9f", 100), bytes_at("x", 100 + wait)), {{0, 0, '?'}, x}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_timed(c.bytes), c.presses);
    }
}

// What the string took leaves the rest of the burst alone: the key after it ends the read,
// and the bytes after the key are not taken.
TEST(KeyDecoder, PassesOverAStringAndStopsAtTheKeyAfterIt)
{
    const std::string bytes = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\qls\r";
    KeyDecoder decoder;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    DecodeResult result{};
    do {
        result = decode_key(decoder, data + at, bytes.size() - at, 0);
        at += result.consumed;
    } while (result.status != DecodeStatus::key && at < bytes.size());
    ASSERT_EQ(result.status, DecodeStatus::key);
    EXPECT_EQ(press_of(result.key), (Press{0x10, 0, 'q'}));
    EXPECT_EQ(bytes.substr(at), "ls\r");
}

// A string of any length keeps nothing of its body.
TEST(KeyDecoder, PassesOverALongStringWithinItsFixedState)
{
    const std::string long_reply = "\x1b]52;c;" + std::string(1 << 20, 'A') + "\x07x";
    EXPECT_EQ(decode(long_reply), (std::vector<Press>{{0x2D, 0, 'x'}}));
}

// ESC ESC takes only its own two bytes and the key after them; a third ESC is read to tell.
TEST(KeyDecoder, EscEscTakesTheNextKeyWithAlt)
{
    KeyDecoder decoder;
    const std::string bytes = "\x1b\x1bxyz";
    const DecodeResult result = decode_all(decoder, bytes);
    EXPECT_EQ(result.status, DecodeStatus::key);
    EXPECT_EQ(press_of(result.key), (Press{0x2D, A, 'x'}));
    EXPECT_EQ(result.consumed, 3u);
}

TEST(KeyDecoder, SaysHowLongToWaitForTheNextByte)
{
    KeyDecoder decoder;
    EXPECT_EQ(decoder_wait_ms(decoder, 500), -1);
    const unsigned char esc = 0x1B;
    EXPECT_EQ(decode_key(decoder, &esc, 1, 500).status, DecodeStatus::more);
    EXPECT_EQ(decoder_wait_ms(decoder, 500), esc_wait_ms);
    EXPECT_EQ(decoder_wait_ms(decoder, 510), esc_wait_ms - 10);
    EXPECT_EQ(decoder_wait_ms(decoder, 500 + esc_wait_ms + 7), 0);
    EXPECT_EQ(decode_key(decoder, nullptr, 0, 500 + esc_wait_ms - 1).status, DecodeStatus::more);
    const DecodeResult esc_key = decode_key(decoder, nullptr, 0, 500 + esc_wait_ms);
    EXPECT_EQ(esc_key.status, DecodeStatus::key);
    EXPECT_EQ(press_of(esc_key.key), (Press{0x01, 0, 27}));
    EXPECT_EQ(decoder_wait_ms(decoder, 600), -1);
}

}  // namespace
