#pragma once

// A command reply handed to the page in parts: a folder's reply holds megabytes of text, and the
// engine hands a value over in one go, copying all of it, which kept the window from answering
// clicks for 150-330 ms (and the page for as long again while it took the value in).
//
// A part is an array of records that the page puts back together in order:
//   [0, key]         opens an object,
//   [1, key]         opens an array,
//   [2, key, value]  a whole value,
//   [3]              closes the object or array opened last.
// `key` is the member's name inside an object and "" elsewhere (the first record is the reply
// itself). A part holds at most `part_bytes` of the reply's text, or one value that is longer.

#include <jsc/jsc.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gobject_ptr.h"
#include "json_steps.h"

namespace qm::gtk {

class ReplyParts {
public:
    // Cuts `json` into parts of at most `part_bytes` of text, to be built in `context`.
    ReplyParts(JSCContext* context, std::string json, std::size_t part_bytes);
    ReplyParts(const ReplyParts&) = delete;
    ReplyParts& operator=(const ReplyParts&) = delete;

    // How many parts there are; at least one.
    std::size_t count() const { return m_part_ends.size(); }

    // The records of part `index` (below `count()`); null when the text is not valid JSON there.
    GObjectPtr<JSCValue> part(std::size_t index);

private:
    GObjectPtr<JSCValue> record(const JsonStep& step);
    JSCValue* piece_value(std::string_view text);

    GObjectPtr<JSCContext> m_context;
    std::string m_json;  // the steps' texts are views into it: the parts never move
    std::vector<JsonStep> m_steps;
    std::vector<std::size_t> m_part_ends;  // one past the last step of each part
};

}  // namespace qm::gtk
