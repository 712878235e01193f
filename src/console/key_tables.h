// The codes of key presses without a character, by scan code (set 1) and modifier column.
#pragma once

#include <array>
#include <cstdint>

#include "console/translate_key.h"
#include "scan_codes.h"

// A cell is a code, or no_code when this key in this column gives none: the wait goes on.
using KeyCell = std::int16_t;

// The values 0 to 3 are the indexes into a KeyRow, so their order has to match the plain, shift,
// ctrl, alt order in which the tables write their cells. translate_key casts the column straight
// to an index without a range check, so reordering the names would still compile and return
// another modifier's code. A press has one column even with several modifiers held: Ctrl+Shift
// with keypad Enter reads column 2 and gives 10, not the 13 of column 1.
enum class KeyColumn : unsigned { plain, shift, ctrl, alt };

using KeyRow = std::array<KeyCell, 4>;  // indexed by KeyColumn

// One key in either table, though the two are read differently: translate_key searches
// enhanced_keys by scan code and stops at the first match, but uses the scan code as the index
// into normal_keys. ENHANCED_KEY decides between them, since a scan code can stand in both with
// different results. Scan code 0x48 is the up arrow in the first, giving 224, and keypad 8 in the
// second, giving 0.
struct KeyTableRow {
    // The search key in enhanced_keys. In normal_keys it repeats the row's index: the lookup does
    // not read it there, and rows_in_scan_code_order uses it to prove that each row sits where the
    // lookup expects it.
    scan::Code scan_code;
    // A cell of 0 is a code like any other and ends the wait; no_code, which is -1, keeps it
    // going. So Ctrl+2 without a character gives 0, while Ctrl+3 without one gives nothing and
    // read_key reads the next record. The cells are signed, so -1 is still equal to no_code once
    // translate_key returns it as an int.
    KeyRow codes;
};

// Keys reported with ENHANCED_KEY: keypad Enter and /, and the cursor and editing block that
// stands apart from the keypad. Searched from the top.
constexpr auto enhanced_keys = std::to_array<KeyTableRow>({
    //                        plain    shift     ctrl      alt
    {scan::keypad_enter,    {     13,      13,      10,       0}},
    {scan::keypad_divide,   {     47,      63,       0,       0}},
    {scan::home,            {    224,     224,     224,       0}},
    {scan::up,              {    224,     224,     224,       0}},
    {scan::page_up,         {    224,     224,     224,       0}},
    {scan::left,            {    224,     224,     224,       0}},
    {scan::right,           {    224,     224,     224,       0}},
    {scan::end,             {    224,     224,     224,       0}},
    {scan::down,            {    224,     224,     224,       0}},
    {scan::page_down,       {    224,     224,     224,       0}},
    {scan::insert,          {    224,     224,     224,       0}},
    {scan::del,             {    224,     224,     224,       0}},
});

// All other keys, one row per scan code from 0x00 to 0x58, in order.
constexpr auto normal_keys = std::to_array<KeyTableRow>({
    //                        plain    shift     ctrl      alt
    {scan::none,            {no_code, no_code, no_code, no_code}},
    {scan::escape,          {no_code, no_code, no_code,       0}},
    {scan::digit_1,         {no_code, no_code, no_code,       0}},
    {scan::digit_2,         {no_code, no_code,       0,       0}},
    {scan::digit_3,         {no_code, no_code, no_code,       0}},
    {scan::digit_4,         {no_code, no_code, no_code,       0}},
    {scan::digit_5,         {no_code, no_code, no_code,       0}},
    {scan::digit_6,         {no_code, no_code, no_code,       0}},
    {scan::digit_7,         {no_code, no_code, no_code,       0}},
    {scan::digit_8,         {no_code, no_code, no_code,       0}},
    {scan::digit_9,         {no_code, no_code, no_code,       0}},
    {scan::digit_0,         {no_code, no_code, no_code,       0}},
    {scan::minus,           {no_code, no_code, no_code,       0}},
    {scan::equals,          {no_code, no_code, no_code,       0}},
    {scan::backspace,       {no_code, no_code, no_code,       0}},
    {scan::tab,             {no_code,       0,       0,       0}},
    {scan::q,               {no_code, no_code, no_code,       0}},
    {scan::w,               {no_code, no_code, no_code,       0}},
    {scan::e,               {no_code, no_code, no_code,       0}},
    {scan::r,               {no_code, no_code, no_code,       0}},
    {scan::t,               {no_code, no_code, no_code,       0}},
    {scan::y,               {no_code, no_code, no_code,       0}},
    {scan::u,               {no_code, no_code, no_code,       0}},
    {scan::i,               {no_code, no_code, no_code,       0}},
    {scan::o,               {no_code, no_code, no_code,       0}},
    {scan::p,               {no_code, no_code, no_code,       0}},
    {scan::left_bracket,    {no_code, no_code, no_code,       0}},
    {scan::right_bracket,   {no_code, no_code, no_code,       0}},
    {scan::enter,           {no_code, no_code, no_code,       0}},
    {scan::ctrl,            {no_code, no_code, no_code, no_code}},
    {scan::a,               {no_code, no_code, no_code,       0}},
    {scan::s,               {no_code, no_code, no_code,       0}},
    {scan::d,               {no_code, no_code, no_code,       0}},
    {scan::f,               {no_code, no_code, no_code,       0}},
    {scan::g,               {no_code, no_code, no_code,       0}},
    {scan::h,               {no_code, no_code, no_code,       0}},
    {scan::j,               {no_code, no_code, no_code,       0}},
    {scan::k,               {no_code, no_code, no_code,       0}},
    {scan::l,               {no_code, no_code, no_code,       0}},
    {scan::semicolon,       {no_code, no_code, no_code,       0}},
    {scan::apostrophe,      {no_code, no_code, no_code,       0}},
    {scan::grave,           {no_code, no_code, no_code,       0}},
    {scan::left_shift,      {no_code, no_code, no_code, no_code}},
    {scan::backslash,       {no_code, no_code, no_code, no_code}},
    {scan::z,               {no_code, no_code, no_code,       0}},
    {scan::x,               {no_code, no_code, no_code,       0}},
    {scan::c,               {no_code, no_code, no_code,       0}},
    {scan::v,               {no_code, no_code, no_code,       0}},
    {scan::b,               {no_code, no_code, no_code,       0}},
    {scan::n,               {no_code, no_code, no_code,       0}},
    {scan::m,               {no_code, no_code, no_code,       0}},
    {scan::comma,           {no_code, no_code, no_code,       0}},
    {scan::period,          {no_code, no_code, no_code,       0}},
    {scan::slash,           {no_code, no_code, no_code,       0}},
    {scan::right_shift,     {no_code, no_code, no_code, no_code}},
    {scan::keypad_multiply, {no_code, no_code, no_code, no_code}},
    {scan::alt,             {no_code, no_code, no_code, no_code}},
    {scan::space,           {no_code, no_code, no_code, no_code}},
    {scan::caps_lock,       {no_code, no_code, no_code, no_code}},
    {scan::f1,              {      0,       0,       0,       0}},
    {scan::f2,              {      0,       0,       0,       0}},
    {scan::f3,              {      0,       0,       0,       0}},
    {scan::f4,              {      0,       0,       0,       0}},
    {scan::f5,              {      0,       0,       0,       0}},
    {scan::f6,              {      0,       0,       0,       0}},
    {scan::f7,              {      0,       0,       0,       0}},
    {scan::f8,              {      0,       0,       0,       0}},
    {scan::f9,              {      0,       0,       0,       0}},
    {scan::f10,             {      0,       0,       0,       0}},
    {scan::num_lock,        {no_code, no_code, no_code, no_code}},
    {scan::scroll_lock,     {no_code, no_code, no_code, no_code}},
    {scan::keypad_7,        {      0, no_code,       0, no_code}},
    {scan::keypad_8,        {      0, no_code,       0, no_code}},
    {scan::keypad_9,        {      0, no_code,       0, no_code}},
    {scan::keypad_minus,    {no_code, no_code, no_code, no_code}},
    {scan::keypad_4,        {      0, no_code,       0, no_code}},
    {scan::keypad_5,        {no_code, no_code, no_code, no_code}},
    {scan::keypad_6,        {      0, no_code,       0, no_code}},
    {scan::keypad_plus,     {no_code, no_code, no_code, no_code}},
    {scan::keypad_1,        {      0, no_code,       0, no_code}},
    {scan::keypad_2,        {      0, no_code,       0, no_code}},
    {scan::keypad_3,        {      0, no_code,       0, no_code}},
    {scan::keypad_0,        {      0, no_code,       0, no_code}},
    {scan::keypad_period,   {      0, no_code,       0, no_code}},
    {scan::unassigned_54,   {no_code, no_code, no_code, no_code}},
    {scan::unassigned_55,   {no_code, no_code, no_code, no_code}},
    {scan::unassigned_56,   {no_code, no_code, no_code, no_code}},
    {scan::f11,             {    224,     224,     224,     224}},
    {scan::f12,             {    224,     224,     224,     224}},
});

// Compares each row's scan code with its position, which finds swapped, doubled and left-out rows
// in one pass: without the row for scan code 2, index 2 would hold scan code 3 and the result
// would be false. Rows missing at the very end go unnoticed, as those before them still match; the
// size assertion covers that case.
constexpr bool rows_in_scan_code_order()
{
    // Starts at 0 because scan code 0 has a row of its own, scan::none, which lets the lookup use
    // the scan code without an offset.
    for (std::size_t i = 0; i < normal_keys.size(); ++i)
        if (normal_keys[i].scan_code != i) return false;
    return true;
}
// One row too many or too few would shift the codes of the keys after it, with no error at run
// time. The build stops here instead.
static_assert(rows_in_scan_code_order(), "normal_keys is indexed by scan code");
// With the order proved, a size of 0x59 (89) means that indexes 0 to 0x58 are all filled.
// translate_key takes the size as its bound, so a table cut short would still be read in range but
// answer no_code for its last keys: with its row gone, F12 would no longer give 224 and end the
// wait. A key added past F12 needs a row for each scan code up to its own, and this assertion
// changed to match.
static_assert(normal_keys.size() == scan::f12 + 1, "normal_keys reaches F12, the last key it has");
