#include "utf8_valid.h"

#include <gtest/gtest.h>

#include <string>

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
        {"\xE3\x81"
         "a",
         false},                      // three-byte character broken by ASCII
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

}  // namespace
}  // namespace qm
