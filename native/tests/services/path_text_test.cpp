/*
 * Tests the turning of path bytes into valid UTF-8 for display, with U+FFFD in place of what
 * cannot be decoded. A table fixes how many replacements a broken sequence gives, random input
 * checks the general rules against is_valid_utf8, and a last test goes through path_to_text where
 * paths are bytes.
 */
#include "path_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "utf8_valid.h"

namespace qm {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct LossyCase {
    const char* label;
    std::string bytes;
    std::string text;
};

class Utf8LossyTest : public testing::TestWithParam<LossyCase> {};

TEST_P(Utf8LossyTest, ReplacesEachMaximalSubpart) {
    EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().text);
}

// A cut sequence gives one replacement for the part that was still valid: in "mixed", F1 80 80,
// then E1 80, then C2 give three. A byte that can never follow its lead is counted apart, so the
// surrogate ED A0 80 gives three, because ED allows only 80 to 9F next. The literal before "A" is
// split because A would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8LossyTest,
    testing::Values(LossyCase{"empty", "", ""}, LossyCase{"ascii", "abc", "abc"},
                    LossyCase{"japanese", "日本語の文書", "日本語の文書"},
                    LossyCase{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    LossyCase{"lone_continuation", "a\x80z", "a" + R + "z"},
                    LossyCase{"invalid_lead", "\xFF\xFE", R + R},
                    LossyCase{"overlong_two_byte", "\xC0\xAF", R + R},
                    LossyCase{"overlong_three_byte", "\xE0\x80\x80", R + R + R},
                    LossyCase{"surrogate", "\xED\xA0\x80", R + R + R},
                    LossyCase{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
                    LossyCase{"cut_at_end", "ok\xE6\x97", "ok" + R},
                    LossyCase{"cut_four_byte_at_end", "\xF0\x9F\x98", R},
                    LossyCase{"cut_then_ascii",
                              "\xE6\x97"
                              "A",
                              R + "A"},
                    // The mixed example that defines maximal-subpart replacement.
                    LossyCase{"mixed", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                              "a" + R + R + R + "b" + R + "c" + R + R + "d"}),
    [](const testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.label); });

TEST(Utf8Lossy, AlwaysGivesValidTextAndKeepsValidTextUnchanged) {
    std::mt19937 random(7);
    // Bytes drawn mostly from the lead and continuation ranges, where the decoder can go wrong.
    const std::string alphabet = "a\x80\xBF\x9F\xA0\x8F\x90\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        // Lengths run from 0 to 11, enough for several sequences and for one cut off at the end.
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            bytes.push_back(alphabet[random() % alphabet.size()]);
        }
        const std::string text = utf8_lossy(bytes);
        ASSERT_TRUE(is_valid_utf8(text)) << testing::PrintToString(bytes);
        if (is_valid_utf8(bytes)) {
            ASSERT_EQ(text, bytes);
        } else {
            // The alphabet has no BD byte, so the input cannot contain U+FFFD itself and a match
            // must come from the decoder.
            ASSERT_NE(text.find(R), std::string::npos);
        }
        // The output is valid text, so a second pass must leave it alone.
        ASSERT_EQ(utf8_lossy(text), text);
    }
}

// POSIX paths are bytes; Windows paths are UTF-16, whose cases are in wide_text_test.cpp.
#ifndef _WIN32
TEST(PathToTextTest, CopiesValidPathsAndReplacesInvalidBytes) {
    EXPECT_EQ(path_to_text("/home/ユーザー/メモ.md"), "/home/ユーザー/メモ.md");
    // FF can start nothing, and C3 is a lead byte whose continuation is missing before the dot;
    // each becomes one replacement.
    EXPECT_EQ(path_to_text(std::filesystem::path("/tmp/\xFFnote\xC3.md")),
              "/tmp/" + R + "note" + R + ".md");
    EXPECT_EQ(path_to_text("../docs"), "../docs");
}
#endif

}  // namespace
}  // namespace qm
