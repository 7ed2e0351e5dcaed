#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "result.h"

namespace qm {

inline constexpr std::size_t MAX_FILES = 200;
inline constexpr std::size_t MAX_FILE_BYTES = 1'048'576;
inline constexpr std::size_t MAX_TOTAL_BYTES = 10'485'760;

// One Markdown file of a folder, as the page receives it.
struct MarkdownFile {
    std::string name;
    std::string path;
    std::string content;
    bool truncated = false;
};

// Everything the page needs to show one folder as a book.
struct FolderResult {
    std::string folder;
    std::vector<MarkdownFile> files;
    std::vector<std::string> warnings;
};

// Reads the Markdown files directly inside `folder`, in natural name order and within the limits.
Result<FolderResult> read_markdown_folder(const std::filesystem::path& folder);

// Writes `result` as the JSON object the page expects (members in their fixed order).
std::string folder_result_to_json(const FolderResult& result);

}  // namespace qm
