#pragma once

// The shell services that make the viewer part of the desktop (listed with the others in
// page_bridge.h), and the open requests that reach it from outside the page.
//
//   "take_open_request" {}                 -> { folder, file } to show, or null; taken once
//   "set_zoom"          { level }          -> null; level 0.5 to 3, 1 the actual size
//   "watch_folder"      { folder }         -> null; "" stops watching
//   "folders_exist"     { folders: [..] }  -> [true | false, ...], one per folder
//
// Events to the page: "app:open-request" when a request is waiting (the page takes it),
// "folder:changed" once changes to the watched folder's Markdown files have settled.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "json_text.h"
#include "platform.h"

namespace qm {

inline constexpr double MIN_ZOOM = 0.5;
inline constexpr double MAX_ZOOM = 3.0;

class DesktopServices {
public:
    explicit DesktopServices(Platform& platform) : m_platform(platform) {}

    // Keeps `path` (absolute) as the one to show next and tells the page, which may not be
    // listening yet: it also takes the request when it starts.
    void request_open(std::filesystem::path path);

    // Answers the service `name` when it is one of these; false when it is not.
    bool handle(std::string_view name, const Json& args, std::shared_ptr<PageReply>& reply);

private:
    // The services, one body each; every body answers `reply`.
    void take_open_request(const Json& args, PageReply& reply);
    void set_zoom(const Json& args, PageReply& reply);
    void watch_folder(const Json& args, PageReply& reply);
    void folders_exist(const Json& args, PageReply& reply);

    void emit(std::string_view event);

    Platform& m_platform;
    std::optional<std::filesystem::path> m_pending;
};

// The folder the picker opens in: `wanted` when it is an existing folder, else empty (home).
std::filesystem::path picker_start(const std::string& wanted);

}  // namespace qm
