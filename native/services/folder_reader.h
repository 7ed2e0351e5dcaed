#pragma once

// The Markdown folder reader: which files of a folder make the book, read within fixed limits,
// and the folder reply written as JSON for the page.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_outline.h"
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

// Receives each file of a folder as soon as it is read.
using FileSink = std::function<void(MarkdownFile&& file)>;

// Reads the Markdown files directly inside `folder`, in natural name order and within the limits.
Result<FolderResult> read_markdown_folder(const std::filesystem::path& folder);

// Whether the reader takes a file of this name as Markdown (its extension is "md" in any case).
bool is_markdown_name(std::string_view name);

// Reads as the other overload does, but hands each file to `sink` as soon as it is read instead
// of keeping it: the result's file list stays empty.
Result<FolderResult> read_markdown_folder(const std::filesystem::path& folder,
                                          const FileSink& sink);

// Whether a file name counts as Markdown: its extension (after its last dot, which may not be its
// first character) is "md" in any letter case.
bool has_markdown_extension(std::string_view name);

// Writes a folder's JSON object as the page expects it (members in their fixed order), one file
// at a time, with its outline for handing it over in parts.
class FolderJsonWriter {
public:
    // Starts the object of the folder named `folder`, with room for `content_bytes` of contents.
    FolderJsonWriter(std::string_view folder, std::size_t content_bytes);

    // Adds one file.
    void add(const MarkdownFile& file);

    // Ends the object with `warnings` and, when given, the names of the sub-folders that hold
    // Markdown (`subfolders`), and gives the value.
    OutlinedJson finish(
        const std::vector<std::string>& warnings,
        const std::optional<std::vector<std::string>>& subfolders = std::nullopt) &&;

private:
    JsonOutlineWriter m_out;
};

// Writes `result` as the JSON object the page expects (members in their fixed order).
std::string folder_result_to_json(const FolderResult& result);

}  // namespace qm
