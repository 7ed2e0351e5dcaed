#pragma once

// The services' JSON value, and reading and writing it as text with the checks the page's
// input needs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm {

// A JSON value as the services hold it; objects keep their members in ascending byte order of
// the keys.
using Json = nlohmann::json;

// Binary subtype that marks an integer too large for 64 bits, held as the digits it was read with.
inline constexpr std::uint8_t kBigIntegerSubtype = 0x51;

// How `write_json` lays out its text.
enum class JsonLayout {
    Compact,  // no blanks at all
    Pretty,   // one member per line, two blanks per level, no line feed at the end
};

// Parses exactly one JSON document (blanks around it allowed, nothing else); nothing when the
// text is not valid UTF-8 JSON, starts with a byte-order mark, nests too deeply or holds a number
// out of range.
std::optional<Json> parse_json(std::string_view text);

// Writes `value` as JSON text: integers with all their digits as read, other numbers as the
// shortest decimal that reads back, text outside ASCII unescaped.
std::string write_json(const Json& value, JsonLayout layout);

}  // namespace qm
