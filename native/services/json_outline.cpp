/*
 * Builds JSON text in one growing string while recording the byte range that each container and
 * value fills in it. Every new entry passes through one shared start, which settles the comma and
 * member name from the innermost open container. The stack of open containers also tells a close
 * which opening step to complete.
 */
#include "json_outline.h"

#include <utility>

#include "json_string.h"
#include "path_text.h"
#include "utf8_valid.h"

namespace qm {

void JsonOutlineWriter::start_entry(JsonStep::Kind kind, std::string_view key) {
    std::string name;
    if (!m_open.empty()) {
        Open& parent = m_open.back();
        if (parent.has_entries) {
            m_text += ',';
        }
        parent.has_entries = true;
        if (parent.object) {
            append_json_string(m_text, key);
            m_text += ':';
            name = key;
        }
    }
    // The range begins after the comma and name, so it covers the value alone: for `{"a":true` it
    // ends up as 5 to 9, once the caller has written the text and set the end.
    m_steps.push_back({kind, std::move(name), m_text.size(), m_text.size()});
}

void JsonOutlineWriter::open_object(std::string_view key) {
    start_entry(JsonStep::Kind::OpenObject, key);
    // Kept as an index because later steps can make the vector move its elements.
    m_open.push_back({m_steps.size() - 1, true, false});
    m_text += '{';
}

void JsonOutlineWriter::open_array(std::string_view key) {
    start_entry(JsonStep::Kind::OpenArray, key);
    m_open.push_back({m_steps.size() - 1, false, false});
    m_text += '[';
}

void JsonOutlineWriter::close() {
    const Open open = m_open.back();
    m_open.pop_back();
    m_text += open.object ? '}' : ']';
    m_steps[open.step].end = m_text.size();
    m_steps.push_back({JsonStep::Kind::Close, {}, m_text.size(), m_text.size()});
}

void JsonOutlineWriter::string(std::string_view key, std::string_view text) {
    start_entry(JsonStep::Kind::Value, key);
    if (is_valid_utf8(text)) {
        append_json_string(m_text, text);
    } else {
        append_json_string(m_text, utf8_lossy(text));
    }
    m_steps.back().end = m_text.size();
}

void JsonOutlineWriter::literal(std::string_view key, std::string_view json) {
    start_entry(JsonStep::Kind::Value, key);
    m_text += json;
    m_steps.back().end = m_text.size();
}

OutlinedJson JsonOutlineWriter::finish() && {
    return OutlinedJson(std::move(m_text), std::move(m_steps));
}

}  // namespace qm
