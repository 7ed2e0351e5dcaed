#pragma once

// The sub-folders of a folder that hold Markdown files, for a folder whose own book is empty:
// documentation often sits one level down ("docs", "guide").

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {

// How many such sub-folders are named at most.
inline constexpr std::size_t MAX_MARKDOWN_SUBFOLDERS = 5;

// The names of the sub-folders directly inside `folder` (not links) that directly hold a Markdown
// file (a plain file, as the folder reader takes them), in natural name order, at most `limit`;
// empty when the folder cannot be listed.
std::vector<std::string> markdown_subfolders(const std::filesystem::path& folder,
                                             std::size_t limit = MAX_MARKDOWN_SUBFOLDERS);

}  // namespace qm
