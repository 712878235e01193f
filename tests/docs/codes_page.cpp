// Prints doc/codes.md: every code 0 to 255 with the keys of a US layout that give it and, from
// 128 up, its code page 437 character. Each key is pressed with each mix of Shift, Ctrl and Alt
// as the kitty keyboard protocol reports it, the one report that names every key, and run
// through the program's own decoder and key tables; the test codes_page keeps the page equal
// to what this prints.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "code_of.h"
#include "console/translate_key.h"
#include "cp437.h"
#include "kitty_key_numbers.h"
#include "us_layout.h"

namespace {

constexpr unsigned shift = 1, alt = 2, ctrl = 4, all_mixes = 8;  // the protocol's bits
constexpr unsigned num_lock = 128;

// How a key is reported: its text when pressed alone (or with Shift alone), else CSI ... u,
// CSI 1;mods X or CSI n;mods ~.
enum class Form { text, csi_u, csi_final, csi_tilde };

struct Key {
    std::string name;
    Form form;
    char32_t code;        // csi_u: the key's number; csi_tilde: n; csi_final: the final byte
    char shifted = 0;     // a typing key's character with Shift
    unsigned locks = 0;   // lock bits the report carries (Num Lock)
    int series = -1;      // keys of one series in order (a to z) are written as a range
    std::string family{};  // keys of a family written together: "keypad 0 to 9, ." (0 its place)
};

// The key's whole name: its name in its family's place.
std::string full_name(const Key& key)
{
    if (key.family.empty()) return key.name;
    std::string name = key.family;
    return name.replace(name.find('0'), 1, key.name);
}

// A typing key's name: letters and digits as they are, the others as code.
std::string typing_key_name(char c)
{
    if (c == ' ') return "Space";
    if (c == '`') return "`` ` ``";
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string(1, c);
    return std::string("`") + c + "`";
}

std::string report(const Key& key, unsigned mix)
{
    const std::string mods = std::to_string(1 + (mix | key.locks));
    const bool plain = (mix | key.locks) == 0;
    switch (key.form) {
    case Form::text:
        if (mix == 0) return utf8(key.code);
        if (mix == shift) return std::string(1, key.shifted);
        return std::string("\x1b[") + std::to_string(key.code) +
               (mix & shift ? std::string(":") + std::to_string(static_cast<unsigned>(key.shifted)) : "") + ";" +
               mods + "u";
    case Form::csi_u:
        if (plain && key.code == kitty_key::enter) return "\r";
        if (plain && key.code == kitty_key::tab) return "\t";
        if (plain && key.code == kitty_key::backspace) return "\x7f";
        return std::string("\x1b[") + std::to_string(key.code) + (plain ? "" : ";" + mods) + "u";
    case Form::csi_final:
        return std::string("\x1b[") + (plain ? "" : "1;" + mods) + static_cast<char>(key.code);
    case Form::csi_tilde:
        return std::string("\x1b[") + std::to_string(key.code) + (plain ? "" : ";" + mods) + "~";
    }
    return "";
}

std::vector<Key> us_keys()
{
    std::vector<Key> keys;
    std::vector<const TypingKey*> letters, digits, others;
    for (const TypingKey& key : typing_keys) {
        if (key.unshifted >= 'a' && key.unshifted <= 'z') letters.push_back(&key);
        else if (key.unshifted >= '0' && key.unshifted <= '9') digits.push_back(&key);
        else others.push_back(&key);
    }
    const auto by_character = [](const TypingKey* a, const TypingKey* b) {
        return a->unshifted < b->unshifted;
    };
    std::sort(letters.begin(), letters.end(), by_character);
    std::sort(digits.begin(), digits.end(), by_character);
    for (const auto* group : {&letters, &digits, &others})
        for (const TypingKey* key : *group)
            keys.push_back({typing_key_name(key->unshifted), Form::text, static_cast<char32_t>(key->unshifted), key->shifted, 0,
                            group == &others ? -1 : group == &letters ? 0 : 1});
    keys.push_back({"Enter", Form::csi_u, kitty_key::enter});
    keys.push_back({"Tab", Form::csi_u, kitty_key::tab});
    keys.push_back({"Backspace", Form::csi_u, kitty_key::backspace});
    keys.push_back({"Esc", Form::csi_u, kitty_key::escape});
    for (auto [name, final_byte] : {std::pair{"Up", 'A'}, {"Down", 'B'}, {"Right", 'C'},
                                    {"Left", 'D'}, {"Home", 'H'}, {"End", 'F'}})
        keys.push_back({name, Form::csi_final, static_cast<char32_t>(final_byte)});
    for (auto [name, number] : {std::pair{"Insert", 2}, {"Delete", 3}, {"Page Up", 5},
                                {"Page Down", 6}})
        keys.push_back({name, Form::csi_tilde, static_cast<char32_t>(number)});
    const std::array<std::pair<Form, char32_t>, 12> function_keys = {{
        {Form::csi_final, 'P'}, {Form::csi_final, 'Q'}, {Form::csi_tilde, 13},
        {Form::csi_final, 'S'}, {Form::csi_tilde, 15}, {Form::csi_tilde, 17},
        {Form::csi_tilde, 18}, {Form::csi_tilde, 19}, {Form::csi_tilde, 20},
        {Form::csi_tilde, 21}, {Form::csi_tilde, 23}, {Form::csi_tilde, 24},
    }};
    for (std::size_t i = 0; i < function_keys.size(); ++i)
        keys.push_back({std::string("F") + std::to_string(i + 1), function_keys[i].first,
                        function_keys[i].second, 0, 0, 2});
    for (char32_t digit = 0; digit <= 9; ++digit)
        keys.push_back({std::to_string(digit), Form::csi_u, kitty_key::kp_0 + digit, 0, num_lock,
                        3, "keypad 0"});
    for (auto [name, number] : {std::pair{"`.`", kitty_key::kp_decimal},
                                {"`/`", kitty_key::kp_divide},
                                {"`*`", kitty_key::kp_multiply},
                                {"`-`", kitty_key::kp_subtract},
                                {"`+`", kitty_key::kp_add},
                                {"Enter", kitty_key::kp_enter}})
        keys.push_back({name, Form::csi_u, number, 0, num_lock, -1, "keypad 0"});
    // With Num Lock off the keypad's keys are the cursor block's, reported as the keypad's own.
    for (auto [digit, number] : {std::pair{0, kitty_key::kp_insert}, {1, kitty_key::kp_end},
                                 {2, kitty_key::kp_down}, {3, kitty_key::kp_page_down},
                                 {4, kitty_key::kp_left}, {6, kitty_key::kp_right},
                                 {7, kitty_key::kp_home}, {8, kitty_key::kp_up},
                                 {9, kitty_key::kp_page_up}})
        keys.push_back({std::to_string(digit), Form::csi_u, number, 0, 0, 4,
                        "keypad 0 (Num Lock off)"});
    keys.push_back({"`.`", Form::csi_u, kitty_key::kp_delete, 0, 0, -1, "keypad 0 (Num Lock off)"});
    return keys;
}

std::string mix_name(unsigned mix)
{
    std::string name;
    for (auto [bit, word] : {std::pair{ctrl, "Ctrl"}, {alt, "Alt"}, {shift, "Shift"}})
        if (mix & bit) name.append(name.empty() ? "" : "+").append(word);
    return name;
}

// Whether `next` is the name that follows `name`: b after a, 6 after 5, F10 after F9.
bool follows(const std::string& name, const std::string& next)
{
    const auto number_at = [](const std::string& text) { return text.find_first_of("0123456789"); };
    const std::size_t at = number_at(name);
    if (name.size() == 1 && next.size() == 1) return next[0] == name[0] + 1;
    if (at == std::string::npos || at == 0 || number_at(next) != at ||
        name.compare(0, at, next, 0, at) != 0)
        return false;
    return std::stoi(next.substr(at)) == std::stoi(name.substr(at)) + 1;
}

// Names in order: three or more of one series whose names follow each other as a range ("a to
// z"); a gap in the names ends a range ("0 to 4, 6 to 9").
std::string names_in_order(const std::vector<const Key*>& keys)
{
    std::string text;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t end = i + 1;
        while (keys[i]->series >= 0 && end < keys.size() && keys[end]->series == keys[i]->series &&
               follows(keys[end - 1]->name, keys[end]->name))
            ++end;
        if (!text.empty()) text += ", ";
        text += end - i >= 3 ? keys[i]->name + " to " + keys[end - 1]->name : keys[i]->name;
        if (end - i == 2) text += ", " + keys[i + 1]->name;
        i = end;
    }
    return text;
}

// The keys' names, those of one family in a row within the family's name ("keypad 0 to 9, .").
std::string key_list(const std::vector<const Key*>& keys)
{
    std::string text;
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t last = first + 1;
        while (last < keys.size() && keys[last]->family == keys[first]->family) ++last;
        const std::vector<const Key*> run(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                          keys.begin() + static_cast<std::ptrdiff_t>(last));
        std::string names = names_in_order(run);
        if (!keys[first]->family.empty()) {
            std::string family = keys[first]->family;
            names = family.replace(family.find('0'), 1, names);
        }
        text += (text.empty() ? "" : ", ") + names;
        first = last;
    }
    return text;
}

// Each group of keys pressed with the same mixes: "Ctrl+a, Ctrl+Shift+a" for one key and two
// mixes at most, else the mixes first, so that no key reads as pressed alone: "with Ctrl+Alt or
// Ctrl+Alt+Shift: a to z".
std::string chords_text(const std::vector<std::pair<std::vector<const Key*>, unsigned>>& groups)
{
    std::string text;
    for (const auto& [keys, mixes] : groups) {
        std::vector<unsigned> list;
        for (unsigned mix = 0; mix < all_mixes; ++mix)
            if (mixes & (1u << mix)) list.push_back(mix);
        std::string part;
        if (keys.size() == 1 && list.size() <= 2) {
            for (unsigned mix : list)
                part += (part.empty() ? "" : ", ") + (mix ? mix_name(mix) + "+" : "") +
                        full_name(*keys[0]);
        } else if (list.size() == all_mixes) {
            part = "alone or with any mix of Shift, Ctrl and Alt: " + key_list(keys);
        } else {
            std::string mix_words;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i] == 0) continue;
                mix_words += (mix_words.empty() ? "" : i + 1 == list.size() ? " or " : ", ") +
                             mix_name(list[i]);
            }
            part = mix_words.empty() ? key_list(keys)
                   : (list[0] == 0 ? "alone or with " : "with ") + mix_words + ": " + key_list(keys);
        }
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

// A character as a Markdown table cell shows it.
std::string cell_character(int code, char32_t unicode)
{
    static const char* const control_names[] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (code < 32) return control_names[code];
    if (code == 32) return "space";
    if (code == 127) return "DEL";
    if (code == '`') return "`` ` ``";
    if (code == '|') return "`\\|`";
    char point[16];
    std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(unicode));
    if (unicode == 0xA0) return std::string("no-break space, ") + point;
    return std::string("`") + utf8(unicode) + "`" + (code > 127 ? std::string(" ") + point : "");
}

}  // namespace

int main()
{
    const std::vector<Key> keys = us_keys();
    // code -> key -> the mixes (bit per mix) that give the code
    std::map<int, std::map<const Key*, unsigned>> chords;
    for (const Key& key : keys)
        for (unsigned mix = 0; mix < all_mixes; ++mix) {
            const int code = code_of(report(key, mix));
            if (code != no_code) chords[code][&key] |= 1u << mix;
        }
    // The character of each code from 128 up, found by the code page, typed as UTF-8.
    std::map<int, char32_t> character;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const int code = cp437_from_unicode(c);
        if (code >= 128 && !character.count(code) && code_of(utf8(c)) == code) character[code] = c;
    }

    // A gap in a series ends its range: keypad 5 with Num Lock off is no key of the table.
    std::vector<const Key*> num_lock_off;
    for (const Key& key : keys)
        if (key.series == 4) num_lock_off.push_back(&key);
    if (names_in_order(num_lock_off) != "0 to 4, 6 to 9") {
        std::fputs("codes_page: keypad 0 to 9 with Num Lock off, which has no 5, is written as a range\n", stderr);
        return 1;
    }
    if (code_of(utf8(0x20AC)) != '?') {
        std::fputs("codes_page: the euro sign, which code page 437 lacks, does not give 63\n", stderr);
        return 1;
    }
    std::puts("# Every code and the keys that give it");
    std::puts("");
    std::puts("Made by `tests/docs/codes_page.cpp` from plovark's own decoder and key tables; the test");
    std::puts("`codes_page` fails when this page is not what it prints (`build/tests/docs/codes_page >");
    std::puts("doc/codes.md` makes it again). Each key of a US layout is pressed alone and with every");
    std::puts("mix of Shift, Ctrl and Alt, as the kitty keyboard protocol reports it (the report that");
    std::puts("names every key); other terminals send the same bytes for a few of those chords, which");
    std::puts("then give another key's code: the README's [code table](../README.md#key-codes) names");
    std::puts("them, and [terminals.md](terminals.md) says why. From 128 up each code is also a code");
    std::puts("page 437 character, which no typing key of a US layout types: another layout, a compose");
    std::puts("key or a paste types it (224 also comes from the cursor keys). A character code page");
    std::puts("437 lacks gives 63 (`?`); 255 is also \"no terminal\". Keys that give no code (Shift");
    std::puts("alone, keypad 5 with Num Lock off) are not listed: the wait goes on.");
    std::puts("");
    std::puts("| code | character | keys on a US layout |");
    std::puts("|---|---|---|");
    for (int code = 0; code < 256; ++code) {
        std::vector<std::pair<std::vector<const Key*>, unsigned>> groups;
        for (const Key& key : keys) {  // in the order of `keys`, grouped by their mixes
            const auto found = chords[code].find(&key);
            if (found == chords[code].end()) continue;
            bool placed = false;
            for (auto& [members, mixes] : groups)
                if (mixes == found->second) members.push_back(&key), placed = true;
            if (!placed) groups.push_back({{&key}, found->second});
        }
        std::string keys_text = chords_text(groups);
        if (character.count(code))
            keys_text += (keys_text.empty() ? "" : "; ") + std::string("the character typed");
        if (code == '?') keys_text += "; any character code page 437 lacks, such as `\u20ac`";
        if (code == 255) keys_text += "; no terminal could be read (plovark's -1)";
        const char32_t unicode = code < 128 ? static_cast<char32_t>(code) : character[code];
        std::printf("| %d | %s | %s |\n", code, cell_character(code, unicode).c_str(),
                    keys_text.c_str());
    }
    return 0;
}
