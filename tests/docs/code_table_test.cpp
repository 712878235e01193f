// The code table a script writer looks codes up in, in README.md and in the manual's EXIT
// STATUS, checked against the program's own decoder and key tables: every key it names must
// give the code of its row, and both documents must name the same keys for the same codes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "code_of.h"

namespace {

// What each name in the table stands for: the bytes terminals send for it (without the
// program's key-report requests unless the name says so). A name with no bytes is no key.
const std::map<std::string, std::vector<std::string>> bytes_of_name = {
    {"F1 to F10 with any modifier",
     {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
      "\x1b[20~", "\x1b[21~", "\x1b[1;2P", "\x1b[1;5Q", "\x1b[1;3R", "\x1b[15;5~", "\x1b[21;2~",
      "\x1b[17;3~"}},
    {"Ctrl+2", {std::string(1, '\0')}},
    {"Ctrl+Space", {std::string(1, '\0')}},
    {"Ctrl+Alt+letter", {"\x1b\x01", "\x1b\x11", "\x1b\x1a"}},
    {"Alt with a cursor or editing key",
     {"\x1b[1;3A", "\x1b[1;3B", "\x1b[1;3C", "\x1b[1;3D", "\x1b[1;3H", "\x1b[1;3F", "\x1b[2;3~",
      "\x1b[3;3~", "\x1b[5;3~", "\x1b[6;3~", "\x1b[1;7A"}},
    {"Ctrl+Tab reported by the terminal", {"\x1b[9;5u", "\x1b[27;5;9~"}},
    {"Ctrl+A to Ctrl+Z",
     {"\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07", "\x08", "\x09", "\x0a", "\x0b",
      "\x0c", "\x0d", "\x0e", "\x0f", "\x10", "\x11", "\x12", "\x13", "\x14", "\x15", "\x16",
      "\x17", "\x18", "\x19", "\x1a"}},
    {"Ctrl+C", {"\x03"}},
    {"Ctrl+Z", {"\x1a"}},
    {"Backspace", {"\x7f"}},
    {"Ctrl+H", {"\x08"}},
    {"Ctrl+Backspace", {"\x08"}},
    {"Tab", {"\t"}},
    {"Shift+Tab", {"\x1b[Z"}},
    {"Ctrl+I", {"\t"}},
    {"Alt+Tab", {"\x1b\t"}},
    {"Ctrl+J", {"\n"}},
    {"Ctrl+Enter reported by the terminal", {"\x1b[13;5u", "\x1b[27;5;13~"}},
    {"keypad Enter in tmux", {"\n"}},
    {"Enter", {"\r"}},
    {"Ctrl+M", {"\r"}},
    {"keypad Enter", {"\x1bOM", "\r"}},
    {"Alt+Enter", {"\x1b\r"}},
    {"Esc", {"\x1b", "\x1b[27u"}},
    {"Ctrl+[", {"\x1b"}},
    {"Ctrl+\\", {"\x1c"}},
    {"Ctrl+]", {"\x1d"}},
    {"Ctrl+^", {"\x1e"}},
    {"Ctrl+_", {"\x1f"}},
    {"Space", {" "}},
    {"a", {"a"}},
    {"A", {"A"}},
    {"1", {"1"}},
    {"~", {"~"}},
    {"Alt+a", {"\x1b" "a"}},
    {"?", {"?"}},
    {"\u20ac and any character code page 437 lacks", {"\u20ac", "\u0142", "\U0001F600"}},
    {"Ctrl+Backspace reported by the kitty protocol", {"\x1b[127;5u"}},
    {"\u00e9", {"\u00e9"}},
    {"\u00fc", {"\u00fc"}},
    {"\u2588", {"\u2588"}},
    {"Alt+a where the terminal sets the eighth bit", {"\u00e1"}},
    {"Up", {"\x1b[A", "\x1bOA"}},
    {"Down", {"\x1b[B"}},
    {"Left", {"\x1b[D"}},
    {"Right", {"\x1b[C"}},
    {"Home", {"\x1b[H", "\x1b[1~"}},
    {"End", {"\x1b[F", "\x1b[4~"}},
    {"Insert", {"\x1b[2~"}},
    {"Delete", {"\x1b[3~"}},
    {"Page Up", {"\x1b[5~"}},
    {"Page Down", {"\x1b[6~"}},
    {"any of them with Shift or Ctrl",
     {"\x1b[1;2A", "\x1b[1;5A", "\x1b[1;5B", "\x1b[3;5~", "\x1b[5;2~"}},
    {"F11 and F12 with any modifier", {"\x1b[23~", "\x1b[24~", "\x1b[23;3~", "\x1b[24;5~"}},
    {"\u03b1", {"\u03b1"}},
    {"a non-breaking space", {"\u00a0"}},
    {"no terminal could be read", {}},
};

struct Row {
    int first;  // "N" or "N to M"
    int last;
    std::vector<std::string> names;
    bool operator==(const Row&) const = default;
};

std::string trimmed(const std::string& text)
{
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool parse_codes(const std::string& text, Row& row)
{
    std::istringstream in(text);
    std::string to;
    if (!(in >> row.first)) return false;
    row.last = row.first;
    if (in >> to && (to != "to" || !(in >> row.last))) return false;
    return true;
}

std::vector<std::string> names_in(const std::string& list)
{
    std::vector<std::string> names;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.push_back(trimmed(name));
    return names;
}

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// README.md: the rows `| CODE | NAMES | note |` of the table under "## Key codes".
std::vector<Row> readme_rows()
{
    std::istringstream in(file_text(README_FILE));
    std::vector<Row> rows;
    bool in_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Key codes";
        if (!in_section || line.rfind("| ", 0) != 0) continue;
        const auto second = line.find('|', 1);
        const auto third = line.find('|', second + 1);
        Row row;
        if (second == std::string::npos || third == std::string::npos ||
            !parse_codes(line.substr(1, second - 1), row))
            continue;  // the heading
        std::string cell;  // Markdown's \\ is one backslash
        for (std::size_t i = second + 1; i < third; ++i)
            if (line[i] != '\\' || line[i + 1] != '\\') cell += line[i];
        row.names = names_in(cell);
        rows.push_back(row);
    }
    return rows;
}

// The manual's escapes used in the table, back to the characters.
std::string unescaped(std::string text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
        } else if (text[i + 1] == 'e') {
            plain += '\\', ++i;
        } else if (text[i + 1] == '-' || text[i + 1] == '%' || text[i + 1] == '&') {
            if (text[i + 1] == '-') plain += '-';
            ++i;
        } else if (text.compare(i, 3, "\\[u") == 0) {
            const auto end = text.find(']', i);
            const char32_t c = static_cast<char32_t>(std::stoul(text.substr(i + 3, end - i - 3),
                                                                nullptr, 16));
            plain += utf8(c);  // as the README writes it
            i = end;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The manual: in EXIT STATUS, each `.TP` `.B CODE` followed by the names, up to a line that
// ends in a full stop.
std::vector<Row> manual_rows()
{
    std::istringstream in(file_text(MANUAL_FILE));
    std::vector<Row> rows;
    bool in_section = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH \"EXIT STATUS\"";
        Row row;
        if (!in_section || line.rfind(".B ", 0) != 0 || !parse_codes(line.substr(3), row))
            continue;
        std::string list;
        while (std::getline(in, line) && !line.empty() && line[0] != '.') {
            list += (list.empty() ? "" : " ") + line;
            if (line.back() == '.') break;
        }
        if (list.empty() || list.back() != '.') continue;  // a code named in the prose
        list.pop_back();
        row.names = names_in(unescaped(list));
        rows.push_back(row);
    }
    return rows;
}

void expect_row_holds(const Row& row)
{
    std::vector<int> codes;
    for (const std::string& name : row.names) {
        const auto known = bytes_of_name.find(name);
        if (known == bytes_of_name.end()) {
            ADD_FAILURE() << "code " << row.first << ": no bytes known for \"" << name
                          << "\": add them to bytes_of_name";
            continue;
        }
        for (const std::string& bytes : known->second) {
            const int code = code_of(bytes);
            codes.push_back(code);
            EXPECT_TRUE(code >= row.first && code <= row.last)
                << "\"" << name << "\" (" << testing::PrintToString(bytes) << ") gives " << code
                << ", not " << row.first << (row.last != row.first ? " to " : "")
                << (row.last != row.first ? std::to_string(row.last) : "");
        }
    }
    // A range named key by key gives its codes in order (Ctrl+A to Ctrl+Z: 1 to 26).
    const auto range_size = static_cast<std::size_t>(row.last - row.first + 1);
    if (row.last > row.first && codes.size() == range_size) {
        for (std::size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(codes[i], row.first + static_cast<int>(i)) << "the range's key " << i + 1;
    }
}

}  // namespace

TEST(CodeTable, EveryKeyTheReadmeNamesGivesItsCode)
{
    const std::vector<Row> rows = readme_rows();
    ASSERT_GE(rows.size(), 10u) << "the table under \"## Key codes\" in " << README_FILE;
    for (const Row& row : rows) expect_row_holds(row);
}

TEST(CodeTable, TheManualNamesTheSameKeysForTheSameCodes)
{
    const std::vector<Row> rows = manual_rows();
    ASSERT_GE(rows.size(), 10u) << "the code list in EXIT STATUS of " << MANUAL_FILE;
    for (const Row& row : rows) expect_row_holds(row);
    EXPECT_EQ(rows, readme_rows()) << "README.md and the manual list different keys";
}
