#pragma once

// Replacing a file's content in one step, so that no reader ever sees it half written.

#include <filesystem>
#include <string_view>

namespace qm {

// What became of a request to replace a file.
enum class ReplaceOutcome {
    Replaced,  // the file now holds the new text
    ReadOnly,  // the file is read-only and was left as it was
    Failed,    // nothing changed: the folder is missing, the disk is full, and so on
};

// Replaces the file at `target` (or, for a link, the file it points to) with `text` in one step,
// so that it always holds either the old or the whole new text; never creates the folder.
ReplaceOutcome replace_file(const std::filesystem::path& target, std::string_view text);

}  // namespace qm
