#pragma once

// Checking that bytes are well-formed UTF-8.

#include <cstddef>
#include <string_view>

namespace qm {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed sequence that starts at `pos` (a byte of at least 0x80), or 0 when it
// is ill-formed; then `bad_len` receives the length of its maximal subpart, which becomes one
// replacement character.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_len);

}  // namespace qm
