#include "application.h"

#include <cstdio>
#include <cstdlib>

#include "app_config.h"
#include "local_image.h"
#include "page_files.h"
#include "page_policy.h"

namespace qm {

namespace {

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "quillmere: fatal: %s\n", message.c_str());
    std::exit(EXIT_FAILURE);
}

}  // namespace

Application::Application(Platform& platform, std::filesystem::path resource_dir,
                         std::filesystem::path open_path)
    : m_platform(platform),
      m_resource_dir(std::move(resource_dir)),
      m_bridge(platform, *this, std::string(PAGE_ORIGIN)),
      m_desktop(platform) {
    m_bridge.set_desktop_services(&m_desktop);
    if (!open_path.empty()) {
        m_desktop.request_open(std::move(open_path));
    }
}

void Application::on_ready() {
    // The settings come first: they say where the window stood last time.
    Result<std::filesystem::path> data_dir = user_data_dir();
    if (!data_dir.ok()) {
        fatal(data_dir.error());
    }
    m_settings = open_settings_store(data_dir.value());
    WindowSpec window = main_window_spec();
    const Json kept = m_settings->get();
    if (const auto found = kept.find(WINDOW_SETTINGS_KEY); found != kept.end()) {
        window.placement = placement_from_json(*found);
    }
    m_platform.open_window(window);
    // The page's first request can only be handled after this returns, so the settings store
    // and the menu are always in place before a command runs.
    if (Status ready = set_up(); !ready.ok()) {
        fatal(ready.error());
    }
}

Status Application::set_up() {
    if (Status menu = m_platform.install_menu(build_app_menu()); !menu.ok()) {
        return Error{"menu: " + menu.error()};
    }
    return std::monostate{};
}

void Application::on_page_message(std::string_view page_uri, std::string_view message_json,
                                  std::unique_ptr<PageReply> reply) {
    m_bridge.handle(page_uri, message_json, std::move(reply));
}

void Application::on_menu_item(std::string_view id) {
    // An id that is no valid event name is dropped; a page that has not subscribed yet simply
    // misses the event.
    if (const std::string script = page_event_script(id, "null"); !script.empty()) {
        m_platform.run_page_script(script);
    }
}

NavigationVerdict Application::on_navigation(std::string_view uri, NavigationCause cause) {
    return decide_navigation(uri, cause, PAGE_ORIGIN);
}

std::optional<ServedFile> Application::on_page_file(std::string_view uri) {
    const std::optional<std::string> path = own_page_path(uri, PAGE_ORIGIN);
    if (!path) {
        return std::nullopt;
    }
    // Images beside the open folder; a refused one is not found, never the host page.
    if (const std::optional<std::string> relative = local_image_request(*path)) {
        std::optional<LocalImage> image = read_local_image(m_open_folder, *relative);
        if (!image) {
            return std::nullopt;
        }
        return ServedFile{std::move(image->body), std::move(image->content_type)};
    }
    std::optional<PageFile> file = serve_page_file(*path);
    if (!file) {
        return std::nullopt;
    }
    return ServedFile{std::move(file->body), std::string(file->content_type),
                      content_security_policy(PAGE_ORIGIN, update_feed_url())};
}

void Application::on_open_request(const std::filesystem::path& path) {
    if (!path.empty()) {
        m_desktop.request_open(path);
    }
}

void Application::on_window_closing(const WindowPlacement& placement) {
    if (m_settings) {
        m_settings->save(Json{{std::string(WINDOW_SETTINGS_KEY), placement_to_json(placement)}});
    }
}

void Application::quit_application() {
    m_platform.quit(0);
}

}  // namespace qm
