/*
 * Cuts JSON values into parts, builds the parts as values of the JavaScriptCore engine and checks
 * that a page script can join them again. ReplyParts takes over a finished JSON text and a part
 * size, and part_value turns one part into an array of records whose first item is a kind: 0 opens
 * an object, 1 opens an array, 2 carries a ready value, 3 closes the innermost open container.
 * kAssemble replays the records with one stack for all parts, so a container may open in one part
 * and close in a later one, and the parts must come in order.
 */
#include "part_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "folder_reader.h"

namespace qm::gtk {
namespace {

// The value's JSON text as the engine writes it; "<null>" when there is no value.
std::string written(JSCValue* value) {
    if (value == nullptr) {
        return "<null>";
    }
    // The engine hands over a C string owned by the caller, so the text is copied before g_free;
    // g_free accepts null, which covers a value with no JSON form.
    char* json = jsc_value_to_json(value, 0);
    std::string text = json ? json : "<no json>";
    g_free(json);
    return text;
}

// What the page does with the parts, in the same engine: follows the records in order.
constexpr const char* kAssemble = R"(
    (parts) => {
        let root;
        const open = [];
        for (const part of parts) {
            for (const [kind, key, value] of part) {
                if (kind === 3) { open.pop(); continue; }
                const item = kind === 0 ? {} : kind === 1 ? [] : value;
                const parent = open.at(-1);
                if (parent === undefined) root = item;
                else if (Array.isArray(parent)) parent.push(item);
                else Object.defineProperty(parent, key,
                         { value: item, writable: true, enumerable: true, configurable: true });
                if (kind !== 2) open.push(item);
            }
        }
        return root;
    })";

// Every part of `value` cut at `part_bytes`, built in the engine and put back together as the
// page does.
std::string reassembled(JSCContext* context, OutlinedJson value, std::size_t part_bytes) {
    ReplyParts parts(std::move(value), part_bytes);
    auto list = GObjectPtr<JSCValue>::adopt(jsc_value_new_array(context, G_TYPE_NONE));
    for (std::size_t i = 0; i < parts.count(); ++i) {
        GObjectPtr<JSCValue> part = part_value(context, parts, i);
        if (!part) {
            // This text is no JSON, so it can match no expected value and the failed comparison
            // names the part.
            return "<part " + std::to_string(i) + " missing>";
        }
        jsc_value_object_set_property_at_index(list.get(), static_cast<guint>(i), part.get());
    }
    // The script's value is the arrow function itself; the next call passes it the list as its one
    // argument, and G_TYPE_NONE ends the argument list.
    auto assemble = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, kAssemble, -1));
    auto value_back = GObjectPtr<JSCValue>::adopt(
        jsc_value_function_call(assemble.get(), JSC_TYPE_VALUE, list.get(), G_TYPE_NONE));
    return written(value_back.get());
}

// A book whose texts need escapes, one of them longer than the smaller parts.
OutlinedJson book() {
    FolderJsonWriter writer("/x", 0);
    writer.add({"a.md", "/x/a.md", "# 見出し\n本文 \u2028 \"引用\"", false});
    writer.add({"b.md", "/x/b.md", "", true});
    return std::move(writer).finish({"w1", "w2"}, std::vector<std::string>{"s"});
}

TEST(PartValuesTest, PartsRebuildTheValueThatJsonParseGives) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    // Functions rather than values, because cutting a value moves it away and each part size needs
    // a fresh one.
    const std::function<OutlinedJson()> values[] = {
        book,
        [] {
            return OutlinedJson(
                R"([[1,[2,[3,[]]]],{"":{},"0":[-0.5e-3,1e308,null,false]},"\ud83d\ude00"])");
        },
        [] { return OutlinedJson("42"); },
    };
    for (const auto& value : values) {
        const std::string text = value().text();
        auto expected =
            GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), text.c_str()));
        // 1 MiB is more than any of these texts, while at 12 bytes even the file name and path
        // members of the book do not fit together.
        for (const std::size_t part_bytes :
             {std::size_t{0}, std::size_t{12}, std::size_t{1} << 20}) {
            EXPECT_EQ(reassembled(context.get(), value(), part_bytes), written(expected.get()))
                << text << " in " << part_bytes;
        }
    }
}

TEST(PartValuesTest, BuildsTheRecordsOfEachPart) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    FolderJsonWriter writer("/x", 0);
    writer.add({"a.md", "/x/a.md", "", false});
    // The text up to the bracket of "files" is 24 bytes and the file object 45, so both together
    // (69) pass the limit of 46. The file object and the closing bracket after it make exactly 46,
    // which is why the middle part ends with the record [3].
    ReplyParts parts(std::move(writer).finish({}), 46);
    ASSERT_EQ(parts.count(), 3u);
    EXPECT_EQ(written(part_value(context.get(), parts, 0).get()),
              R"([[0,""],[2,"folder","/x"],[1,"files"]])");
    EXPECT_EQ(written(part_value(context.get(), parts, 1).get()),
              R"([[2,"",{"name":"a.md","path":"/x/a.md","content":""}],[3]])");
    EXPECT_EQ(written(part_value(context.get(), parts, 2).get()), R"([[2,"warnings",[]],[3]])");
}

TEST(PartValuesTest, GivesNoPartForTextThatIsNotJson) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    // An array left open, a misspelt literal and a raw control byte inside a string. The first
    // text is well formed as far as it goes, yet even its first part must be missing.
    for (const std::string text : {"{\"a\":[1,2", "[tru]", "{\"a\":\"\x01\"}"}) {
        ReplyParts parts(text, 0);
        EXPECT_FALSE(part_value(context.get(), parts, 0)) << text;
    }
}

}  // namespace
}  // namespace qm::gtk
