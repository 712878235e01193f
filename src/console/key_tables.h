// The codes of key presses without a character, by scan code (set 1) and modifier column.
#pragma once

#include <array>
#include <cstdint>

#include "scan_codes.h"

using KeyCell = std::int16_t;
constexpr KeyCell no = -1;  // this key in this column gives no code: the wait goes on

enum KeyColumn { plain, shift, ctrl, alt };

using KeyRow = std::array<KeyCell, 4>;  // plain, shift, ctrl, alt

struct KeyTableRow {
    scan::Code scan_code;
    KeyRow codes;
};

// Keys reported with ENHANCED_KEY: keypad Enter and /, and the cursor and editing block that
// stands apart from the keypad. Searched from the top.
constexpr auto enhanced_keys = std::to_array<KeyTableRow>({
    //                      plain shift ctrl alt
    {scan::keypad_enter,    { 13,  13,  10,   0}},
    {scan::keypad_divide,   { 47,  63,   0,   0}},
    {scan::home,            {224, 224, 224,   0}},
    {scan::up,              {224, 224, 224,   0}},
    {scan::page_up,         {224, 224, 224,   0}},
    {scan::left,            {224, 224, 224,   0}},
    {scan::right,           {224, 224, 224,   0}},
    {scan::end,             {224, 224, 224,   0}},
    {scan::down,            {224, 224, 224,   0}},
    {scan::page_down,       {224, 224, 224,   0}},
    {scan::insert,          {224, 224, 224,   0}},
    {scan::del,             {224, 224, 224,   0}},
});

// All other keys, one row per scan code from 0x00 to 0x58, in order.
constexpr auto normal_keys = std::to_array<KeyTableRow>({
    //                      plain shift ctrl alt
    {scan::none,            { no,  no,  no,  no}},
    {scan::escape,          { no,  no,  no,   0}},
    {scan::digit_1,         { no,  no,  no,   0}},
    {scan::digit_2,         { no,  no,   0,   0}},
    {scan::digit_3,         { no,  no,  no,   0}},
    {scan::digit_4,         { no,  no,  no,   0}},
    {scan::digit_5,         { no,  no,  no,   0}},
    {scan::digit_6,         { no,  no,  no,   0}},
    {scan::digit_7,         { no,  no,  no,   0}},
    {scan::digit_8,         { no,  no,  no,   0}},
    {scan::digit_9,         { no,  no,  no,   0}},
    {scan::digit_0,         { no,  no,  no,   0}},
    {scan::minus,           { no,  no,  no,   0}},
    {scan::equals,          { no,  no,  no,   0}},
    {scan::backspace,       { no,  no,  no,   0}},
    {scan::tab,             { no,   0,   0,   0}},
    {scan::q,               { no,  no,  no,   0}},
    {scan::w,               { no,  no,  no,   0}},
    {scan::e,               { no,  no,  no,   0}},
    {scan::r,               { no,  no,  no,   0}},
    {scan::t,               { no,  no,  no,   0}},
    {scan::y,               { no,  no,  no,   0}},
    {scan::u,               { no,  no,  no,   0}},
    {scan::i,               { no,  no,  no,   0}},
    {scan::o,               { no,  no,  no,   0}},
    {scan::p,               { no,  no,  no,   0}},
    {scan::left_bracket,    { no,  no,  no,   0}},
    {scan::right_bracket,   { no,  no,  no,   0}},
    {scan::enter,           { no,  no,  no,   0}},
    {scan::ctrl,            { no,  no,  no,  no}},
    {scan::a,               { no,  no,  no,   0}},
    {scan::s,               { no,  no,  no,   0}},
    {scan::d,               { no,  no,  no,   0}},
    {scan::f,               { no,  no,  no,   0}},
    {scan::g,               { no,  no,  no,   0}},
    {scan::h,               { no,  no,  no,   0}},
    {scan::j,               { no,  no,  no,   0}},
    {scan::k,               { no,  no,  no,   0}},
    {scan::l,               { no,  no,  no,   0}},
    {scan::semicolon,       { no,  no,  no,   0}},
    {scan::apostrophe,      { no,  no,  no,   0}},
    {scan::grave,           { no,  no,  no,   0}},
    {scan::left_shift,      { no,  no,  no,  no}},
    {scan::backslash,       { no,  no,  no,  no}},
    {scan::z,               { no,  no,  no,   0}},
    {scan::x,               { no,  no,  no,   0}},
    {scan::c,               { no,  no,  no,   0}},
    {scan::v,               { no,  no,  no,   0}},
    {scan::b,               { no,  no,  no,   0}},
    {scan::n,               { no,  no,  no,   0}},
    {scan::m,               { no,  no,  no,   0}},
    {scan::comma,           { no,  no,  no,   0}},
    {scan::period,          { no,  no,  no,   0}},
    {scan::slash,           { no,  no,  no,   0}},
    {scan::right_shift,     { no,  no,  no,  no}},
    {scan::keypad_multiply, { no,  no,  no,  no}},
    {scan::alt,             { no,  no,  no,  no}},
    {scan::space,           { no,  no,  no,  no}},
    {scan::caps_lock,       { no,  no,  no,  no}},
    {scan::f1,              {  0,   0,   0,   0}},
    {scan::f2,              {  0,   0,   0,   0}},
    {scan::f3,              {  0,   0,   0,   0}},
    {scan::f4,              {  0,   0,   0,   0}},
    {scan::f5,              {  0,   0,   0,   0}},
    {scan::f6,              {  0,   0,   0,   0}},
    {scan::f7,              {  0,   0,   0,   0}},
    {scan::f8,              {  0,   0,   0,   0}},
    {scan::f9,              {  0,   0,   0,   0}},
    {scan::f10,             {  0,   0,   0,   0}},
    {scan::num_lock,        { no,  no,  no,  no}},
    {scan::scroll_lock,     { no,  no,  no,  no}},
    {scan::keypad_7,        {  0,  no,   0,  no}},
    {scan::keypad_8,        {  0,  no,   0,  no}},
    {scan::keypad_9,        {  0,  no,   0,  no}},
    {scan::keypad_minus,    { no,  no,  no,  no}},
    {scan::keypad_4,        {  0,  no,   0,  no}},
    {scan::keypad_5,        { no,  no,  no,  no}},
    {scan::keypad_6,        {  0,  no,   0,  no}},
    {scan::keypad_plus,     { no,  no,  no,  no}},
    {scan::keypad_1,        {  0,  no,   0,  no}},
    {scan::keypad_2,        {  0,  no,   0,  no}},
    {scan::keypad_3,        {  0,  no,   0,  no}},
    {scan::keypad_0,        {  0,  no,   0,  no}},
    {scan::keypad_period,   {  0,  no,   0,  no}},
    {scan::unassigned_54,   { no,  no,  no,  no}},
    {scan::unassigned_55,   { no,  no,  no,  no}},
    {scan::unassigned_56,   { no,  no,  no,  no}},
    {scan::f11,             {224, 224, 224, 224}},
    {scan::f12,             {224, 224, 224, 224}},
});

constexpr bool rows_in_scan_code_order()
{
    for (std::size_t i = 0; i < normal_keys.size(); ++i)
        if (normal_keys[i].scan_code != i) return false;
    return true;
}
static_assert(rows_in_scan_code_order(), "normal_keys is indexed by scan code");
static_assert(normal_keys.size() == scan::f12 + 1, "normal_keys reaches F12, the last key it has");
