/*
 * Finds the manual by probing the file system: one function derives a resource folder from the
 * executable's path, and another walks a fixed list of candidates built from such a folder.
 */
#include "manual_locator.h"

#include <system_error>

namespace qm {

std::filesystem::path resource_dir_for_executable(const std::filesystem::path& executable) {
    const std::filesystem::path exe_dir = executable.parent_path();
    if (exe_dir.filename() == "bin") {
        const std::filesystem::path shared = exe_dir.parent_path() / "share" / "quillmere";
        std::error_code error;
        // The error_code overload answers false on failure instead of throwing, so trouble here
        // falls back to exe_dir.
        if (std::filesystem::is_directory(shared, error)) {
            return shared;
        }
    }
    return exe_dir;
}

std::vector<std::filesystem::path> docs_dir_candidates(const std::filesystem::path& resource_dir) {
    if (resource_dir.empty()) {
        return {"docs", "docs", "../docs", "docs"};
    }
    // The last two are relative, so they depend on the current working directory.
    return {resource_dir / "_up_" / "docs", resource_dir / "docs", "../docs", "docs"};
}

std::optional<std::filesystem::path> find_docs_dir(const std::filesystem::path& resource_dir) {
    for (const std::filesystem::path& candidate : docs_dir_candidates(resource_dir)) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace qm
