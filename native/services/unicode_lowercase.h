#pragma once

// Unicode lower-case forms, for comparing names without regard to case.

#include <cstddef>

namespace qm {

// Writes the full Unicode lower-case form of `c` (one to three characters) to `out` and returns
// how many characters it has; a character without a lower-case form maps to itself.
std::size_t full_lowercase(char32_t c, char32_t out[3]);

}  // namespace qm
