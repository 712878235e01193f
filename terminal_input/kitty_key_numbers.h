// The numbers the kitty keyboard protocol reports keys by, beyond the characters they type:
// the C0 keys by their bytes, the functional keys from U+E000 up (the protocol's own names).
#pragma once

namespace kitty_key {

// The codes below 0x20 need their rows in functional_keys: reported_key_press searches that table
// first, then refuses anything under 0x20.
constexpr char32_t escape = 27;
constexpr char32_t enter = 13;
constexpr char32_t tab = 9;
constexpr char32_t backspace = 127;
constexpr char32_t backspace_as_bs = 8;  // xterm's Backspace set to send BS

// With last_functional this bounds U+E000 to U+F8FF. A code in that range without a table row
// yields no record, instead of being typed as a character.
constexpr char32_t first_functional = 57344;
constexpr char32_t caps_lock = 57358;
constexpr char32_t scroll_lock = 57359;
constexpr char32_t num_lock = 57360;
constexpr char32_t print_screen = 57361;
constexpr char32_t pause = 57362;
constexpr char32_t menu = 57363;
// No row covers this or f35, so both are refused by the range check.
constexpr char32_t f13 = 57376;
constexpr char32_t f35 = 57398;
constexpr char32_t kp_0 = 57399;
constexpr char32_t kp_1 = 57400;
constexpr char32_t kp_2 = 57401;
constexpr char32_t kp_3 = 57402;
constexpr char32_t kp_4 = 57403;
constexpr char32_t kp_5 = 57404;
constexpr char32_t kp_6 = 57405;
constexpr char32_t kp_7 = 57406;
constexpr char32_t kp_8 = 57407;
constexpr char32_t kp_9 = 57408;
constexpr char32_t kp_decimal = 57409;
constexpr char32_t kp_divide = 57410;
constexpr char32_t kp_multiply = 57411;
constexpr char32_t kp_subtract = 57412;
constexpr char32_t kp_add = 57413;
constexpr char32_t kp_enter = 57414;
constexpr char32_t kp_equal = 57415;
constexpr char32_t kp_separator = 57416;
// From here to kp_begin the codes share scan codes with the keypad digits and period but type
// nothing: kp_left and kp_4 both use keypad_4, and only kp_4 types '4'.
constexpr char32_t kp_left = 57417;
constexpr char32_t kp_right = 57418;
constexpr char32_t kp_up = 57419;
constexpr char32_t kp_down = 57420;
constexpr char32_t kp_page_up = 57421;
constexpr char32_t kp_page_down = 57422;
constexpr char32_t kp_home = 57423;
constexpr char32_t kp_end = 57424;
constexpr char32_t kp_insert = 57425;
constexpr char32_t kp_delete = 57426;
constexpr char32_t kp_begin = 57427;
// Each right-hand code is its left-hand twin plus 6, as 57441 and 57447 for Shift. Super, Hyper
// and Meta have no rows, so they give no record.
constexpr char32_t left_shift = 57441;
constexpr char32_t left_control = 57442;
constexpr char32_t left_alt = 57443;
constexpr char32_t left_super = 57444;
constexpr char32_t left_hyper = 57445;
constexpr char32_t left_meta = 57446;
constexpr char32_t right_shift = 57447;
constexpr char32_t right_control = 57448;
constexpr char32_t right_alt = 57449;
constexpr char32_t right_super = 57450;
constexpr char32_t right_hyper = 57451;
constexpr char32_t right_meta = 57452;
constexpr char32_t iso_level3_shift = 57453;  // AltGr
constexpr char32_t last_functional = 63743;

}  // namespace kitty_key
