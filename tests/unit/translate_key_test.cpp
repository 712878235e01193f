// The codes of key presses without a character, checked against the documented key tables
// (scan code, modifier column) rather than against the code's own tables, and the records of
// key releases. The cases live in key_cases.txt, which the emulated run of plovark.exe checks
// as well.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/translate_key.h"
#include "key_decoder.h"

namespace {

// One "press" line. The expected code is kept as the file gives it, so no_code stands for a press
// that yields nothing, which is different from a code of 0.
struct Press {
    std::string key;
    WORD scan_code;
    DWORD state;
    int code;
};

struct Row {
    std::string key;
    WORD scan_code;
    std::array<int, 4> codes;  // plain, shift, ctrl, alt
};

// A key release, and the terminal report that stands for it.
struct Release {
    // The key name is the last thing on a line, so it may contain spaces; the fields before it may
    // not, since they are read with >>.
    std::string key;
    WORD scan_code;
    DWORD state;
    int character;
    std::string report;
};

struct Cases {
    std::vector<Row> normal;
    std::vector<Row> enhanced;
    std::vector<Press> presses;
    std::vector<Release> releases;
    std::vector<std::string> bad_lines;
};

// Base 0 lets the file write codes in decimal or hex: "27" and "0x1B" both give 27. A leading zero
// means octal, so "010" would give 8.
int parse_code(const std::string& text)
{
    return text == "-" ? no_code : static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

// Flag names joined by '+'; 0xFFFFFFFF for an unknown name.
DWORD parse_state(const std::string& text)
{
    struct Flag {
        const char* name;
        DWORD value;
    };
    constexpr Flag flags[] = {
        {"P", 0},
        {"S", SHIFT_PRESSED},
        {"C", LEFT_CTRL_PRESSED},
        {"RC", RIGHT_CTRL_PRESSED},
        {"A", LEFT_ALT_PRESSED},
        {"RA", RIGHT_ALT_PRESSED},
        {"E", ENHANCED_KEY},
        {"NUM", NUMLOCK_ON},
        {"CAPS", CAPSLOCK_ON},
        {"SCROLL", SCROLLLOCK_ON},
    };
    // Flags are OR-ed together, so order and repeats don't matter: "E+RC" gives ENHANCED_KEY |
    // RIGHT_CTRL_PRESSED. "P" adds nothing and serves as the name for no modifiers.
    DWORD state = 0;
    std::istringstream names(text);
    for (std::string name; std::getline(names, name, '+');) {
        bool known = false;
        for (const Flag& flag : flags) {
            if (name != flag.name) continue;
            state |= flag.value;
            known = true;
        }
        // One unknown name discards the whole state, so a misspelt flag can't pass as a smaller
        // set of modifiers.
        if (!known) return 0xFFFFFFFF;
    }
    return state;
}

// Takes what is left after the >> reads, so it must be called last for a line. Without std::ws the
// name would keep the blank that separates it from the last field.
std::string rest_of(std::istringstream& line)
{
    std::string rest;
    std::getline(line >> std::ws, rest);
    return rest;
}

Cases read_cases()
{
    Cases cases;
    std::ifstream file(KEY_CASES_FILE);
    // An unopened file is recorded as a bad line. The loop below then reads nothing, and
    // CaseFileReadsWhole reports the failure.
    if (!file) cases.bad_lines.push_back("cannot open " KEY_CASES_FILE);
    for (std::string text; std::getline(file, text);) {
        std::istringstream line(text);
        std::string kind, scan;
        // The extraction fails on an empty or blank line, which is skipped before kind[0] is
        // looked at.
        if (!(line >> kind) || kind[0] == '#') continue;
        line >> scan;
        const auto scan_code = static_cast<WORD>(std::strtol(scan.c_str(), nullptr, 0));
        if (kind == "normal" || kind == "enhanced") {
            std::array<std::string, 4> codes;
            line >> codes[0] >> codes[1] >> codes[2] >> codes[3];
            Row row{"", scan_code, {}};
            for (std::size_t column = 0; column < codes.size(); ++column)
                row.codes[column] = parse_code(codes[column]);
            row.key = rest_of(line);
            (kind == "normal" ? cases.normal : cases.enhanced).push_back(row);
        } else if (kind == "press") {
            std::string state, code;
            line >> state >> code;
            cases.presses.push_back({"", scan_code, parse_state(state), parse_code(code)});
            cases.presses.back().key = rest_of(line);
        } else if (kind == "release") {
            std::string state, character, spelled, report;
            line >> state >> character >> spelled;
            // Turns the two characters \e into one ESC byte and copies the rest: the ten
            // characters \e[97;1:3u become nine bytes. The extra step of at passes over the e,
            // which would otherwise be copied too.
            for (std::size_t at = 0; at < spelled.size(); ++at) {
                const bool esc = spelled.compare(at, 2, "\\e") == 0;
                report += esc ? '\x1b' : spelled[at];
                at += esc ? 1 : 0;
            }
            cases.releases.push_back({"", scan_code, parse_state(state),
                                      static_cast<int>(std::strtol(character.c_str(), nullptr, 0)),
                                      report});
            cases.releases.back().key = rest_of(line);
        } else {
            // The whole line is kept so that a misspelt kind shows up in the test's message
            // instead of silently losing a case.
            cases.bad_lines.push_back(text);
        }
    }
    return cases;
}

const Cases& cases()
{
    // Read once, on the first call, and shared by the tests, so they can run alone or in any order
    // and references into it stay valid.
    static const Cases all = read_cases();
    return all;
}

// The zeroed record leaves the character at 0, so the result depends on the scan code and state
// alone.
int code_of(WORD scan_code, DWORD state)
{
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wVirtualScanCode = scan_code;
    key.dwControlKeyState = state;
    return translate_key(key);
}

// The other tests loop over the rows and would pass on empty lists, so the counts here are what
// shows that there was something to check.
TEST(TranslateKey, CaseFileReadsWhole)
{
    // The message is evaluated only when the expectation fails, that is, when front() exists.
    EXPECT_TRUE(cases().bad_lines.empty()) << cases().bad_lines.front();
    // 89 rows cover scan codes 0 to 0x58 (88). The loop below compares each row's position with
    // its scan code, so a missing, repeated or misplaced row is caught.
    ASSERT_EQ(cases().normal.size(), 89u);
    for (std::size_t scan = 0; scan < cases().normal.size(); ++scan)
        EXPECT_EQ(cases().normal[scan].scan_code, scan) << "normal-key rows by scan code";
    EXPECT_EQ(cases().enhanced.size(), 12u);
    EXPECT_GT(cases().presses.size(), 100u);
    // 0xFFFFFFFF is parse_state's mark for an unknown flag name; used as a state it would set
    // every modifier at once.
    for (const Press& press : cases().presses) EXPECT_NE(press.state, 0xFFFFFFFF) << press.key;
    EXPECT_GT(cases().releases.size(), 0u);
    for (const Release& release : cases().releases)
        EXPECT_NE(release.state, 0xFFFFFFFF) << release.key;
}

// Each release row is the record its terminal report decodes to, marked released: the record
// that the emulated exe checks is passed over.
TEST(TranslateKey, ReleaseRowsAreTheRecordsTheirReportsDecodeTo)
{
    for (const Release& c : cases().releases) {
        SCOPED_TRACE(c.key);
        // A fresh decoder for each row, so nothing pending from one report can affect the next.
        KeyDecoder decoder;
        const DecodeResult result =
            decode_key(decoder, reinterpret_cast<const unsigned char*>(c.report.data()),
                       c.report.size(), 0);
        EXPECT_EQ(result.status, DecodeStatus::key);
        EXPECT_EQ(result.consumed, c.report.size());
        EXPECT_FALSE(result.key.bKeyDown);
        EXPECT_EQ(result.key.wVirtualScanCode, c.scan_code);
        EXPECT_EQ(result.key.dwControlKeyState, c.state);
        // CHAR is signed by default, so a byte such as 130 would compare as -126 without the cast.
        EXPECT_EQ(static_cast<unsigned char>(result.key.uChar.AsciiChar), c.character);
    }
}

TEST(TranslateKey, GivesTheTablesCodeForEachModifierColumn)
{
    for (const Press& c : cases().presses) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(code_of(c.scan_code, c.state), c.code);
    }
}

TEST(TranslateKey, GivesEveryCellOfBothTablesWithLeftAndRightModifiers)
{
    // Each column with the flags that choose it: plain, shift, left and right ctrl and alt.
    constexpr std::array<std::array<DWORD, 2>, 4> column_states = {{
        {0, 0},
        {SHIFT_PRESSED, SHIFT_PRESSED},
        {LEFT_CTRL_PRESSED, RIGHT_CTRL_PRESSED},
        {LEFT_ALT_PRESSED, RIGHT_ALT_PRESSED},
    }};
    // The flag is added to each state so that the same scan code is looked up as an enhanced key.
    // With 89 and 12 rows, four columns and two states each, this makes 808 checks; plain and
    // shift simply run twice.
    for (const auto& [rows, enhanced] : {std::pair{&cases().normal, DWORD{0}},
                                         std::pair{&cases().enhanced, DWORD{ENHANCED_KEY}}})
        for (const Row& row : *rows)
            for (std::size_t column = 0; column < column_states.size(); ++column)
                for (const DWORD state : column_states[column]) {
                    SCOPED_TRACE(row.key + " state " + std::to_string(state | enhanced));
                    EXPECT_EQ(code_of(row.scan_code, state | enhanced), row.codes[column]);
                }
}

// A key press's code is its character byte when it has one, whatever the key and modifiers
// would give without it: here F1 (0) and Shift+keypad 8 (no code). Without one, the tables'.
TEST(TranslateKey, KeyPressCodeIsTheCharacterByteWhenThereIsOne)
{
    const struct {
        WORD scan_code;
        DWORD state;
        int code_without_character;
    } keys[] = {{0x3B, 0, 0}, {0x48, SHIFT_PRESSED, no_code}};
    for (const auto& k : keys) {
        KEY_EVENT_RECORD key{};
        key.bKeyDown = TRUE;
        key.wVirtualScanCode = k.scan_code;
        key.dwControlKeyState = k.state;
        // The character is still 0 here, so this is the code without one; it has to come before
        // the loop that fills the byte in.
        EXPECT_EQ(key_press_code(key), k.code_without_character);
        // Starts at 1 because a zero byte means no character. From 128 up the stored CHAR is
        // negative where it is signed (200 becomes -56), yet the code must come back as 200.
        for (int byte = 1; byte <= 255; ++byte) {
            key.uChar.AsciiChar = static_cast<CHAR>(byte);
            EXPECT_EQ(key_press_code(key), byte) << "scan 0x" << std::hex << k.scan_code;
        }
    }
}

}  // namespace
