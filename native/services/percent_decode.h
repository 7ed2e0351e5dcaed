#pragma once

// Decoding the %XX escapes of a URL path.

#include <string>
#include <string_view>

namespace qm {

// The bytes that `text` escapes; a "%" that does not start a valid escape stays as it is, as
// browsers treat it.
std::string percent_decode(std::string_view text);

}  // namespace qm
