#include "utf8_valid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "path_text.h"

namespace qm {
namespace {

TEST(Utf8Valid, AcceptsWellFormedTextOnly) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ASCII text that spans several blocks of eight", true},
        {"é 日本語 \xF0\x9F\x98\x80 \xEF\xBF\xBD \xED\x9F\xBF \xF4\x8F\xBF\xBF", true},
        {std::string("nul\0byte", 8), true},
        {"\x80", false},             // continuation byte alone
        {"abcdefgh\xC3", false},     // cut after the lead byte, past a clean block
        {"abcdefg\xE3\x81", false},  // cut inside a three-byte character
        // three-byte character broken by ASCII, then inside and at the end of a run of them
        {std::string("\xE3\x81") + "a", false},
        {"日本語の文章\xE3\x81\xFF日本語", false},
        {"日本語の文章\xE3\x81", false},
        {"日本\xE0\xA0\x80語\xED\x9F\xBF", true},
        {"\xC0\x80", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong three-byte form
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},  // no such lead byte
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(is_valid_utf8(text), valid) << testing::PrintToString(text);
    }
}

// Random mixes of ASCII, whole characters, and their pieces: text is valid exactly when the
// replacing decoder leaves it unchanged.
TEST(Utf8Valid, AgreesWithTheReplacingDecoder) {
    const std::string pieces[] = {"a",    "\n",   "\xC3\xA9", "日",   "\xF0\x9F\x98\x80",
                                  "\xE3", "\x81", "\xED",     "\xA0", "\xF4",
                                  "\x90", "\xC0", "\xFF",     "\xE0"};
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int k = static_cast<int>(rng() % 24); k > 0; --k) {
            text += pieces[rng() % std::size(pieces)];
        }
        ASSERT_EQ(is_valid_utf8(text), utf8_lossy(text) == text) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace qm
