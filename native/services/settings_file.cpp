#include "settings_file.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>

namespace qm {

namespace {

// At most `limit` + 1 bytes of the file, so a file that grew meanwhile is still caught as too big.
std::optional<std::string> read_capped(const std::filesystem::path& path, std::uintmax_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(limit) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

bool only_white_space(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

SettingsFileRead read_settings_file(const std::filesystem::path& path, const std::string& stamp) {
    SettingsFileRead read;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return read;  // missing: the first start
    }
    std::filesystem::path keep_as = path;
    keep_as += ".broken-" + stamp;
    // A folder, a FIFO or a device is no settings file: reading a FIFO would wait forever.
    if (!std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) > kMaxSettingsBytes || error) {
        read.keep_as = keep_as;
        return read;
    }
    std::optional<std::string> text;
    try {
        text = read_capped(path, kMaxSettingsBytes);
    } catch (...) {
        text.reset();
    }
    if (text && only_white_space(*text)) {
        return read;  // nothing in it to lose
    }
    std::optional<Json> parsed;
    if (text && text->size() <= kMaxSettingsBytes) {
        parsed = parse_json(*text);
    }
    if (parsed && parsed->is_object()) {
        read.record = std::move(*parsed);
    } else {
        read.keep_as = keep_as;
    }
    return read;
}

std::string settings_stamp_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

bool keep_settings_file(const std::filesystem::path& path, const std::filesystem::path& keep_as) {
    std::error_code error;
    if (std::filesystem::exists(keep_as, error)) {
        return false;  // never overwrite a copy kept earlier
    }
    std::filesystem::rename(path, keep_as, error);
    return !error;
}

}  // namespace qm
