#include "page_bridge.h"

#include <optional>
#include <utility>

#include "desktop_services.h"
#include "json_text.h"
#include "page_policy.h"
#include "path_text.h"
#include "shell_services.h"

namespace qm {

PageBridge::PageBridge(Platform& platform, CommandHost& host, std::string origin)
    : m_platform(platform), m_host(host), m_origin(std::move(origin)) {}

void PageBridge::handle(std::string_view page_uri, std::string_view message_json,
                        std::unique_ptr<PageReply> reply) {
    if (!is_own_origin(page_uri, m_origin)) {
        reply->reject("request refused: it does not come from the application's page");
        return;
    }
    std::optional<Json> message = parse_json(message_json);
    if (!message || !message->is_object()) {
        reply->reject("malformed request: not a JSON object");
        return;
    }
    const auto kind = message->find("kind");
    const auto name = message->find("name");
    if (kind == message->end() || !kind->is_string() || name == message->end() ||
        !name->is_string()) {
        reply->reject("malformed request: kind and name must be strings");
        return;
    }
    static const Json kNoArguments = Json::object();
    const auto found_args = message->find("args");
    const Json& args =
        found_args == message->end() || found_args->is_null() ? kNoArguments : *found_args;
    const std::string& request_kind = kind->get_ref<const std::string&>();
    const std::string& request_name = name->get_ref<const std::string&>();

    if (request_kind == "command") {
        CommandReply answer = dispatch_command(request_name, args, m_host);
        if (answer.kind == ReplyKind::Success) {
            reply->resolve(std::move(answer.value));
        } else {
            reply->reject(answer.error);
        }
        return;
    }
    if (request_kind == "service") {
        if (!args.is_object()) {
            reply->reject("invalid arguments for service " + utf8_lossy(request_name) +
                          ": the arguments are not a JSON object");
            return;
        }
        std::shared_ptr<PageReply> shared(std::move(reply));
        if (m_desktop && m_desktop->handle(request_name, args, shared)) {
            return;
        }
        run_shell_service(request_name, args, m_platform, std::move(shared));
        return;
    }
    reply->reject("unknown request kind " + utf8_lossy(request_kind));
}

std::string page_event_script(std::string_view name, std::string_view payload_json) {
    if (!is_valid_event_name(name)) {
        return {};
    }
    // Both arguments go in as JSON string literals, which are valid JavaScript string literals.
    const std::string name_literal = write_json(Json(std::string(name)), JsonLayout::Compact);
    const std::string payload_literal =
        write_json(Json(std::string(payload_json)), JsonLayout::Compact);
    return "(typeof window.__qmDispatch === \"function\") && window.__qmDispatch(" + name_literal +
           ", " + payload_literal + ") === true";
}

}  // namespace qm
