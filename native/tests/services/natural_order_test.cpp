/*
 * Tests natural_less, the ordering of file names in which digit runs compare as numbers and
 * letters compare without case. A table of pairs fixes single rules in both directions, and
 * further tests cover names that count as equal, a whole folder, and random byte strings. Since
 * the function is handed straight to std::stable_sort, it has to be a proper strict ordering: a
 * name is never less than itself, and two names are never each less than the other.
 */
#include "natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// The first name must sort strictly before the second; pairs that tie belong in the test for equal
// names below.
struct OrderCase {
    std::string before;
    std::string after;
};

class NaturalOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NaturalOrderTest, SortsBeforeAndNotAfter) {
    const OrderCase& c = GetParam();
    EXPECT_TRUE(natural_less(c.before, c.after)) << c.before << " < " << c.after;
    // The reverse must be false as well, or a function that always answers true would pass.
    EXPECT_FALSE(natural_less(c.after, c.before)) << c.after << " < " << c.before;
}

// "file9" comes before "file10" because 9 is less than 10, though the character 9 is greater than
// 1. 18446744073709551615 is the largest 64-bit value; one more counts as 0 and so sorts before
// "x1". Full-width "10" precedes full-width "2" because its first character is the lower one; read
// as numbers they would go the other way. In the pair "a1" plus a Japanese letter and "a001", the
// first has 3 characters but 5 bytes against 4, so counting bytes would turn the order round.
INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    testing::Values(OrderCase{"1.md", "2.md"}, OrderCase{"2.md", "10.md"},
                    OrderCase{"file9.md", "file10.md"}, OrderCase{"alpha.md", "Zeta.md"},
                    OrderCase{"a.md", "B.md"},
                    // equal numbers: the name with fewer characters comes first
                    OrderCase{"a1.md", "a01.md"},
                    // the hyphen precedes the dot
                    OrderCase{"chapter1-intro.md", "chapter1.md"},
                    // twenty nines do not fit into 64 bits and count as 0
                    OrderCase{"x" + std::string(20, '9') + ".md", "x1.md"},
                    OrderCase{"x18446744073709551614.md", "x18446744073709551615.md"},
                    OrderCase{"x18446744073709551616.md", "x1.md"},
                    // digits come before letters when a digit meets a letter
                    OrderCase{"1.md", "a.md"},
                    // full-width digits are characters, not numbers: U+FF11 after ASCII letters
                    OrderCase{"z.md", "\xEF\xBC\x91.md"},
                    OrderCase{"\xEF\xBC\x91\xEF\xBC\x90.md", "\xEF\xBC\x92.md"},
                    // lower-case forms beyond ASCII; U+0130 lowers to "i" + U+0307, longer than "i"
                    OrderCase{"\xC3\xA9"
                              "b.md",
                              "\xC3\x89"
                              "c.md"},
                    OrderCase{"i.md", "\xC4\xB0.md"}, OrderCase{"\xC4\xB0.md", "j.md"},
                    // a name that runs out first is shorter, in characters rather than bytes
                    OrderCase{"a", "a.md"}, OrderCase{"a1\xE3\x81\x82", "a001"},
                    OrderCase{"", "a"}));

TEST(NaturalOrder, NamesThatDifferOnlyInLetterCaseAreEqual) {
    for (const auto& [a, b] :
         std::vector<std::pair<std::string, std::string>>{{"README.md", "readme.MD"},
                                                          {"\xC3\x89.md", "\xC3\xA9.md"},
                                                          {"a.md", "a.md"},
                                                          {"", ""}}) {
        // Neither name is less than the other, which is how a sort sees a tie; a stable sort then
        // leaves such names in the order they came.
        EXPECT_FALSE(natural_less(a, b)) << a << " vs " << b;
        EXPECT_FALSE(natural_less(b, a)) << b << " vs " << a;
    }
}

TEST(NaturalOrder, SortsTheExampleFolder) {
    std::vector<std::string> names = {"10.md",    "2.md",   "1.md", "Zeta.md",
                                      "alpha.md", "a01.md", "a1.md"};
    // "a01.md" stands before "a1.md" in the input, so their order in the result comes from the
    // rule on equal numbers and not from the sort being stable.
    std::stable_sort(names.begin(), names.end(), natural_less);
    EXPECT_EQ(names, (std::vector<std::string>{"1.md", "2.md", "10.md", "a1.md", "a01.md",
                                               "alpha.md", "Zeta.md"}));
}

// Any bytes, ill-formed UTF-8 and huge digit runs included, must give a deterministic,
// irreflexive, asymmetric answer, and a stable sort over them must end with the same names.
TEST(NaturalOrder, StaysSafeOnRandomNames) {
    // The pieces mix numbers on both sides of the 64-bit limit, a run of 300 nines, letters in
    // both cases, and broken UTF-8: a lone lead or continuation byte, a cut sequence, a surrogate
    // and a value above U+10FFFF. Joined at random, they also form longer digit runs and whole
    // characters across the joints.
    const std::vector<std::string> pieces = {"0",
                                             "1",
                                             "9",
                                             "00",
                                             "007",
                                             "18446744073709551615",
                                             "18446744073709551616",
                                             std::string(300, '9'),
                                             "a",
                                             "A",
                                             "z",
                                             "-",
                                             ".",
                                             ".md",
                                             " ",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "\xC4\xB0",
                                             "\xE3\x81\x82",
                                             "\xEF\xBC\x91",
                                             "\xF0\x9F\x98\x80",
                                             "\xFF",
                                             "\xC3",
                                             "\xE3\x81",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "\x80"};
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<std::string> names;
    for (int n = 0; n < 3000; ++n) {
        std::string name;
        // Zero to five pieces, so empty names occur too.
        const int parts = static_cast<int>(rng() % 6);
        for (int p = 0; p < parts; ++p) {
            name += pieces[rng() % pieces.size()];
        }
        names.push_back(name);
    }
    // Only neighbours are compared, which keeps the work linear; the names are random, so
    // neighbours are as good as other pairs.
    for (std::size_t k = 0; k + 1 < names.size(); ++k) {
        const std::string& a = names[k];
        const std::string& b = names[k + 1];
        ASSERT_FALSE(natural_less(a, a));
        ASSERT_FALSE(natural_less(a, b) && natural_less(b, a));
        ASSERT_EQ(natural_less(a, b), natural_less(a, b));
    }
    // A sort with an inconsistent comparison may lose or repeat entries. Putting both lists into
    // plain byte order afterwards compares their contents alone, whatever order natural_less gave.
    std::vector<std::string> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(), natural_less);
    std::sort(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
}

}  // namespace
}  // namespace qm
