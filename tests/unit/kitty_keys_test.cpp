// Keys reported by the kitty keyboard protocol and by xterm's modifyOtherKeys.
#include <gtest/gtest.h>

#include <string>

#include "decoder_test_support.h"

namespace {

using namespace decoder_test;

struct Case {
    const char* bytes;
    WORD scan_code;
    DWORD state;
    int character;
};

const Case cases[] = {
    // text keys: the character from the key, Shift, Caps Lock, or the reported text
    {"\x1b[97u", 0x1E, 0, 'a'},
    {"\x1b[97;2u", 0x1E, S, 'A'},
    {"\x1b[97:65;2u", 0x1E, S, 'A'},
    {"\x1b[97;2;65u", 0x1E, S, 'A'},
    {"\x1b[97;65u", 0x1E, CAPS, 'A'},
    {"\x1b[97;66u", 0x1E, S | CAPS, 'a'},
    {"\x1b[49;2u", 0x02, S, '!'},
    {"\x1b[32u", 0x39, 0, ' '},
    {"\x1b[233u", 0, 0, 130},                       // é on a layout that has the key
    {"\x1b[1092::97u", 0x1E, 0, '?'},               // ф, on the key where US has a
    {"\x1b[97;;97:98:99:100:101:102:103:104:105u", 0x1E, 0, 'a'},  // a text of nine code points
    // the longest report kept whole: each number at its widest, a text of eight code points
    {"\x1b[0000097:0000065:0000097;002:1;"
     "0000065:0000066:0000067:0000068:0000069:0000070:0000071:0000072u", 0x1E, S, 'A'},
    {"\x1b[97;1;97:98:99u", 0x1E, 0, 'a'},          // text of several characters
    {"\x1b[97;1;97:98:99:100u", 0x1E, 0, 'a'},      // more than the three kept
    {"\x1b[1114111u", 0, 0, '?'},                   // the last code point, U+10FFFF
    // Ctrl and Alt: control characters where Windows types them, else 0 and the tables
    {"\x1b[99;5u", 0x2E, C, 3},
    {"\x1b[99;6u", 0x2E, C | S, 3},
    {"\x1b[1092::97;5u", 0x1E, C, 1},
    {"\x1b[91;5u", 0x1A, C, 27},
    {"\x1b[49;5u", 0x02, C, 0},                     // Ctrl+1
    {"\x1b[50;5u", 0x03, C, 0},                     // Ctrl+2
    {"\x1b[54;6u", 0x07, C | S, 0x1E},              // Ctrl+^
    {"\x1b[32;5u", 0x39, C, 0},                     // Ctrl+Space, captured from kitty 0.26
    {"\x1b[54;5u", 0x07, C, 0},                     // Ctrl+6, captured from kitty 0.26
    {"\x1b[113;3u", 0x10, A, 'q'},
    // Super (bit 8) has no flag on Windows: read in the column of the other modifiers
    {"\x1b[99;9u", 0x2E, 0, 'c'},                   // Super+c, captured from kitty 0.26
    {"\x1b[99;13u", 0x2E, C, 3},                    // Ctrl+Super+c, captured
    {"\x1b[113;11u", 0x10, A, 'q'},                 // Alt+Super+q
    {"\x1b[13;13u", 0x1C, C, 10},                   // Ctrl+Super+Enter
    {"\x1b[113;33u", 0x10, A, 'q'},                 // Meta is Alt
    {"\x1b[113;17u", 0x10, 0, 'q'},                 // Hyper is ignored too
    {"\x1b[99;7u", 0x2E, C | A, 0},                 // Ctrl+Alt+c
    {"\x1b[92;3u", 0x2B, A, '\\'},
    // Esc, Enter, Tab, Backspace
    {"\x1b[27u", 0x01, 0, 27},
    {"\x1b[27;3u", 0x01, A, 27},
    {"\x1b[13u", 0x1C, 0, 13},
    {"\x1b[13;2u", 0x1C, S, 13},
    {"\x1b[13;5u", 0x1C, C, 10},
    {"\x1b[9u", 0x0F, 0, 9},
    {"\x1b[9;2u", 0x0F, S, 9},
    {"\x1b[9;5u", 0x0F, C, 0},
    {"\x1b[127u", 0x0E, 0, 8},
    {"\x1b[127;5u", 0x0E, C, 127},
    // modifier and lock keys alone: their own scan codes, which give no code
    {"\x1b[57441;2u", 0x2A, S, 0},
    {"\x1b[57447;2u", 0x36, S, 0},
    {"\x1b[57442;5u", 0x1D, C, 0},
    {"\x1b[57448;5u", 0x1D, E | RIGHT_CTRL_PRESSED, 0},
    {"\x1b[57443;3u", 0x38, A, 0},
    {"\x1b[57449;3u", 0x38, E | RIGHT_ALT_PRESSED, 0},
    {"\x1b[57358;65u", 0x3A, CAPS, 0},
    {"\x1b[57360;129u", 0x45, E | NUM, 0},
    {"\x1b[57359u", 0x46, 0, 0},
    {"\x1b[57361u", 0x37, E, 0},                    // Print Screen
    // keypad: its own scan codes, enhanced only for Enter and /; every key of the protocol's
    // keypad range (57399-57427) at least once
    {"\x1b[57419u", 0x48, 0, 0},                    // keypad 8, Num Lock off
    {"\x1b[57419;2u", 0x48, S, 0},
    {"\x1b[57419;5u", 0x48, C, 0},
    {"\x1b[57419;3u", 0x48, A, 0},
    {"\x1b[57417u", 0x4B, 0, 0},                    // keypad Left
    {"\x1b[57418u", 0x4D, 0, 0},                    // keypad Right
    {"\x1b[57420u", 0x50, 0, 0},                    // keypad Down
    {"\x1b[57421u", 0x49, 0, 0},                    // keypad Page Up
    {"\x1b[57422u", 0x51, 0, 0},                    // keypad Page Down
    {"\x1b[57423u", 0x47, 0, 0},                    // keypad Home
    {"\x1b[57424u", 0x4F, 0, 0},                    // keypad End
    {"\x1b[57425u", 0x52, 0, 0},                    // keypad Insert
    {"\x1b[57426u", 0x53, 0, 0},                    // keypad Delete
    {"\x1b[57427u", 0x4C, 0, 0},                    // keypad Begin
    {"\x1b[57407;129u", 0x48, NUM, '8'},            // keypad 8, Num Lock on
    {"\x1b[57399;129;48u", 0x52, NUM, '0'},
    {"\x1b[57400;129u", 0x4F, NUM, '1'},
    {"\x1b[57401;129u", 0x50, NUM, '2'},
    {"\x1b[57402;129u", 0x51, NUM, '3'},
    {"\x1b[57403;129u", 0x4B, NUM, '4'},
    {"\x1b[57404;129u", 0x4C, NUM, '5'},
    {"\x1b[57405;129u", 0x4D, NUM, '6'},
    {"\x1b[57406;129u", 0x47, NUM, '7'},
    {"\x1b[57408;129u", 0x49, NUM, '9'},
    {"\x1b[57409u", 0x53, 0, '.'},
    {"\x1b[57416;129u", 0x53, NUM, ','},            // keypad separator
    {"\x1b[57410u", 0x35, E, '/'},
    {"\x1b[57411u", 0x37, 0, '*'},
    {"\x1b[57412u", 0x4A, 0, '-'},
    {"\x1b[57413u", 0x4E, 0, '+'},
    {"\x1b[57414u", 0x1C, E, 13},
    {"\x1b[57414;5u", 0x1C, E | C, 10},
    {"\x1b[57415u", 0x59, 0, '='},
    // the protocol's legacy-compatible forms
    {"\x1b[1;5A", 0x48, E | C, 0},
    {"\x1b[1;3H", 0x47, E | A, 0},
    {"\x1b[13~", 0x3D, 0, 0},                       // F3
    {"\x1b[1;2P", 0x3B, S, 0},
    {"\x1b[3;129~", 0x53, E | NUM, 0},              // Delete, Num Lock on
    {"\x1b[24;65~", 0x58, CAPS, 0},
    // xterm's modifyOtherKeys; bit 8 is xterm's Meta there, taken as Alt
    {"\x1b[27;5;99~", 0x2E, C, 3},
    {"\x1b[27;9;97~", 0x1E, A, 'a'},                // Meta+a
    {"\x1b[27;13;99~", 0x2E, C | A, 0},             // Ctrl+Meta+c
    // captured from xterm 379 with modifyOtherKeys 2 (CSI > 4;2 m), default resources
    {"\x1b[27;5;49~", 0x02, C, 0},                  // Ctrl+1
    {"\x1b[27;5;9~", 0x0F, C, 0},                   // Ctrl+Tab
    {"\x1b[27;6;9~", 0x0F, C | S, 0},               // Ctrl+Shift+Tab
    {"\x1b[27;5;13~", 0x1C, C, 10},                 // Ctrl+Enter
    {"\x1b[27;2;13~", 0x1C, S, 13},                 // Shift+Enter
    {"\x1b[27;6;13~", 0x1C, C | S, 10},             // Ctrl+Shift+Enter
    {"\x1b[27;6;65~", 0x1E, C | S, 1},              // Ctrl+Shift+a
    {"\x1b[27;6;67~", 0x2E, C | S, 3},              // Ctrl+Shift+c
    {"\x1b[27;5;97~", 0x1E, C, 1},                  // Ctrl+a
    {"\x1b[27;3;97~", 0x1E, A, 'a'},                // Alt+a
    {"\x1b[27;4;65~", 0x1E, S | A, 'A'},            // Alt+Shift+a
    {"\x1b[27;7;97~", 0x1E, C | A, 0},              // Ctrl+Alt+a
    {"\x1b[27;7;49~", 0x02, C | A, 0},              // Ctrl+Alt+1
    {"\x1b[27;3;49~", 0x02, A, '1'},                // Alt+1
    {"\x1b[27;5;32~", 0x39, C, 0},                  // Ctrl+Space
    {"\x1b[27;2;32~", 0x39, S, ' '},                // Shift+Space
    {"\x1b[27;5;54~", 0x07, C, 0},                  // Ctrl+6
    {"\x1b[27;6;94~", 0x07, C | S, 0x1E},           // Ctrl+Shift+6
    {"\x1b[27;5;50~", 0x03, C, 0},                  // Ctrl+2
    {"\x1b[27;6;64~", 0x03, C | S, 0},              // Ctrl+Shift+2
    {"\x1b[27;5;45~", 0x0C, C, 0x1F},               // Ctrl+-
    {"\x1b[27;5;91~", 0x1A, C, 0x1B},               // Ctrl+[
    {"\x1b[27;5;92~", 0x2B, C, 0x1C},               // Ctrl+backslash
    {"\x1b[27;5;61~", 0x0D, C, 0},                  // Ctrl+=
    {"\x1b[27;3;27~", 0x01, A, 27},                 // Alt+Esc
    {"\x1b[27;3;127~", 0x0E, A, 8},                 // Alt+Backspace
    {"\x1b[27;5;8~", 0x0E, C, 0x7F},                // Ctrl+Backspace, Backspace sending BS
    {"\x1b[27;2;8~", 0x0E, S, 8},                   // Shift+Backspace, Backspace sending BS
    {"\x1b[27;3;9~", 0x0F, A, 9},                   // Alt+Tab
    {"\x1b[27;2;9~", 0x0F, S, 9},
    // captured from tmux 3.3a with extended-keys on, in xterm, after CSI > 4;2 m
    {"\x1b[49;5u", 0x02, C, 0},                     // Ctrl+1
    {"\x1b[9;5u", 0x0F, C, 0},                      // Ctrl+Tab
    {"\x1b[13;5u", 0x1C, C, 10},                    // Ctrl+Enter
    {"\x1b[13;2u", 0x1C, S, 13},                    // Shift+Enter
    {"\x1b[13;6u", 0x1C, C | S, 10},                // Ctrl+Shift+Enter
    {"\x1b[45;5u", 0x0C, C, 0x1F},                  // Ctrl+-
    {"\x1b[59;5u", 0x27, C, 0},                     // Ctrl+;
    {"\x1b[49;7u", 0x02, C | A, 0},                 // Ctrl+Alt+1
};

TEST(KittyKeys, EachReportBecomesTheWindowsKeyPress)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const AtOnce r = decode_at_once(c.bytes);
        EXPECT_TRUE(r.complete);
        if (!r.complete) continue;
        EXPECT_EQ(r.press, (Press{c.scan_code, c.state, c.character}));
    }
}

TEST(KittyKeys, EventTypesGivePressesAndReleases)
{
    EXPECT_TRUE(decode_at_once("\x1b[97;1:1u").press.down);
    EXPECT_TRUE(decode_at_once("\x1b[97;1:2u").press.down);   // repeat
    EXPECT_FALSE(decode_at_once("\x1b[97;1:3u").press.down);  // release
    EXPECT_TRUE(decode_at_once("\x1b[1;1:2A").press.down);    // repeat
    EXPECT_FALSE(decode_at_once("\x1b[1;1:3A").press.down);
    EXPECT_FALSE(decode_at_once("\x1b[5;1:3~").press.down);
    EXPECT_TRUE(decode_at_once("\x1b[97;1:3u").complete);
    EXPECT_TRUE(decode_at_once("\x1b[1;1:3R").complete);  // F3's release is no position report
}

TEST(KittyKeys, KeysWithoutAScanCodeAndMalformedReportsGiveNothing)
{
    for (const char* bytes : {
             "\x1b[57376u",        // F13
             "\x1b[57398;5u",      // F35
             "\x1b[57428u",        // media play
             "\x1b[57444;9u",      // left Super
             "\x1b[57446;33u",     // left Meta
             "\x1b[57451u",        // right Hyper
             "\x1b[63743u",        // unassigned functional key
             "\x1b[0u",            // no key
             "\x1b[1114112u",      // beyond Unicode
             "\x1b[97;1;2;3u",     // four fields
             "\x1b[97:1:2:3u",     // four subfields
             "\x1b[97;5:1:2:3u",
             "\x1b[27;5~",         // modifyOtherKeys without its code
             "\x1b[1234567890123456789012345678901234567890u",  // overlong
             "\x1b[00000097:0000065:0000097;002:1;"  // one byte longer than the longest kept
             "0000065:0000066:0000067:0000068:0000069:0000070:0000071:0000072u",
         }) {
        KeyDecoder decoder;
        const std::string b = std::string(bytes) + "x";
        const DecodeResult first = decode_all(decoder, b);
        EXPECT_EQ(first.status, DecodeStatus::dropped) << testing::PrintToString(bytes);
        EXPECT_EQ(first.consumed, b.size() - 1) << testing::PrintToString(bytes);
    }
}

TEST(KittyKeys, EscIsCompleteWithoutAnyWait)
{
    KeyDecoder decoder;
    const std::string esc = "\x1b[27u";
    const DecodeResult result = decode_all(decoder, esc);
    EXPECT_EQ(result.status, DecodeStatus::key);
    EXPECT_EQ(result.consumed, esc.size());
    EXPECT_EQ(decoder_wait_ms(decoder, 0), -1) << "nothing left pending";
}

}  // namespace
