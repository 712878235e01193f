// The codes of key presses without a character, checked against the documented key tables
// (scan code, modifier column) rather than against the code's own tables.
#include <gtest/gtest.h>

#include "console/translate_key.h"

namespace {

constexpr DWORD P = 0;
constexpr DWORD S = SHIFT_PRESSED;
constexpr DWORD C = LEFT_CTRL_PRESSED;
constexpr DWORD A = LEFT_ALT_PRESSED;
constexpr DWORD E = ENHANCED_KEY;
constexpr int none = no_code;

struct Case {
    const char* key;
    WORD scan_code;
    DWORD state;
    int code;
};

constexpr Case cases[] = {
    // Esc, digits, Backspace, letters, punctuation: only Alt gives a code
    {"Esc", 0x01, P, none},             {"Shift+Esc", 0x01, S, none},
    {"Ctrl+Esc", 0x01, C, none},        {"Alt+Esc", 0x01, A, 0},
    {"Ctrl+1", 0x02, C, none},          {"Alt+1", 0x02, A, 0},
    {"Alt+0", 0x0B, A, 0},              {"Alt+=", 0x0D, A, 0},
    {"Ctrl+Backspace", 0x0E, C, none},  {"Alt+Backspace", 0x0E, A, 0},
    {"Q", 0x10, P, none},               {"Alt+Q", 0x10, A, 0},
    {"Alt+]", 0x1B, A, 0},              {"Ctrl+Enter", 0x1C, C, none},
    {"Alt+Enter", 0x1C, A, 0},          {"Alt+A", 0x1E, A, 0},
    {"Shift+A", 0x1E, S, none},         {"Alt+`", 0x29, A, 0},
    {"Alt+Z", 0x2C, A, 0},              {"Shift+/", 0x35, S, none},
    {"Alt+/", 0x35, A, 0},
    // 2 also in the ctrl column; Tab in all but plain
    {"2", 0x03, P, none},               {"Shift+2", 0x03, S, none},
    {"Ctrl+2", 0x03, C, 0},             {"Alt+2", 0x03, A, 0},
    {"Tab", 0x0F, P, none},             {"Shift+Tab", 0x0F, S, 0},
    {"Ctrl+Tab", 0x0F, C, 0},           {"Alt+Tab", 0x0F, A, 0},
    // F1-F10: 0 everywhere; F11, F12: 224 everywhere
    {"F1", 0x3B, P, 0},                 {"Alt+F1", 0x3B, A, 0},
    {"F5", 0x3F, P, 0},                 {"Shift+F5", 0x3F, S, 0},
    {"Ctrl+F5", 0x3F, C, 0},            {"Alt+F5", 0x3F, A, 0},
    {"Ctrl+F10", 0x44, C, 0},           {"F11", 0x57, P, 224},
    {"Alt+F11", 0x57, A, 224},          {"F12", 0x58, P, 224},
    {"Shift+F12", 0x58, S, 224},        {"Ctrl+F12", 0x58, C, 224},
    {"Alt+F12", 0x58, A, 224},
    // keypad cursor keys, Num Lock off: plain and ctrl only
    {"keypad 8", 0x48, P, 0},           {"Shift+keypad 8", 0x48, S, none},
    {"Ctrl+keypad 8", 0x48, C, 0},      {"Alt+keypad 8", 0x48, A, none},
    {"keypad 7", 0x47, P, 0},           {"keypad .", 0x53, P, 0},
    {"Ctrl+keypad 0", 0x52, C, 0},      {"Shift+keypad 3", 0x51, S, none},
    // keys that never give a code
    {"no key", 0x00, A, none},          {"Ctrl", 0x1D, C, none},
    {"left Shift", 0x2A, S, none},      {"Alt+backslash", 0x2B, A, none},
    {"right Shift", 0x36, S, none},     {"Alt+keypad *", 0x37, A, none},
    {"Alt", 0x38, A, none},             {"Alt+Space", 0x39, A, none},
    {"Caps Lock", 0x3A, P, none},       {"Num Lock", 0x45, P, none},
    {"Scroll Lock", 0x46, P, none},     {"keypad -", 0x4A, A, none},
    {"keypad 5", 0x4C, P, none},        {"keypad +", 0x4E, C, none},
    {"unassigned 0x54", 0x54, A, none}, {"unassigned 0x56", 0x56, P, none},
    // beyond the table
    {"keypad = (0x59)", 0x59, P, none}, {"Alt+0x59", 0x59, A, none},
    {"scan code 0xFF", 0xFF, A, none},
    // enhanced keys
    {"keypad Enter", 0x1C, E, 13},      {"Shift+keypad Enter", 0x1C, E | S, 13},
    {"Ctrl+keypad Enter", 0x1C, E | C, 10}, {"Alt+keypad Enter", 0x1C, E | A, 0},
    {"keypad /", 0x35, E, 47},          {"Shift+keypad /", 0x35, E | S, 63},
    {"Ctrl+keypad /", 0x35, E | C, 0},  {"Alt+keypad /", 0x35, E | A, 0},
    {"Up", 0x48, E, 224},               {"Shift+Up", 0x48, E | S, 224},
    {"Ctrl+Up", 0x48, E | C, 224},      {"Alt+Up", 0x48, E | A, 0},
    {"Home", 0x47, E, 224},             {"Page Up", 0x49, E, 224},
    {"Left", 0x4B, E, 224},             {"Right", 0x4D, E, 224},
    {"End", 0x4F, E, 224},              {"Down", 0x50, E, 224},
    {"Page Down", 0x51, E, 224},        {"Insert", 0x52, E, 224},
    {"Delete", 0x53, E, 224},           {"Alt+Delete", 0x53, E | A, 0},
    {"right Ctrl", 0x1D, E | C, none},  {"right Alt", 0x38, E | A, none},
    {"enhanced Num Lock", 0x45, E, none},
    // modifier precedence: alt, then ctrl, then shift; right-hand keys count alike
    {"Ctrl+Alt+Up", 0x48, E | C | A, 0},
    {"Ctrl+Shift+keypad Enter", 0x1C, E | C | S, 10},
    {"Ctrl+Alt+2", 0x03, C | A, 0},
    {"Ctrl+Shift+Tab", 0x0F, C | S, 0},
    {"right Alt+Up", 0x48, E | RIGHT_ALT_PRESSED, 0},
    {"right Ctrl+keypad Enter", 0x1C, E | RIGHT_CTRL_PRESSED, 10},
    {"Ctrl+Shift+keypad 8", 0x48, C | S, 0},
    // lock states are ignored
    {"Up, Num and Caps Lock on", 0x48, E | NUMLOCK_ON | CAPSLOCK_ON, 224},
    {"keypad 8, Scroll Lock on", 0x48, SCROLLLOCK_ON, 0},
};

TEST(TranslateKey, GivesTheTablesCodeForEachModifierColumn)
{
    for (const Case& c : cases) {
        KEY_EVENT_RECORD key{};
        key.bKeyDown = TRUE;
        key.wVirtualScanCode = c.scan_code;
        key.dwControlKeyState = c.state;
        EXPECT_EQ(translate_key(key), c.code) << c.key;
    }
}

}  // namespace
