#include "json_string.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "path_text.h"
#include "utf8_valid.h"

namespace qm {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// For each byte: 0 when it is copied as it is, else the letter of its short escape, or 'u' for
// the \u00XX form.
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        table[c] = 'u';
    }
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}

constexpr std::array<char, 256> kEscape = make_escape_table();

void append_escaped(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char escape = kEscape[static_cast<std::uint8_t>(text[i])];
        if (escape == 0) {
            continue;
        }
        out.append(text.data() + run_start, i - run_start);
        run_start = i + 1;
        out.push_back('\\');
        out.push_back(escape);
        if (escape == 'u') {
            const auto c = static_cast<std::uint8_t>(text[i]);
            out.append("00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(text.data() + run_start, text.size() - run_start);
    out.push_back('"');
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    if (is_valid_utf8(text)) {
        append_escaped(out, text);
    } else {
        append_escaped(out, utf8_lossy(text));
    }
}

}  // namespace qm
