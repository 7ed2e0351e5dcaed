// UTF-8 and the UTF-16 of the Windows API: what the page sends becomes a path, and every path
// becomes valid text again.

#include "wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "path_text.h"

namespace qm {
namespace {

struct WideCase {
    const char* label;
    std::string utf8;
    std::wstring wide;
};

TEST(WideText, ConvertsBothWaysIncludingOutsideTheBasicPlane) {
    const WideCase cases[] = {
        {"ASCII with a drive and separators", "C:\\docs\\", L"C:\\docs\\"},
        {"Japanese", "明朝", L"\u660E\u671D"},
        {"outside the Basic Multilingual Plane", "\xF0\xA0\xAE\xB7野家",
         std::wstring{wchar_t(0xD842), wchar_t(0xDFB7), L'\u91CE', L'\u5BB6'}},
        {"empty", "", L""},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(wide_from_utf8(c.utf8), c.wide) << c.label;
        EXPECT_EQ(utf8_from_wide(c.wide), c.utf8) << c.label;
        EXPECT_EQ(path_to_text(path_from_text(c.utf8)), c.utf8) << c.label;
        EXPECT_TRUE(is_valid_utf16(c.wide)) << c.label;
    }
}

TEST(WideText, ReplacesWhatIsNotUnicode) {
    const std::string replacement = "\xEF\xBF\xBD";
    const WideCase cases[] = {
        {"lone high surrogate at the end", "a" + replacement, {L'a', wchar_t(0xD800)}},
        {"lone low surrogate", replacement + "b", {wchar_t(0xDC00), L'b'}},
        {"surrogates in the wrong order",
         replacement + replacement,
         {wchar_t(0xDC00), wchar_t(0xD800)}},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(utf8_from_wide(c.wide), c.utf8) << c.label;
        EXPECT_EQ(path_to_text(std::filesystem::path(c.wide)), c.utf8) << c.label;
        EXPECT_FALSE(is_valid_utf16(c.wide)) << c.label;
    }
    // Ill-formed UTF-8 from the page: each maximal subpart becomes one U+FFFD.
    EXPECT_EQ(wide_from_utf8("a\xFF\xE6\x98z"), L"a\uFFFD\uFFFDz");
}

}  // namespace
}  // namespace qm
