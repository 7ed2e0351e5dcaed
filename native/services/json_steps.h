#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One step of building a JSON value piece by piece: containers are opened and closed around
// their members, and every value small enough is one step of its own, given as its JSON text.
struct JsonStep {
    enum class Kind { OpenObject, OpenArray, Value, Close };
    Kind kind;
    // The member's name (unescaped) when the step starts a member of an object; empty otherwise.
    std::string key;
    // The value's JSON text for Kind::Value, a view into the text that was split.
    std::string_view text;
};

// Splits a JSON text into steps whose values are at most `piece_bytes` long, except strings and
// numbers, which stay whole; nothing when the text is not one well-formed JSON value or nests
// deeper than a reply ever does.
std::optional<std::vector<JsonStep>> json_steps(std::string_view text, std::size_t piece_bytes);

}  // namespace qm
