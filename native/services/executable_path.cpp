/*
 * Finds the running program through the /proc link, and works out the application folder from the
 * path's text alone, without touching the disk.
 */
#include "executable_path.h"

#include <system_error>

namespace qm {

#ifndef _WIN32  // Windows: executable_path_win.cpp
Result<std::filesystem::path> current_executable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Error{error.message()};
    }
    return path;
}
#endif

Result<std::filesystem::path> app_dir_for_executable(const std::filesystem::path& executable) {
    const std::filesystem::path dir = executable.parent_path();
    if (dir.empty()) {
        return Error{"実行ファイルの場所を特定できません"};
    }
    const std::filesystem::path above = dir.parent_path();
    // For /opt/X.app/Contents/MacOS/x the climb below passes Contents, meets X.app and returns
    // /opt.
    if (dir.filename() != "MacOS" || above.filename() != "Contents" || above == dir) {
        return dir;
    }
    for (std::filesystem::path ancestor = dir;; ancestor = ancestor.parent_path()) {
        if (ancestor.filename().extension() == ".app") {
            const std::filesystem::path holder = ancestor.parent_path();
            // A relative X.app/Contents/MacOS/x names no holder, so the executable's own folder is
            // returned.
            if (!holder.empty() && holder != ancestor) {
                return holder;
            }
            break;
        }
        // The root is its own parent, so the climb has to stop there.
        if (ancestor.parent_path() == ancestor || ancestor.parent_path().empty()) {
            break;
        }
    }
    return dir;
}

}  // namespace qm
