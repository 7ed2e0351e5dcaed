#include "reply_parts.h"

#include <utility>

namespace qm::gtk {

namespace {

// The record's first item, as the page reads it.
int record_kind(JsonStep::Kind kind) {
    switch (kind) {
        case JsonStep::Kind::OpenObject:
            return 0;
        case JsonStep::Kind::OpenArray:
            return 1;
        case JsonStep::Kind::Value:
            return 2;
        case JsonStep::Kind::Close:
            break;
    }
    return 3;
}

}  // namespace

ReplyParts::ReplyParts(JSCContext* context, std::string json, std::size_t part_bytes)
    : m_context(GObjectPtr<JSCContext>::retain(context)), m_json(std::move(json)) {
    if (auto steps = json_steps(m_json, part_bytes)) {
        m_steps = std::move(*steps);
    } else {
        // Not one well-formed value: the engine's own reading of the whole text decides.
        m_steps.push_back({JsonStep::Kind::Value, {}, m_json});
    }
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const std::size_t step_bytes = m_steps[i].text.size() + m_steps[i].key.size();
        if (bytes > 0 && bytes + step_bytes > part_bytes) {
            m_part_ends.push_back(i);
            bytes = 0;
        }
        bytes += step_bytes;
    }
    m_part_ends.push_back(m_steps.size());
}

GObjectPtr<JSCValue> ReplyParts::part(std::size_t index) {
    const std::size_t begin = index == 0 ? 0 : m_part_ends[index - 1];
    auto records = GObjectPtr<JSCValue>::adopt(jsc_value_new_array(m_context.get(), G_TYPE_NONE));
    for (std::size_t i = begin; i < m_part_ends[index]; ++i) {
        GObjectPtr<JSCValue> next = record(m_steps[i]);
        if (!next) {
            return {};
        }
        jsc_value_object_set_property_at_index(records.get(), static_cast<guint>(i - begin),
                                               next.get());
    }
    return records;
}

GObjectPtr<JSCValue> ReplyParts::record(const JsonStep& step) {
    const int kind = record_kind(step.kind);
    if (step.kind == JsonStep::Kind::Close) {
        return GObjectPtr<JSCValue>::adopt(
            jsc_value_new_array(m_context.get(), G_TYPE_INT, kind, G_TYPE_NONE));
    }
    if (step.kind != JsonStep::Kind::Value) {
        return GObjectPtr<JSCValue>::adopt(jsc_value_new_array(
            m_context.get(), G_TYPE_INT, kind, G_TYPE_STRING, step.key.c_str(), G_TYPE_NONE));
    }
    auto value = GObjectPtr<JSCValue>::adopt(piece_value(step.text));
    if (!value) {
        return {};
    }
    return GObjectPtr<JSCValue>::adopt(
        jsc_value_new_array(m_context.get(), G_TYPE_INT, kind, G_TYPE_STRING, step.key.c_str(),
                            JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
}

// The piece is read where it lies, ended for the moment by a NUL in place of the byte after it:
// copied out, a folder's pieces would add up to another copy of its whole text.
JSCValue* ReplyParts::piece_value(std::string_view text) {
    const std::size_t end = static_cast<std::size_t>(text.data() - m_json.data()) + text.size();
    const char after = m_json[end];
    m_json[end] = '\0';
    JSCValue* value = jsc_value_new_from_json(m_context.get(), text.data());
    m_json[end] = after;
    return value;
}

}  // namespace qm::gtk
