#pragma once

// The user's settings: the record in memory, its file, and the per-user folder that holds it.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "json_text.h"
#include "result.h"

namespace qm {

// The application's identifier, the name of its folder inside the per-user data folder.
inline constexpr std::string_view kAppIdentifier = "com.bramblecote.quillmere";

// The user's settings: a free-form JSON object kept in memory and in one file, under one lock.
class SettingsStore {
public:
    // Holds `record` (an object) for the file at `settings_path`.
    SettingsStore(std::filesystem::path settings_path, Json record);

    // The file the record is written to.
    const std::filesystem::path& settings_path() const { return m_settings_path; }

    // A copy of the whole record, always a JSON object.
    Json get() const;

    // Merges the members of `patch` (when it is an object) into the record, one level deep,
    // writes the whole record to the file and returns a copy of it; a failed write is ignored.
    // A file that could not be read at start is first moved aside to the name set with
    // `keep_unusable_file`.
    Json save(const Json& patch);

    // The file could not be used at start: the first save moves it aside to `keep_as`.
    void keep_unusable_file(std::filesystem::path keep_as);

    // The file name the unusable file is kept under, the first time it is asked for; then empty.
    std::optional<std::string> take_kept_name();

private:
    const std::filesystem::path m_settings_path;
    mutable std::mutex m_mutex;
    Json m_record;
    std::optional<std::filesystem::path> m_keep_as;
    bool m_kept_name_told = false;
};

// Loads the record from `settings_path`; a file that is missing, unreadable or not a JSON object
// gives an empty record. Never fails.
std::unique_ptr<SettingsStore> load_settings(const std::filesystem::path& settings_path);

// The text the settings file holds for `record`: pretty-printed, members in byte order of keys.
std::string settings_file_text(const Json& record);

// The application's data folder from the given environment values: `xdg_config_home` when it is
// an absolute path, else `home`/.config when `home` is absolute, each followed by the
// identifier; nothing when neither gives a folder.
std::optional<std::filesystem::path> user_data_dir_from(const char* xdg_config_home,
                                                        const char* home);

// The application's data folder for the current user; fails with "user data dir" when the system
// does not tell the per-user folder.
Result<std::filesystem::path> user_data_dir();

// Creates `data_dir` with its parents (a failure is ignored, later saves then fail silently) and
// loads the settings file inside it, as start-up does.
std::unique_ptr<SettingsStore> open_settings_store(const std::filesystem::path& data_dir);

}  // namespace qm
