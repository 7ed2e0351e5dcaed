#pragma once

// Telling links (and, on Windows, junctions) from the files and folders they lead to.

#include <filesystem>

namespace qm {

// Whether `entry` is a link of its own rather than the file or folder it leads to: a symbolic
// link, and on Windows also a junction or any other name-surrogate reparse point (but not, for
// example, a file that a cloud store keeps as a placeholder). An entry whose type cannot be told
// counts as a link, so that callers skip it.
bool is_link_entry(const std::filesystem::directory_entry& entry);

// The same for the entry at `path`; false when nothing is there.
bool is_link(const std::filesystem::path& path);

}  // namespace qm
