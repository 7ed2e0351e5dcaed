#pragma once

// The running application: what the platform's event loop reports to, the host the commands run
// in, and the one-time setup when the loop is ready.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "command_table.h"
#include "desktop_services.h"
#include "page_bridge.h"
#include "platform.h"
#include "settings_store.h"

namespace qm {

class Application final : public PlatformClient, public CommandHost {
public:
    // `resource_dir` is empty when it cannot be determined; `open_path` (absolute, empty for none)
    // is shown instead of the last folder.
    Application(Platform& platform, std::filesystem::path resource_dir,
                std::filesystem::path open_path = {});

    // PlatformClient
    void on_ready() override;
    void on_page_message(std::string_view page_uri, std::string_view message_json,
                         std::unique_ptr<PageReply> reply) override;
    void on_menu_item(std::string_view id) override;
    NavigationVerdict on_navigation(std::string_view uri, NavigationCause cause) override;
    std::optional<ServedFile> on_page_file(std::string_view uri) override;
    void on_open_request(const std::filesystem::path& path) override;
    void on_window_closing(const WindowPlacement& placement) override;

    // CommandHost
    SettingsStore& settings_store() override { return *m_settings; }
    std::filesystem::path resource_dir() const override { return m_resource_dir; }
    void quit_application() override;
    void set_open_folder(const std::filesystem::path& folder) override { m_open_folder = folder; }

private:
    // The menu; the first failure that prevents a working window.
    Status set_up();

    Platform& m_platform;
    std::filesystem::path m_resource_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::filesystem::path m_open_folder;  // empty until a folder has been read
    PageBridge m_bridge;
    DesktopServices m_desktop;
};

}  // namespace qm
