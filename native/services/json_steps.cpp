#include "json_steps.h"

#include <utility>

#include "json_text.h"

namespace qm {

namespace {

// Replies nest a few levels; deeper texts are left to be built in one go.
constexpr int kMaxDepth = 64;

class Splitter {
public:
    Splitter(std::string_view text, std::size_t piece_bytes)
        : m_text(text), m_piece_bytes(piece_bytes) {}

    std::optional<std::vector<JsonStep>> run() {
        skip_blanks();
        if (!value(std::string{}, 0)) {
            return std::nullopt;
        }
        skip_blanks();
        if (m_pos != m_text.size()) {
            return std::nullopt;
        }
        return std::move(m_steps);
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skip_blanks() {
        while (m_pos < m_text.size() && is_blank(m_text[m_pos])) {
            ++m_pos;
        }
    }

    bool at(char c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    // Adds the steps of the value at the current position, as a member named `key`.
    bool value(std::string key, int depth) {
        const std::size_t begin = m_pos;
        const std::size_t first_step = m_steps.size();
        if (at('{') || at('[')) {
            if (depth >= kMaxDepth) {
                return false;
            }
            const bool object = at('{');
            m_steps.push_back(
                {object ? JsonStep::Kind::OpenObject : JsonStep::Kind::OpenArray, key, {}});
            if (!entries(object, depth)) {
                return false;
            }
            m_steps.push_back({JsonStep::Kind::Close, {}, {}});
            if (m_pos - begin > m_piece_bytes) {
                return true;
            }
            // Small enough to be built in one go: its steps give way to its text.
            m_steps.resize(first_step);
        } else if (!scalar()) {
            return false;
        }
        m_steps.push_back(
            {JsonStep::Kind::Value, std::move(key), m_text.substr(begin, m_pos - begin)});
        return true;
    }

    // The members of an object or the items of an array, from its opening bracket on.
    bool entries(bool object, int depth) {
        const char close = object ? '}' : ']';
        ++m_pos;
        skip_blanks();
        if (at(close)) {
            ++m_pos;
            return true;
        }
        for (;;) {
            std::string key;
            if (object && !member_name(key)) {
                return false;
            }
            if (!value(std::move(key), depth + 1)) {
                return false;
            }
            skip_blanks();
            if (at(close)) {
                ++m_pos;
                return true;
            }
            if (!at(',')) {
                return false;
            }
            ++m_pos;
            skip_blanks();
        }
    }

    // A member's name and the colon after it.
    bool member_name(std::string& name) {
        const std::size_t begin = m_pos;
        if (!at('"') || !string()) {
            return false;
        }
        const std::optional<Json> text = parse_json(m_text.substr(begin, m_pos - begin));
        if (!text || !text->is_string()) {
            return false;
        }
        name = text->get<std::string>();
        skip_blanks();
        if (!at(':')) {
            return false;
        }
        ++m_pos;
        skip_blanks();
        return true;
    }

    // Passes over a string, a number or a literal; its text is checked when it is built.
    bool scalar() {
        if (at('"')) {
            return string();
        }
        const std::size_t begin = m_pos;
        while (m_pos < m_text.size() && !is_blank(m_text[m_pos]) && m_text[m_pos] != ',' &&
               m_text[m_pos] != ']' && m_text[m_pos] != '}') {
            ++m_pos;
        }
        return m_pos > begin;
    }

    bool string() {
        ++m_pos;
        for (;;) {
            const std::size_t end = m_text.find_first_of("\"\\", m_pos);
            if (end == std::string_view::npos) {
                return false;
            }
            if (m_text[end] == '"') {
                m_pos = end + 1;
                return true;
            }
            m_pos = end + 2;  // an escape: the character after the backslash is never the end
        }
    }

    std::string_view m_text;
    std::size_t m_piece_bytes;
    std::size_t m_pos = 0;
    std::vector<JsonStep> m_steps;
};

}  // namespace

std::optional<std::vector<JsonStep>> json_steps(std::string_view text, std::size_t piece_bytes) {
    return Splitter(text, piece_bytes).run();
}

}  // namespace qm
