#pragma once

// Builds the page's value of a command reply from its JSON text a few pieces at a time: a
// folder's reply holds megabytes of text, and built in one go it kept the window from answering
// clicks for hundreds of milliseconds.

#include <jsc/jsc.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gobject_ptr.h"
#include "json_steps.h"

namespace qm::gtk {

class ReplyValueBuilder {
public:
    // Prepares to build the value of `json` in `context`, in pieces of at most `piece_bytes` of
    // text (longer strings stay whole).
    ReplyValueBuilder(JSCContext* context, std::string json, std::size_t piece_bytes);
    ReplyValueBuilder(const ReplyValueBuilder&) = delete;
    ReplyValueBuilder& operator=(const ReplyValueBuilder&) = delete;

    // Builds pieces until the value is complete or the monotonic clock (g_get_monotonic_time)
    // passes `deadline`; true once the value is complete.
    bool advance(gint64 deadline);

    // The value, once `advance` has returned true; null when the text is not valid JSON.
    GObjectPtr<JSCValue> take();

private:
    struct Open {
        GObjectPtr<JSCValue> value;
        bool array;
        unsigned next_index;
    };

    bool build_step(const JsonStep& step);
    JSCValue* piece_value(std::string_view text);
    void build_whole();

    GObjectPtr<JSCContext> m_context;
    std::string m_json;  // the steps' texts are views into it: the builder never moves
    std::optional<std::vector<JsonStep>> m_steps;
    std::size_t m_next = 0;
    std::vector<Open> m_open;
    GObjectPtr<JSCValue> m_root;
    bool m_done = false;
};

}  // namespace qm::gtk
