#pragma once

// Finding the manual folder that ships beside the program.

#include <filesystem>
#include <optional>
#include <vector>

namespace qm {

// The folder of the program's installed resources for the executable at `executable`:
// <prefix>/share/quillmere for an executable in <prefix>/bin when that folder exists, else the
// folder that holds the executable.
std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable);

// The places the manual folder is looked for, in order; `resource_dir` is empty when it cannot
// be determined, and the two places inside it then become the relative "docs".
std::vector<std::filesystem::path> docs_dir_candidates(const std::filesystem::path& resource_dir);

// The first candidate that is an existing folder (links followed); nothing when none is.
std::optional<std::filesystem::path> find_docs_dir(const std::filesystem::path& resource_dir);

}  // namespace qm
