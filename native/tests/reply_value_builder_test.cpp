/*
 * Builds engine values from JSON text in small steps with ReplyValueBuilder and checks that they
 * equal what the engine's own parser makes of the same text. A caller repeats advance until it
 * returns true and then collects the value with take. The piece size sets how much text may be
 * handled as one step, and the result must not depend on it.
 */
#include "reply_value_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::gtk {
namespace {

// The value's JSON text as the engine writes it; "<null>" when there is no value.
std::string written(JSCValue* value) {
    if (value == nullptr) {
        return "<null>";
    }
    char* json = jsc_value_to_json(value, 0);
    std::string text = json ? json : "<no json>";
    g_free(json);
    return text;
}

// Builds `json` one piece per call, as a reply under a busy event loop would be.
GObjectPtr<JSCValue> build(JSCContext* context, const std::string& json, std::size_t piece_bytes,
                           int& calls) {
    ReplyValueBuilder builder(context, json, piece_bytes);
    // Starts at 1 because the call of advance that returns true ends the loop without being
    // counted in its body.
    calls = 1;
    while (!builder.advance(0)) {
        calls += 1;
    }
    return builder.take();
}

TEST(ReplyValueBuilderTest, BuildsTheValueThatJsonParseGives) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    // The third text has a repeated key and keys that are array indexes: the last "b" wins but
    // keeps its first place, and index keys come first in rising order, so the engine writes
    // {"2":5,"10":4,"b":3,"a":2}.
    const std::string texts[] = {
        R"({"files":[{"content":"# 見出し\n本文 \u2028 \"引用\"","name":"a.md","path":"/x/a.md"},)"
        R"({"content":"","name":"b.md","path":"/x/b.md","truncated":true}],"folder":"/x",)"
        R"("warnings":["w1","w2"]})",
        R"([[1,[2,[3,[]]]],{"":{},"0":[-0.5e-3,1e308,null,false]},"\ud83d\ude00"])",
        R"({"b":1,"a":2,"b":3,"10":4,"2":5})",
        R"( "just a string" )",
        "42",
    };
    for (const std::string& text : texts) {
        auto expected =
            GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), text.c_str()));
        for (const std::size_t piece_bytes :
             {std::size_t{0}, std::size_t{12}, std::size_t{1} << 20}) {
            int calls = 0;
            auto value = build(context.get(), text, piece_bytes, calls);
            EXPECT_EQ(written(value.get()), written(expected.get()))
                << text << " in " << piece_bytes;
        }
    }
}

TEST(ReplyValueBuilderTest, BuildsInSeveralCallsWhenTheTimeIsUp) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    int calls = 0;
    // A file object such as {"a":1} is 7 bytes and fits a piece of 8, so it is one step; the array
    // of both does not fit and is opened and closed in steps of its own.
    auto value = build(context.get(), R"({"files":[{"a":1},{"b":2}],"folder":"/x"})", 8, calls);
    EXPECT_EQ(written(value.get()), R"({"files":[{"a":1},{"b":2}],"folder":"/x"})");
    EXPECT_EQ(calls, 7);  // one step per call: {, [, two files, ], folder, }
}

TEST(ReplyValueBuilderTest, KeepsAMemberNamedProtoAsAMember) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    int calls = 0;
    // A plain assignment to __proto__ would replace the object's prototype instead of adding a
    // member, so the builder has to define the member as JSON.parse does.
    auto value = build(context.get(), R"({"__proto__":{"polluted":true},"name":"a.md"})", 0, calls);
    // Makes the value a global named built, so that the script below can inspect it.
    jsc_context_set_value(context.get(), "built", value.get());
    auto check = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(
        context.get(),
        "Object.getPrototypeOf(built) === Object.prototype && built.polluted === undefined &&"
        " Object.keys(built).join() === '__proto__,name' && built.__proto__.polluted === true",
        -1));
    EXPECT_TRUE(jsc_value_to_boolean(check.get()));
}

TEST(ReplyValueBuilderTest, GivesNoValueForTextThatIsNotJson) {
    auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
    for (const std::string text : {"{\"a\":[1,2", "[tru]", "{\"a\":\"\x01\"}"}) {
        // With the small size the builder meets the error after it has already taken steps; with
        // the large one the whole text fits one piece. Both must end the loop in build and agree
        // with the engine's parser.
        for (const std::size_t piece_bytes : {std::size_t{0}, std::size_t{1} << 20}) {
            int calls = 0;
            auto value = build(context.get(), text, piece_bytes, calls);
            auto expected =
                GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), text.c_str()));
            EXPECT_EQ(written(value.get()), written(expected.get())) << text;
        }
    }
}

}  // namespace
}  // namespace qm::gtk
