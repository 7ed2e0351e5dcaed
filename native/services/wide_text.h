#pragma once

// Conversions between UTF-8 text and the UTF-16 text of the Windows API.

#include <string>
#include <string_view>

namespace qm {

// UTF-16 of `text`; each maximal ill-formed UTF-8 subsequence becomes one U+FFFD.
std::wstring wide_from_utf8(std::string_view text);

// UTF-8 of `wide`; each unpaired surrogate becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

// True when every surrogate in `wide` belongs to a pair, so that it converts without loss.
bool is_valid_utf16(std::wstring_view wide);

}  // namespace qm
