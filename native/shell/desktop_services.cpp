/*
 * Answers the page's desktop requests: handle looks a name up in a table and runs the matching
 * method, which resolves or rejects the reply. Opening from outside takes two steps: request_open
 * stores a path and emits an event, and the page then collects the path through take_open_request.
 * Folder changes reach the page through the same emit.
 */
#include "desktop_services.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "open_target.h"
#include "page_bridge.h"
#include "path_text.h"

namespace qm {

namespace {

std::string compact(const Json& value) {
    return write_json(value, JsonLayout::Compact);
}

// The result points into args, so it must not outlive it; null means the key is absent.
const Json* member(const Json& args, const char* key) {
    const auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

// With the error_code overload, a path that cannot be examined gives false instead of an
// exception.
bool is_folder(const std::string& text) {
    std::error_code error;
    return !text.empty() && std::filesystem::is_directory(std::filesystem::path(text), error);
}

}  // namespace

// A newer request replaces one not yet taken. The path is stored before the event goes out, so a
// page that reacts to it finds the path waiting.
void DesktopServices::request_open(std::filesystem::path path) {
    m_pending = std::move(path);
    emit("app:open-request");
}

void DesktopServices::emit(std::string_view event) {
    if (const std::string script = page_event_script(event, "null"); !script.empty()) {
        m_platform.run_page_script(script);
    }
}

void DesktopServices::take_open_request(const Json&, PageReply& reply) {
    if (!m_pending) {
        reply.resolve("null");
        return;
    }
    // The exchange empties m_pending as it reads it, so a second call answers null.
    const OpenTarget target = open_target_for(*std::exchange(m_pending, std::nullopt));
    reply.resolve(compact(Json{{"folder", path_to_text(target.folder)}, {"file", target.file}}));
}

void DesktopServices::set_zoom(const Json& args, PageReply& reply) {
    const Json* level = member(args, "level");
    // The finite test keeps out NaN, which clamp could not bring into range.
    if (!level || !level->is_number() || !std::isfinite(level->get<double>())) {
        reply.reject("invalid arguments for service set_zoom: level is not a number");
        return;
    }
    // A level of 5 becomes 3 and 0.1 becomes 0.5, without an error.
    m_platform.set_zoom(std::clamp(level->get<double>(), MIN_ZOOM, MAX_ZOOM));
    reply.resolve("null");
}

void DesktopServices::watch_folder(const Json& args, PageReply& reply) {
    const Json* folder = member(args, "folder");
    if (!folder || !folder->is_string()) {
        reply.reject("invalid arguments for service watch_folder: folder is not a string");
        return;
    }
    const std::string& text = folder->get_ref<const std::string&>();
    if (is_folder(text)) {
        // The callback holds this object's address, so the object must outlive the watch.
        m_platform.watch_folder(std::filesystem::path(text), [this] { emit("folder:changed"); });
    } else {
        // A folder that no longer exists ends the watch just as "" does, and the page still gets a
        // success.
        m_platform.watch_folder({}, {});
    }
    reply.resolve("null");
}

void DesktopServices::folders_exist(const Json& args, PageReply& reply) {
    const Json* folders = member(args, "folders");
    if (!folders || !folders->is_array()) {
        reply.reject("invalid arguments for service folders_exist: folders is not a list");
        return;
    }
    Json answer = Json::array();
    for (const Json& folder : *folders) {
        // An entry that is not a string answers false instead of failing the call, so answers
        // match folders by index.
        answer.push_back(folder.is_string() && is_folder(folder.get<std::string>()));
    }
    reply.resolve(compact(answer));
}

// On false the reply is left unanswered for the caller; on a match it is dereferenced, so it must
// not be null.
bool DesktopServices::handle(std::string_view name, const Json& args,
                             std::shared_ptr<PageReply>& reply) {
    struct Service {
        std::string_view name;
        void (DesktopServices::*body)(const Json& args, PageReply& reply);
    };
    static constexpr Service kServices[] = {
        {"take_open_request", &DesktopServices::take_open_request},
        {"set_zoom", &DesktopServices::set_zoom},
        {"watch_folder", &DesktopServices::watch_folder},
        {"folders_exist", &DesktopServices::folders_exist},
    };
    for (const Service& service : kServices) {
        if (service.name == name) {
            (this->*service.body)(args, *reply);
            return true;
        }
    }
    return false;
}

std::filesystem::path picker_start(const std::string& wanted) {
    return is_folder(wanted) ? std::filesystem::path(wanted) : std::filesystem::path();
}

}  // namespace qm
