#pragma once

// Reading the settings file without trusting it: only a regular file of sane size is read, and a
// file that cannot be used is set aside under a dated name before a new one replaces it, so the
// reader's settings are never lost to a damaged file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "json_text.h"

namespace qm {

// The largest settings file read; the page's record takes a few hundred bytes.
inline constexpr std::uintmax_t kMaxSettingsBytes = 1024 * 1024;

// What the settings file gave.
struct SettingsFileRead {
    Json record = Json::object();  // empty when the file is missing or unusable
    // For a file that exists but cannot be used (not a regular file, too large, unreadable, not a
    // JSON object): the name it is to be kept under, beside it.
    std::optional<std::filesystem::path> keep_as;
};

// Reads the settings file at `path`; never throws and never blocks on a special file. `stamp` is
// the date and time the name of a kept copy ends with.
SettingsFileRead read_settings_file(const std::filesystem::path& path, const std::string& stamp);

// The current time as "YYYYMMDD-HHMMSS" in UTC, for the names of kept copies.
std::string settings_stamp_now();

// Moves the unusable settings file aside to `keep_as`; false when it could not be moved.
bool keep_settings_file(const std::filesystem::path& path, const std::filesystem::path& keep_as);

}  // namespace qm
