#include "json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace qm {
namespace {

std::string as_json(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonString, EscapesWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir\\", R"("C:\\dir\\")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"/ \x7f", "\"/ \x7f\""},
        {"見出し ✓ \xF0\x9F\x98\x80", "\"見出し ✓ \xF0\x9F\x98\x80\""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(as_json(text), expected);
    }
}

// The text is scanned in blocks of sixteen or eight bytes: an escape must be found at every offset
// inside a block, after non-ASCII text, and when escapes make the output six times longer than the
// input.
TEST(JsonString, MatchesAReferenceWriterAtEveryOffset) {
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\t"};
    for (const std::string& special : specials) {
        for (std::size_t pos = 0; pos < 40; ++pos) {
            std::string text = "日本" + std::string(40, 'a');
            text.insert(6 + pos, special);
            EXPECT_EQ(as_json(text), nlohmann::json(text).dump()) << pos;
        }
    }
    const std::string controls(1000, '\x02');
    EXPECT_EQ(as_json(controls), nlohmann::json(controls).dump());
}

TEST(JsonString, EveryByteValueReadsBack) {
    std::string text;
    for (int c = 0; c < 0x80; ++c) {
        text.push_back(static_cast<char>(c));
    }
    text += "日本語";
    std::string out = "x";
    append_json_string(out, text);
    EXPECT_EQ(out.front(), 'x');
    EXPECT_EQ(nlohmann::json::parse(out.substr(1)).get<std::string>(), text);
}

}  // namespace
}  // namespace qm
