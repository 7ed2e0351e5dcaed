#include "json_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The steps in one line: "{" and "[" open, ")" closes, "key=" names a member, values as given.
std::string outline(const std::vector<JsonStep>& steps) {
    std::string line;
    for (const JsonStep& step : steps) {
        if (!line.empty()) {
            line += ' ';
        }
        if (!step.key.empty()) {
            line += step.key + "=";
        }
        switch (step.kind) {
            case JsonStep::Kind::OpenObject:
                line += "{";
                break;
            case JsonStep::Kind::OpenArray:
                line += "[";
                break;
            case JsonStep::Kind::Close:
                line += ")";
                break;
            case JsonStep::Kind::Value:
                line += step.text;
                break;
        }
    }
    return line;
}

struct StepsCase {
    std::string text;
    std::size_t piece_bytes;
    std::string outline;
};

class JsonStepsTest : public testing::TestWithParam<StepsCase> {};

TEST_P(JsonStepsTest, SplitsIntoPiecesOfAtMostTheSize) {
    const auto steps = json_steps(GetParam().text, GetParam().piece_bytes);
    ASSERT_TRUE(steps.has_value());
    EXPECT_EQ(outline(*steps), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStepsTest,
    testing::Values(
        // Small enough: one piece, without the blanks around it.
        StepsCase{" {\"a\": [1, 2]} \n", 64, "{\"a\": [1, 2]}"},
        // A folder reply: the files go one by one, the small members whole.
        StepsCase{R"({"files":[{"content":"# A","name":"a.md"},{"content":"# B","name":"b.md"}],)"
                  R"("folder":"/x","warnings":[]})",
                  40,
                  R"({ files=[ {"content":"# A","name":"a.md"} {"content":"# B","name":"b.md"} ) )"
                  R"(folder="/x" warnings=[] ))"},
        // Containers are opened as deep as they are too long; strings stay whole however long.
        StepsCase{R"([[1,[2,3]],"a long string, longer than a piece"])", 4,
                  R"([ [ 1 [ 2 3 ) ) "a long string, longer than a piece" ))"},
        // Escaped quotes and backslashes inside strings, escaped keys unescaped.
        StepsCase{R"({"k\u00e9y\"":"x\\\"y]","b\\":[true,null,-1.5e3]})", 10,
                  "{ k\xc3\xa9y\"=\"x\\\\\\\"y]\" b\\=[ true null -1.5e3 ) )"},
        StepsCase{"{ }", 0, "{ )"}, StepsCase{"[ ]", 0, "[ )"}));

TEST(JsonStepsTest, RefusesWhatIsNotOneJsonValue) {
    std::string deep(100, '[');
    deep += std::string(100, ']');
    for (const std::string text :
         {"", " ", "{", "[1,", "[1,]", "{\"a\" 1}", "{\"a\":1,}", "{1:2}", "\"abc", "\"abc\\\"",
          "[1] x", "[1]]", "{\"a\":}", deep.c_str()}) {
        EXPECT_FALSE(json_steps(text, 0).has_value()) << text;
    }
}

}  // namespace
}  // namespace qm
