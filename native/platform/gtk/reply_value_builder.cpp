#include "reply_value_builder.h"

#include <utility>

namespace qm::gtk {

ReplyValueBuilder::ReplyValueBuilder(JSCContext* context, std::string json, std::size_t piece_bytes)
    : m_context(GObjectPtr<JSCContext>::retain(context)), m_json(std::move(json)) {
    m_steps = json_steps(m_json, piece_bytes);
}

bool ReplyValueBuilder::advance(gint64 deadline) {
    while (!m_done) {
        if (!m_steps || !build_step((*m_steps)[m_next])) {
            build_whole();
            break;
        }
        m_next += 1;
        m_done = m_next == m_steps->size();
        if (!m_done && g_get_monotonic_time() >= deadline) {
            return false;
        }
    }
    return true;
}

GObjectPtr<JSCValue> ReplyValueBuilder::take() {
    return std::move(m_root);
}

bool ReplyValueBuilder::build_step(const JsonStep& step) {
    if (step.kind == JsonStep::Kind::Close) {
        m_open.pop_back();
        return true;
    }
    GObjectPtr<JSCValue> value;
    switch (step.kind) {
        case JsonStep::Kind::OpenObject:
            value = GObjectPtr<JSCValue>::adopt(
                jsc_value_new_object(m_context.get(), nullptr, nullptr));
            break;
        case JsonStep::Kind::OpenArray:
            value = GObjectPtr<JSCValue>::adopt(jsc_value_new_array(m_context.get(), G_TYPE_NONE));
            break;
        default:
            value = GObjectPtr<JSCValue>::adopt(piece_value(step.text));
            break;
    }
    if (!value) {
        return false;
    }
    if (m_open.empty()) {
        m_root = value;
    } else if (Open& parent = m_open.back(); parent.array) {
        jsc_value_object_set_property_at_index(parent.value.get(), parent.next_index++,
                                               value.get());
    } else {
        // Defined, not assigned, as JSON.parse does: a member named "__proto__" stays a member.
        jsc_value_object_define_property_data(
            parent.value.get(), step.key.c_str(),
            static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE |
                                               JSC_VALUE_PROPERTY_ENUMERABLE |
                                               JSC_VALUE_PROPERTY_WRITABLE),
            value.get());
    }
    if (step.kind != JsonStep::Kind::Value) {
        m_open.push_back({std::move(value), step.kind == JsonStep::Kind::OpenArray, 0});
    }
    return true;
}

// The piece is read where it lies, ended for the moment by a NUL in place of the byte after it:
// copied out, a folder's pieces would add up to another copy of its whole text.
JSCValue* ReplyValueBuilder::piece_value(std::string_view text) {
    const std::size_t end = static_cast<std::size_t>(text.data() - m_json.data()) + text.size();
    const char after = m_json[end];
    m_json[end] = '\0';
    JSCValue* value = jsc_value_new_from_json(m_context.get(), text.data());
    m_json[end] = after;
    return value;
}

// A text the steps cannot build is built as it always was, in one go.
void ReplyValueBuilder::build_whole() {
    m_open.clear();
    m_root = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(m_context.get(), m_json.c_str()));
    m_done = true;
}

}  // namespace qm::gtk
