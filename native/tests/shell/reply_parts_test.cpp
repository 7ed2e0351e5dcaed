#include "reply_parts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "folder_reader.h"
#include "json_text.h"

namespace qm {
namespace {

constexpr const char* kOrigin = "quillmere://localhost";
constexpr const char* kPage = "quillmere://localhost/index.html";

// A small book: two files, the second cut, and a warning.
OutlinedJson small_book() {
    FolderJsonWriter writer("/x", 0);
    writer.add({"a.md", "/x/a.md", "# A", false});
    writer.add({"b.md", "/x/b.md", "# B", true});
    return std::move(writer).finish({"w"});
}

// A book with a file whose text is longer than the parts, names to escape and bytes that are not
// UTF-8.
OutlinedJson awkward_book() {
    FolderJsonWriter writer("/x/\"q\"", 0);
    writer.add({"a\\b.md", "/x/a\\b.md", std::string(40, 'x') + "\n\t\x01", false});
    writer.add({"bad\xff.md", "/x/bad\xff.md", "", false});
    return std::move(writer).finish({}, std::vector<std::string>{"s1", "s2"});
}

// An empty book that names no sub-folders.
OutlinedJson empty_book() {
    return FolderJsonWriter("/x", 0).finish({}, std::vector<std::string>{});
}

// The parts in one line: "{" and "[" open, ")" closes, "key=" names a member, values as their
// text, " | " between parts.
std::string outline(const ReplyParts& parts) {
    std::string line;
    for (std::size_t i = 0; i < parts.count(); ++i) {
        std::string part;
        for (const ReplyRecord& record : parts.part(i)) {
            part += part.empty() ? "" : " ";
            if (!record.key.empty()) {
                part += std::string(record.key) + "=";
            }
            switch (record.kind) {
                case JsonStep::Kind::OpenObject:
                    part += "{";
                    break;
                case JsonStep::Kind::OpenArray:
                    part += "[";
                    break;
                case JsonStep::Kind::Close:
                    part += ")";
                    break;
                case JsonStep::Kind::Value:
                    part += record.text;
                    break;
            }
        }
        line += (i == 0 ? "" : " | ") + part;
    }
    return line;
}

// Follows the records of every part in order, as the page does.
std::optional<Json> rebuilt(const ReplyParts& parts) {
    std::optional<Json> root;
    std::vector<Json*> open;
    for (std::size_t i = 0; i < parts.count(); ++i) {
        for (const ReplyRecord& record : parts.part(i)) {
            if (record.kind == JsonStep::Kind::Close) {
                open.pop_back();
                continue;
            }
            Json item = record.kind == JsonStep::Kind::OpenObject  ? Json::object()
                        : record.kind == JsonStep::Kind::OpenArray ? Json::array()
                                                                   : Json();
            if (record.kind == JsonStep::Kind::Value) {
                std::optional<Json> value = parse_json(record.text);
                if (!value) {
                    return std::nullopt;
                }
                item = std::move(*value);
            }
            Json* placed = nullptr;
            if (open.empty()) {
                root = std::move(item);
                placed = &*root;
            } else if (open.back()->is_array()) {
                open.back()->push_back(std::move(item));
                placed = &open.back()->back();
            } else {
                placed = &((*open.back())[std::string(record.key)] = std::move(item));
            }
            if (record.kind != JsonStep::Kind::Value) {
                open.push_back(placed);
            }
        }
    }
    return root;
}

struct CutCase {
    const char* label;
    std::function<OutlinedJson()> value;
    std::size_t part_bytes;
    std::string outline;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.label;
}

class ReplyPartsCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(ReplyPartsCutTest, CutsAlongTheOutline) {
    const ReplyParts parts(GetParam().value(), GetParam().part_bytes);
    EXPECT_EQ(outline(parts), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReplyPartsCutTest,
    testing::Values(
        // Small enough: one part of one record, the whole value.
        CutCase{"whole", small_book, 1024,
                R"({"folder":"/x","files":[{"name":"a.md","path":"/x/a.md","content":"# A"},)"
                R"({"name":"b.md","path":"/x/b.md","content":"# B","truncated":true}],)"
                R"("warnings":["w"]})"},
        // The files go one by one, the small members whole; a part holds what fits.
        CutCase{"files", small_book, 80,
                R"({ folder="/x" files=[ {"name":"a.md","path":"/x/a.md","content":"# A"} | )"
                R"({"name":"b.md","path":"/x/b.md","content":"# B","truncated":true} ) )"
                R"(warnings=["w"] ))"},
        // Containers open as deep as they are too long; strings stay whole however long.
        CutCase{"deep", awkward_book, 40,
                R"({ folder="/x/\"q\"" files=[ { name="a\\b.md" | path="/x/a\\b.md" | )"
                R"(content=")" +
                    std::string(40, 'x') +
                    R"(\n\t\u0001" | ) { name="bad�.md" path="/x/bad�.md" | )"
                    R"(content="" ) ) warnings=[] subfolders=["s1","s2"] ))"},
        // Empty containers, opened when nothing may go whole.
        CutCase{"empty", empty_book, 0,
                R"({ folder="/x" | files=[ | ) warnings=[ | ) subfolders=[ | ) ))"},
        // A value without an outline goes whole however long.
        CutCase{"plain", [] { return OutlinedJson(R"(["a long array","of two strings"])"); }, 4,
                R"(["a long array","of two strings"])"}));

TEST(ReplyPartsTest, PartsRebuildTheValueThatTheWholeTextGives) {
    for (const auto& value : {small_book, awkward_book, empty_book}) {
        const std::optional<Json> whole = parse_json(value().text());
        ASSERT_TRUE(whole.has_value()) << value().text();
        for (const std::size_t part_bytes :
             {std::size_t{0}, std::size_t{12}, std::size_t{1} << 20}) {
            const ReplyParts parts(value(), part_bytes);
            EXPECT_EQ(rebuilt(parts), whole) << value().text() << " in " << part_bytes;
        }
    }
}

TEST(ReplyPartsTest, HandsEachValueOverAsACStringAndPutsTheTextBack) {
    const std::string whole = awkward_book().text();
    ReplyParts parts(awkward_book(), 0);
    for (std::size_t i = 0; i < parts.count(); ++i) {
        for (const ReplyRecord& record : parts.part(i)) {
            if (record.kind == JsonStep::Kind::Value) {
                EXPECT_EQ(
                    parts.with_c_string(record, [](const char* text) { return std::string(text); }),
                    record.text);
            }
        }
    }
    EXPECT_EQ(rebuilt(parts), parse_json(whole));
}

// The page asks for parts one at a time; each step is one request and what it gets.
struct PartRequest {
    std::string page;
    unsigned number;
    std::size_t index;
    bool give_ok;         // whether the part can be handed over
    std::string outcome;  // "part N of reply M", or the error text
};

TEST(PartedRepliesTest, HandsOutEachPartToItsOwnPageUntilTheLast) {
    PartedReplies parted;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(parted.add(std::make_unique<ReplyParts>(small_book(), 80), kOrigin),
                  static_cast<unsigned>(i + 1));
    }
    const std::string refused = "request refused: it does not come from the application's page";
    const PartRequest requests[] = {
        {"https://example.com/", 1, 0, true, refused},
        {"quillmere://localhost.evil.example/", 1, 0, true, refused},
        {kPage, 1, 0, true, "part 0 of reply 1"},
        {kPage, 1, 0, true, "part 0 of reply 1"},  // asked again while the reply lasts
        {kPage, 1, 2, true, "reply part expired"},
        {kPage, 7, 0, true, "reply part expired"},
        {kPage, 1, 1, true, "part 1 of reply 1"},  // the last part ends the reply
        {kPage, 1, 0, true, "reply part expired"},
        {kPage, 2, 0, false, "reply part invalid"},  // a part that cannot be given ends it too
        {kPage, 2, 1, true, "reply part expired"},
    };
    for (const PartRequest& request : requests) {
        std::string given;
        const std::optional<std::string> error = parted.answer(
            request.page, request.number, request.index, [&](ReplyParts& parts, std::size_t index) {
                EXPECT_EQ(parts.count(), 2u);
                given =
                    "part " + std::to_string(index) + " of reply " + std::to_string(request.number);
                return request.give_ok;
            });
        EXPECT_EQ(error.value_or(given), request.outcome)
            << request.page << " " << request.number << " " << request.index;
    }
}

TEST(PartedRepliesTest, KeepsOnlyTheNewestFewReplies) {
    PartedReplies parted;
    for (int i = 0; i < 5; ++i) {
        parted.add(std::make_unique<ReplyParts>(small_book(), 80), kOrigin);
    }
    const auto ask = [&](unsigned number) {
        return parted.answer(kPage, number, 0, [](ReplyParts&, std::size_t) { return true; })
            .value_or("given");
    };
    EXPECT_EQ(ask(1), "reply part expired");
    for (unsigned number = 2; number <= 5; ++number) {
        EXPECT_EQ(ask(number), "given") << number;
    }
}

}  // namespace
}  // namespace qm
