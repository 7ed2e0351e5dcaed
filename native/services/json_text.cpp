/*
 * Reads JSON text into a value and writes values back as compact or indented text, keeping
 * integers too large for 64 bits digit for digit. Such an integer is held as a binary value made
 * of its digits, which the writer copies out without quotes. Reading feeds the library's parser
 * events to a builder that tracks the open containers; writing walks the finished value
 * recursively.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "json_string.h"

namespace qm {

namespace {

// Deeper documents are refused: the writer recurses once per level, and no settings record or
// argument object comes near this.
constexpr std::size_t kMaxDepth = 512;

// Builds the value from the parser's events. It is used instead of the library's own builder to
// keep integers beyond 64 bits exactly (the library would turn them into doubles) and to refuse
// numbers that overflow to infinity.
class ValueBuilder {
public:
    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    // The parser also reports an integer here when it fits neither 64-bit type, and the missing
    // point and exponent give it away. For example, 18446744073709551616, one past the unsigned
    // range, is stored as its twenty digits, since `value` is a double and may already be rounded.
    bool number_float(Json::number_float_t value, const std::string& raw) {
        if (raw.find_first_of(".eE") == std::string::npos) {
            return add(Json::binary(Json::binary_t::container_type(raw.begin(), raw.end()),
                                    kBigIntegerSubtype));
        }
        if (!std::isfinite(value)) {
            return false;
        }
        return add(Json(value));
    }
    bool string(std::string& value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    // Holds the name until the member's value arrives. Names inside a nested object may overwrite
    // it, because the nested object took its own slot under the outer name when it opened.
    bool key(std::string& key) {
        m_key = std::move(key);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    // Returning false makes the parse end with a plain failure instead of an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) {
        return false;
    }

    Json take() { return std::move(m_root); }

private:
    // Puts the value into the innermost open container, or makes it the root when none is open,
    // and returns where it now lives. The pointers kept in `m_open` stay good because a container
    // gets no new entries while one of its children is open; growth can only move children that
    // are already closed.
    Json* add_slot(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key keeps its last value.
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }
    bool add(Json value) {
        add_slot(std::move(value));
        return true;
    }
    bool open(Json container) {
        // Checked before the push, so 512 nested containers are accepted and the 513th stops the
        // parse.
        if (m_open.size() >= kMaxDepth) {
            return false;
        }
        m_open.push_back(add_slot(std::move(container)));
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }

    Json m_root;
    std::vector<Json*> m_open;
    std::string m_key;
};

// The shortest digits that read back to `value`, laid out like JavaScript numbers (plain
// decimals from 1e-6 up to 1e21, exponent form outside), with ".0" kept on whole numbers so that
// the value stays a non-integer number.
void append_double(std::string& out, double value) {
    // The longest shortest-form double in scientific notation takes 24 characters, so the buffer
    // always suffices. `value` must be finite, since the code below relies on finding an 'e'.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const std::size_t e_pos = text.find('e');
    std::string_view mantissa = text.substr(0, e_pos);
    const int exponent = std::stoi(std::string(text.substr(e_pos + 1)));
    if (!mantissa.empty() && mantissa.front() == '-') {
        out.push_back('-');
        mantissa.remove_prefix(1);
    }
    // The digits without their point, to be laid out again by exponent: 1500 arrives as "1.5e+03"
    // and gives digits "15" with exponent 3.
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    const int count = static_cast<int>(digits.size());

    // The exponent alone marks the number as a non-integer when it is read again, so 1e21 becomes
    // "1e+21" without ".0".
    if (exponent >= 21 || exponent < -6) {
        out.push_back(digits.front());
        if (count > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        out.append(std::to_string(std::abs(exponent)));
    } else if (exponent < 0) {
        // Exponent -4 with digits "15" needs three zeros after the point, giving 0.00015.
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else if (exponent + 1 >= count) {
        // No digits fall behind the point: "15" with exponent 3 is padded with two zeros to
        // 1500.0, and zero comes out as 0.0.
        out.append(digits);
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        out.append(".0");
    } else {
        // The point falls inside the digits: "1525" with exponent 1 splits after two of them,
        // giving 15.25.
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
}

void append_newline(std::string& out, JsonLayout layout, int depth) {
    // Compact layout adds nothing here, so callers need not test the layout themselves.
    if (layout == JsonLayout::Pretty) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
}

// `depth` serves only the indentation; it does not limit the recursion, which goes as deep as the
// value nests.
void append_value(std::string& out, const Json& value, JsonLayout layout, int depth) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out.append("null");
            break;
        case Json::value_t::boolean:
            out.append(value.get<bool>() ? "true" : "false");
            break;
        case Json::value_t::number_integer:
            out.append(std::to_string(value.get<Json::number_integer_t>()));
            break;
        case Json::value_t::number_unsigned:
            out.append(std::to_string(value.get<Json::number_unsigned_t>()));
            break;
        case Json::value_t::number_float:
            append_double(out, value.get<double>());
            break;
        case Json::value_t::binary: {
            // The bytes go out unquoted and unchecked, whatever their subtype, so a binary value
            // must hold the text of a JSON number, as the builder ensures for those it makes.
            const auto& bytes = value.get_binary();
            out.append(bytes.begin(), bytes.end());
            break;
        }
        case Json::value_t::string:
            append_json_string(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::array: {
            // Empty containers are written whole, so that the indented layout does not break them
            // over two lines.
            if (value.empty()) {
                out.append("[]");
                break;
            }
            out.push_back('[');
            bool first = true;
            for (const Json& item : value) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                append_newline(out, layout, depth + 1);
                append_value(out, item, layout, depth + 1);
            }
            // Back at the container's own depth, so the closing bracket lines up with the line
            // that opened it.
            append_newline(out, layout, depth);
            out.push_back(']');
            break;
        }
        case Json::value_t::object: {
            if (value.empty()) {
                out.append("{}");
                break;
            }
            out.push_back('{');
            bool first = true;
            for (const auto& member : value.items()) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                append_newline(out, layout, depth + 1);
                append_json_string(out, member.key());
                out.append(layout == JsonLayout::Pretty ? ": " : ":");
                append_value(out, member.value(), layout, depth + 1);
            }
            append_newline(out, layout, depth);
            out.push_back('}');
            break;
        }
    }
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
    // The library would skip a byte-order mark; a settings file that starts with one is not JSON.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::nullopt;
    }
    ValueBuilder builder;
    try {
        // The final `true` demands that the whole text be consumed, so anything but blanks after
        // the value makes the parse fail. A half-built value is dropped with the builder.
        if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) {
            return std::nullopt;
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return builder.take();
}

std::string write_json(const Json& value, JsonLayout layout) {
    std::string out;
    append_value(out, value, layout, 0);
    return out;
}

}  // namespace qm
