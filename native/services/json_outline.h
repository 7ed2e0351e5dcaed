#pragma once

// A JSON value's text written together with the outline of its containers and members, so that a
// long reply can be handed over in pieces without reading its text again.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// One step of the outline: a container opens, a whole value, or the container opened last closes.
struct JsonStep {
    enum class Kind { OpenObject, OpenArray, Value, Close };
    Kind kind;
    // The member's name (unescaped) when the step starts a member of an object; empty otherwise.
    std::string key;
    // Where the step's text lies in the whole text: the container from bracket to bracket for an
    // opening step, the value's JSON text for a value, nothing for a closing step.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A JSON value as JSON text, with its outline when it was written by `JsonOutlineWriter`.
class OutlinedJson {
public:
    // A value given as JSON text alone; it has no outline and goes in one piece.
    OutlinedJson(std::string text) : m_text(std::move(text)) {}
    OutlinedJson(const char* text) : m_text(text) {}

    // The whole value's JSON text.
    const std::string& text() const { return m_text; }

    // The outline's steps in order; empty when the value has none.
    const std::vector<JsonStep>& steps() const { return m_steps; }

    // Gives up the text and the steps, for whoever hands them over.
    std::string take_text() && { return std::move(m_text); }
    std::vector<JsonStep> take_steps() && { return std::move(m_steps); }

private:
    friend class JsonOutlineWriter;
    OutlinedJson(std::string text, std::vector<JsonStep> steps)
        : m_text(std::move(text)), m_steps(std::move(steps)) {}

    std::string m_text;
    std::vector<JsonStep> m_steps;
};

// Writes a JSON value piece by piece, noting its outline as it goes. `key` names a member inside
// an object and is ignored elsewhere; the caller keeps containers balanced.
class JsonOutlineWriter {
public:
    // Makes room for `bytes` of text ahead (memory reserved is only address space until written).
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    // Opens an object.
    void open_object(std::string_view key = {});

    // Opens an array.
    void open_array(std::string_view key = {});

    // Closes the object or array opened last.
    void close();

    // Adds a string; text that is not valid UTF-8 goes in with replacement characters, so the
    // whole stays valid JSON.
    void string(std::string_view key, std::string_view text);

    // Adds a value given as its JSON text (a literal such as `true`).
    void literal(std::string_view key, std::string_view json);

    // The value written.
    OutlinedJson finish() &&;

private:
    // Writes the comma and member name before an entry and starts its step.
    void start_entry(JsonStep::Kind kind, std::string_view key);

    std::string m_text;
    std::vector<JsonStep> m_steps;
    // For each open container: the index of its opening step and whether it has entries yet.
    struct Open {
        std::size_t step;
        bool object;
        bool has_entries;
    };
    std::vector<Open> m_open;
};

}  // namespace qm
