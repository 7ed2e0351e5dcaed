#include "settings_store.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "file_replace.h"
#include "settings_file.h"

namespace qm {

SettingsStore::SettingsStore(std::filesystem::path settings_path, Json record)
    : m_settings_path(std::move(settings_path)), m_record(std::move(record)) {}

Json SettingsStore::get() const {
    std::lock_guard lock(m_mutex);
    return m_record;
}

Json SettingsStore::save(const Json& patch) {
    std::lock_guard lock(m_mutex);
    if (patch.is_object()) {
        for (const auto& member : patch.items()) {
            m_record[member.key()] = member.value();
        }
    }
    if (m_keep_as) {
        // The old file stays, under its dated name, for the reader to recover from.
        keep_settings_file(m_settings_path, *m_keep_as);
        m_keep_as.reset();
    }
    // Written through a temporary file and a rename: a crash or a full disk in the middle must
    // not leave a half-written file behind, which the next start would read as no settings at
    // all. Failures stay silent; the record in memory keeps the merge.
    replace_file(m_settings_path, settings_file_text(m_record));
    return m_record;
}

void SettingsStore::keep_unusable_file(std::filesystem::path keep_as) {
    std::lock_guard lock(m_mutex);
    m_keep_as = std::move(keep_as);
}

std::optional<std::string> SettingsStore::take_kept_name() {
    std::lock_guard lock(m_mutex);
    if (m_kept_name_told || !m_keep_as) {
        return std::nullopt;
    }
    m_kept_name_told = true;
    return m_keep_as->filename().string();
}

std::unique_ptr<SettingsStore> load_settings(const std::filesystem::path& settings_path) {
    SettingsFileRead read = read_settings_file(settings_path, settings_stamp_now());
    auto store = std::make_unique<SettingsStore>(settings_path, std::move(read.record));
    if (read.keep_as) {
        store->keep_unusable_file(std::move(*read.keep_as));
    }
    return store;
}

std::string settings_file_text(const Json& record) {
    return write_json(record, JsonLayout::Pretty);
}

std::optional<std::filesystem::path> user_data_dir_from(const char* xdg_config_home,
                                                        const char* home) {
    std::filesystem::path base;
    if (xdg_config_home != nullptr && std::filesystem::path(xdg_config_home).is_absolute()) {
        base = xdg_config_home;
    } else if (home != nullptr && std::filesystem::path(home).is_absolute()) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / kAppIdentifier;
}

#ifndef _WIN32  // Windows: user_data_dir_win.cpp
Result<std::filesystem::path> user_data_dir() {
    std::optional<std::filesystem::path> dir =
        user_data_dir_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!dir) {
        return Error{"user data dir"};
    }
    return *std::move(dir);
}
#endif

std::unique_ptr<SettingsStore> open_settings_store(const std::filesystem::path& data_dir) {
    std::error_code ignored;
    std::filesystem::create_directories(data_dir, ignored);
    return load_settings(data_dir / "settings.json");
}

}  // namespace qm
