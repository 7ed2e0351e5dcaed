/*
 * On an error `is_symlink` gives false; `is_link_entry` also tests the error code, `is_link` does
 * not.
 */
#include "file_links.h"

#include <system_error>

namespace qm {

bool is_link_entry(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_symlink(error) || error;
}

bool is_link(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

}  // namespace qm
