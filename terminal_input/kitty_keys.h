// Keys reported by their code: the kitty keyboard protocol's CSI code[:shifted[:base]];mods;text u
// and xterm's modifyOtherKeys CSI 27;mods;code ~.
#pragma once

#include <windows.h>

#include <array>

#include "key_shape.h"
#include "kitty_key_numbers.h"

// The event subfield of a key report's modifiers (mods:event), in the kitty protocol's reports
// and in the legacy forms that carry it: 1 press, 2 repeat, 3 release.
constexpr unsigned release_event = 3;

// Who reported the key, which says what bit 8 of its modifier parameter is: Super in the kitty
// protocol, Meta (taken as Alt) in xterm's modifyOtherKeys.
enum class Reporter : bool { kitty_protocol, xterm_modify_other_keys };

struct ReportedKey {
    char32_t code;       // the key's unshifted character, or a functional key number
    char32_t shifted;    // the character with Shift, when reported
    char32_t base;       // the key of the US (base) layout at the same place, when reported
    unsigned modifiers;  // the modifier parameter, 0 or 1 for none
    unsigned event;      // 1 press, 2 repeat, 3 release (release_event); 0 when not reported
    char32_t text;       // the text the key types, when reported
    Reporter reporter;
};

// The record the Windows console would deliver for that key; false for keys without a scan
// code in set 1 (F13 and up, media keys, Super, Hyper, Meta), which give no record at all.
bool reported_key_press(const ReportedKey& reported, KEY_EVENT_RECORD& key);

struct FunctionalKey {
    char32_t code;
    KeyShape shape;
    DWORD right_hand;  // the flag the key sets in place of its left-hand twin's
};

constexpr auto functional_keys = std::to_array<FunctionalKey>({
    {kitty_key::escape,           {scan::escape, Enhanced::no, 0x1B},         0},
    {kitty_key::enter,            {scan::enter, Enhanced::no, '\r'},          0},
    {kitty_key::tab,              {scan::tab, Enhanced::no, '\t'},            0},
    {kitty_key::backspace,        {scan::backspace, Enhanced::no, '\b'},      0},
    {kitty_key::backspace_as_bs,  {scan::backspace, Enhanced::no, '\b'},      0},
    {kitty_key::caps_lock,        {scan::caps_lock, Enhanced::no, 0},         0},
    {kitty_key::scroll_lock,      {scan::scroll_lock, Enhanced::no, 0},       0},
    {kitty_key::num_lock,         {scan::num_lock, Enhanced::yes, 0},         0},
    {kitty_key::print_screen,     {scan::print_screen, Enhanced::yes, 0},     0},
    {kitty_key::pause,            {scan::pause, Enhanced::no, 0},             0},
    {kitty_key::menu,             {scan::menu, Enhanced::yes, 0},             0},
    {kitty_key::kp_0,             {scan::keypad_0, Enhanced::no, '0'},        0},
    {kitty_key::kp_1,             {scan::keypad_1, Enhanced::no, '1'},        0},
    {kitty_key::kp_2,             {scan::keypad_2, Enhanced::no, '2'},        0},
    {kitty_key::kp_3,             {scan::keypad_3, Enhanced::no, '3'},        0},
    {kitty_key::kp_4,             {scan::keypad_4, Enhanced::no, '4'},        0},
    {kitty_key::kp_5,             {scan::keypad_5, Enhanced::no, '5'},        0},
    {kitty_key::kp_6,             {scan::keypad_6, Enhanced::no, '6'},        0},
    {kitty_key::kp_7,             {scan::keypad_7, Enhanced::no, '7'},        0},
    {kitty_key::kp_8,             {scan::keypad_8, Enhanced::no, '8'},        0},
    {kitty_key::kp_9,             {scan::keypad_9, Enhanced::no, '9'},        0},
    {kitty_key::kp_decimal,       {scan::keypad_period, Enhanced::no, '.'},   0},
    {kitty_key::kp_divide,        {scan::keypad_divide, Enhanced::yes, '/'},  0},
    {kitty_key::kp_multiply,      {scan::keypad_multiply, Enhanced::no, '*'}, 0},
    {kitty_key::kp_subtract,      {scan::keypad_minus, Enhanced::no, '-'},    0},
    {kitty_key::kp_add,           {scan::keypad_plus, Enhanced::no, '+'},     0},
    {kitty_key::kp_enter,         {scan::keypad_enter, Enhanced::yes, '\r'},  0},
    {kitty_key::kp_equal,         {scan::keypad_equals, Enhanced::no, '='},   0},
    {kitty_key::kp_separator,     {scan::keypad_period, Enhanced::no, ','},   0},
    {kitty_key::kp_left,          {scan::keypad_4, Enhanced::no, 0},          0},
    {kitty_key::kp_right,         {scan::keypad_6, Enhanced::no, 0},          0},
    {kitty_key::kp_up,            {scan::keypad_8, Enhanced::no, 0},          0},
    {kitty_key::kp_down,          {scan::keypad_2, Enhanced::no, 0},          0},
    {kitty_key::kp_page_up,       {scan::keypad_9, Enhanced::no, 0},          0},
    {kitty_key::kp_page_down,     {scan::keypad_3, Enhanced::no, 0},          0},
    {kitty_key::kp_home,          {scan::keypad_7, Enhanced::no, 0},          0},
    {kitty_key::kp_end,           {scan::keypad_1, Enhanced::no, 0},          0},
    {kitty_key::kp_insert,        {scan::keypad_0, Enhanced::no, 0},          0},
    {kitty_key::kp_delete,        {scan::keypad_period, Enhanced::no, 0},     0},
    {kitty_key::kp_begin,         {scan::keypad_5, Enhanced::no, 0},          0},
    {kitty_key::left_shift,       {scan::left_shift, Enhanced::no, 0},        0},
    {kitty_key::left_control,     {scan::ctrl, Enhanced::no, 0},              0},
    {kitty_key::left_alt,         {scan::alt, Enhanced::no, 0},               0},
    {kitty_key::right_shift,      {scan::right_shift, Enhanced::no, 0},       0},
    {kitty_key::right_control,    {scan::right_ctrl, Enhanced::yes, 0},       RIGHT_CTRL_PRESSED},
    {kitty_key::right_alt,        {scan::right_alt, Enhanced::yes, 0},        RIGHT_ALT_PRESSED},
    {kitty_key::iso_level3_shift, {scan::right_alt, Enhanced::yes, 0},        RIGHT_ALT_PRESSED},
});
