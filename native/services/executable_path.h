#pragma once

// Where the running program lies, and the application folder that follows from it.

#include <filesystem>

#include "result.h"

namespace qm {

// The full path of the running executable; fails with the system's text for the error.
Result<std::filesystem::path> current_executable();

// The application's folder for an executable at `executable`: the folder that holds it, or, for
// one inside an application bundle (X.app/Contents/MacOS), the folder that holds the bundle.
// Fails with "実行ファイルの場所を特定できません" when the path has no parent folder.
Result<std::filesystem::path> app_dir_for_executable(const std::filesystem::path& executable);

}  // namespace qm
