/*
 * Checks, inside a real JavaScriptCore context, that a reply cut into parts can be rebuilt into
 * the value the engine's own JSON parser gives. The tests cut a text, collect its parts in a
 * JavaScript array and run a script that follows the records, then compare results as JSON text.
 * Further cases pin the exact cutting points and require malformed text to yield a missing part.
 */
#include "reply_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::gtk {
namespace {

// The value's JSON text as the engine writes it; "<null>" when there is no value.
std::string written(JSCValue* value) {
    if (value == nullptr) {
        return "<null>";
    }
    // The engine returns a newly allocated string, which is copied before g_free releases it.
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

// Every part of `json` cut at `part_bytes`, put back together as the page does.
std::string reassembled(JSCContext* context, const std::string& json, std::size_t part_bytes,
                        std::size_t& count) {
    ReplyParts parts(context, json, part_bytes);
    count = parts.count();
    auto list = GObjectPtr<JSCValue>::adopt(jsc_value_new_array(context, G_TYPE_NONE));
    for (std::size_t i = 0; i < count; ++i) {
        GObjectPtr<JSCValue> part = parts.part(i);
        // A missing part ends the rebuild with a marker text, which the malformed-text test looks
        // for.
        if (!part) {
            return "<part " + std::to_string(i) + " missing>";
        }
        jsc_value_object_set_property_at_index(list.get(), static_cast<guint>(i), part.get());
    }
    // Evaluating the script yields the function itself, which is then called with the list;
    // G_TYPE_NONE ends the argument list. The script defines members instead of assigning them, so
    // a key such as __proto__ becomes an ordinary member, as in JSON.parse.
    auto assemble = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context, kAssemble, -1));
    auto value = GObjectPtr<JSCValue>::adopt(
        jsc_value_function_call(assemble.get(), JSC_TYPE_VALUE, list.get(), G_TYPE_NONE));
    return written(value.get());
}

TEST(ReplyPartsTest, PartsRebuildTheValueThatJsonParseGives) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    // The texts cover escapes, empty keys and containers, nesting, and replies that are a bare
    // string or number. The repeated "b" must keep its last value, and the engine lists the keys
    // "2" and "10" before the others.
    const std::string texts[] = {
        R"({"files":[{"content":"# 見出し\n本文 \u2028 \"引用\"","name":"a.md","path":"/x/a.md"},)"
        R"({"content":"","name":"b.md","path":"/x/b.md","truncated":true}],"folder":"/x",)"
        R"("warnings":["w1","w2"]})",
        R"([[1,[2,[3,[]]]],{"":{},"0":[-0.5e-3,1e308,null,false]},"\ud83d\ude00"])",
        R"({"b":1,"a":2,"b":3,"10":4,"2":5,"\"k\"":6})",
        R"( "just a string" )",
        "42",
    };
    for (const std::string& text : texts) {
        auto expected =
            GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), text.c_str()));
        // Size 0 opens every container and 1 MiB sends each text whole. Size 12 mixes both:
        // [1,[2,[3,[]]]] has 14 bytes and is opened, while the 10 bytes inside it go as one value.
        for (const std::size_t part_bytes :
             {std::size_t{0}, std::size_t{12}, std::size_t{1} << 20}) {
            std::size_t count = 0;
            EXPECT_EQ(reassembled(context.get(), text, part_bytes, count), written(expected.get()))
                << text << " in " << part_bytes;
        }
    }
}

TEST(ReplyPartsTest, CutsBetweenRecordsAtTheSize) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    ReplyParts parts(context.get(), R"({"folder":"/x","files":[{"name":"a.md"},{"name":"bb.md"}]})",
                     16);
    // Keys count towards the size: "folder" with its value takes 10 bytes and "files" 5, so the
    // 15-byte first element no longer fits in 16. The second element fills a part alone, and the
    // closing records add nothing. ASSERT stops the test before a part that does not exist is
    // asked for.
    ASSERT_EQ(parts.count(), 3u);
    EXPECT_EQ(written(parts.part(0).get()), R"([[0,""],[2,"folder","/x"],[1,"files"]])");
    EXPECT_EQ(written(parts.part(1).get()), R"([[2,"",{"name":"a.md"}]])");
    EXPECT_EQ(written(parts.part(2).get()), R"([[2,"",{"name":"bb.md"}],[3],[3]])");

    // Small enough, the whole reply is one part of one record.
    ReplyParts whole(context.get(), R"({"folder":"/x","files":[]})", 1024);
    ASSERT_EQ(whole.count(), 1u);
    EXPECT_EQ(written(whole.part(0).get()), R"([[2,"",{"folder":"/x","files":[]}]])");
}

TEST(ReplyPartsTest, GivesNoPartForTextThatIsNotJson) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    // The texts have an unclosed array, a misspelt literal and a raw control character inside a
    // string. Each must fail both when cut up and when sent whole.
    for (const std::string text : {"{\"a\":[1,2", "[tru]", "{\"a\":\"\x01\"}"}) {
        for (const std::size_t part_bytes : {std::size_t{0}, std::size_t{1} << 20}) {
            std::size_t count = 0;
            const std::string value = reassembled(context.get(), text, part_bytes, count);
            // Only the marker's start is compared, because the failing part's number may depend on
            // the cut.
            EXPECT_EQ(value.rfind("<part ", 0), 0u)
                << text << " in " << part_bytes << ": " << value;
        }
    }
}

}  // namespace
}  // namespace qm::gtk
