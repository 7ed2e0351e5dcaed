#pragma once

#include <string>
#include <string_view>

namespace qm {

// Appends `text` to `out` as a JSON string literal (quotes, backslashes and control characters
// escaped); text that is not valid UTF-8 is first decoded with U+FFFD for each bad sequence.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qm
