#include "open_target.h"

#include <system_error>

#include "path_text.h"

namespace qm {

OpenTarget open_target_for(const std::filesystem::path& path) {
    std::filesystem::path clean = path.lexically_normal();
    // "docs/" names the folder docs; its file name part would otherwise be empty.
    if (!clean.has_filename() && clean.has_relative_path()) {
        clean = clean.parent_path();
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(clean, error)) {
        return OpenTarget{clean.parent_path(), path_to_text(clean.filename())};
    }
    return OpenTarget{clean, {}};
}

}  // namespace qm
