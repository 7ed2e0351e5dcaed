#pragma once

// Paths as the text the page shows and sends back, and lossy UTF-8 decoding.

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// Returns `bytes` as valid UTF-8: every maximal ill-formed subsequence becomes one U+FFFD, the
// way web browsers decode UTF-8; valid text is copied unchanged.
std::string utf8_lossy(std::string_view bytes);

// Returns the path as UTF-8 text for the page; any part that is not valid Unicode becomes U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

// The path that the page's UTF-8 `text` names; on Windows, ill-formed UTF-8 becomes U+FFFD.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace qm
