/*
 * Checks that JSON text survives the trip through parse_json into a Json value and back out
 * through write_json. The number tests feed tables of literals, then random doubles, through both
 * functions, so a fault in either one shows up as changed text or a changed value. The remaining
 * tests pin down which texts the parser refuses, how it treats a repeated key, and the exact bytes
 * of the compact and pretty layouts.
 */
#include "json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace qm {
namespace {

struct NumberCase {
    std::string read;
    std::string written;
};

class JsonNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumberTest, IsWrittenAsRead) {
    const std::optional<Json> value = parse_json(GetParam().read);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(write_json(*value, JsonLayout::Compact), GetParam().written);
}

// The third to fifth rows are the limits of signed and unsigned 64-bit integers. The last three
// rows fit neither type and must still keep every digit: passing 18446744073709551616 through a
// double would give 1.8446744073709552e+19.
INSTANTIATE_TEST_SUITE_P(Integers, JsonNumberTest,
                         testing::Values(NumberCase{"0", "0"}, NumberCase{"-17", "-17"},
                                         NumberCase{"9223372036854775807", "9223372036854775807"},
                                         NumberCase{"-9223372036854775808", "-9223372036854775808"},
                                         NumberCase{"18446744073709551615", "18446744073709551615"},
                                         NumberCase{"18446744073709551616", "18446744073709551616"},
                                         NumberCase{"-9223372036854775809", "-9223372036854775809"},
                                         NumberCase{"[123456789012345678901234567890123]",
                                                    "[123456789012345678901234567890123]"}));

// Whole values keep a fraction or an exponent, so 1.5e3 becomes 1500.0 and not 1500, which would
// read back as an integer. Plain notation still holds at 0.000001, while 1e-7 keeps its exponent.
INSTANTIATE_TEST_SUITE_P(
    Decimals, JsonNumberTest,
    testing::Values(NumberCase{"1.5", "1.5"}, NumberCase{"1.0", "1.0"},
                    NumberCase{"1.5e3", "1500.0"}, NumberCase{"-0.0", "-0.0"},
                    NumberCase{"0.1", "0.1"},
                    NumberCase{"0.30000000000000004", "0.30000000000000004"},
                    NumberCase{"1e-7", "1e-7"}, NumberCase{"0.000001", "0.000001"},
                    NumberCase{"1e21", "1e+21"}, NumberCase{"1E300", "1e+300"},
                    NumberCase{"5e-324", "5e-324"},
                    NumberCase{"1.7976931348623157e308", "1.7976931348623157e+308"},
                    // A value for which a fast but not always shortest printer gives 17 digits.
                    NumberCase{"-5.9502150500617226e-99", "-5.950215050061723e-99"}));

TEST(JsonNumberRoundTrip, RandomDoublesReadBackExactly) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value;
        // Random bits, not random values, spread the doubles over the whole exponent range, tiny
        // and huge alike.
        std::memcpy(&value, &bits, sizeof value);
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = write_json(Json(value), JsonLayout::Compact);
        const std::optional<Json> back = parse_json(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_TRUE(back->is_number_float()) << text;
        // This comparison treats -0.0 and 0.0 as equal; the sign of zero is checked by the "-0.0"
        // row above.
        ASSERT_EQ(back->get<double>(), value) << text;
    }
}

TEST(JsonParse, RefusesWhatIsNotOneValidDocument) {
    // These two texts sit on either side of the nesting limit: 512 open arrays are accepted, 513
    // refused.
    const std::string deep_ok = std::string(512, '[') + std::string(512, ']');
    const std::string too_deep = std::string(513, '[') + std::string(513, ']');
    for (const std::string& text :
         {std::string(""), std::string("   "), std::string("[1] x"), std::string("{} {}"),
          std::string("{\"a\":1,}"), std::string("\xEF\xBB\xBF{}"), std::string("\"\xFF\""),
          std::string("\"\\ud800\""), std::string("1e400"), std::string("// c\n{}"),
          std::string("NaN"), too_deep}) {
        EXPECT_FALSE(parse_json(text).has_value()) << text;
    }
    EXPECT_TRUE(parse_json(deep_ok).has_value());
    EXPECT_TRUE(parse_json(" \t\r\n{}\n ").has_value());
}

TEST(JsonParse, RepeatedKeyKeepsTheLastValue) {
    const std::optional<Json> value = parse_json(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(write_json(*value, JsonLayout::Compact), R"({"a":3,"b":2})");
}

// Keys sort by their UTF-8 bytes: Z (0x5A), a (0x61), z (0x7A), then é (first byte 0xC3), with "a"
// before the longer "alpha". Empty containers stay on one line even in the pretty layout.
TEST(JsonWrite, PrettyLayoutAndKeyByteOrder) {
    const std::optional<Json> value = parse_json(
        R"({"zeta":[1,{"x":{}},[]],"Zeta":{},"é":"line\nbreak \"q\" \\ \u0001 日本","alpha":null,"a":true})");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(write_json(*value, JsonLayout::Pretty),
              "{\n"
              "  \"Zeta\": {},\n"
              "  \"a\": true,\n"
              "  \"alpha\": null,\n"
              "  \"zeta\": [\n"
              "    1,\n"
              "    {\n"
              "      \"x\": {}\n"
              "    },\n"
              "    []\n"
              "  ],\n"
              "  \"é\": \"line\\nbreak \\\"q\\\" \\\\ \\u0001 日本\"\n"
              "}");
    EXPECT_EQ(write_json(Json::object(), JsonLayout::Pretty), "{}");
    EXPECT_EQ(
        write_json(*value, JsonLayout::Compact),
        R"({"Zeta":{},"a":true,"alpha":null,"zeta":[1,{"x":{}},[]],"é":"line\nbreak \"q\" \\ \u0001 日本"})");
}

}  // namespace
}  // namespace qm
