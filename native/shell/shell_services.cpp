/*
 * Runs the services the page asks for by name, looked up in one table. Each service that takes
 * arguments reads them all into Results, lets arguments_ok reject the request at the first bad
 * one, and only then uses the values or touches the platform. The reply is shared because dialog
 * services return before the user has answered: their callbacks hold it until the box closes.
 */
#include "shell_services.h"

#include <optional>
#include <string>
#include <utility>

#include "app_config.h"
#include "desktop_services.h"
#include "page_policy.h"
#include "path_text.h"

namespace qm {

namespace {

// Reads the text argument `key`; a missing one gives `fallback` when there is one.
Result<std::string> text_arg(const Json& args, const char* key,
                             std::optional<std::string> fallback = std::nullopt) {
    const auto found = args.find(key);
    // An explicit null counts as missing, while an empty string is a given value and is returned
    // as it is. A value of another type is an error even when there is a fallback.
    if (found == args.end() || found->is_null()) {
        if (fallback) {
            return *fallback;
        }
        return Error{std::string("missing argument ") + key};
    }
    if (!found->is_string()) {
        return Error{std::string("argument ") + key + " is not a string"};
    }
    return found->get<std::string>();
}

Result<MessageKind> kind_arg(const Json& args) {
    // A missing kind means "none". Names must match exactly, so "Info" is refused rather than
    // shown as a plain box.
    Result<std::string> kind = text_arg(args, "kind", "none");
    if (!kind.ok()) {
        return Error{kind.error()};
    }
    if (kind.value() == "none") {
        return MessageKind::None;
    }
    if (kind.value() == "info") {
        return MessageKind::Info;
    }
    if (kind.value() == "warning") {
        return MessageKind::Warning;
    }
    if (kind.value() == "error") {
        return MessageKind::Error;
    }
    return Error{"unknown box kind " + utf8_lossy(kind.value())};
}

// PageReply::resolve takes JSON text, so a plain string has to go through here to gain its quotes
// and escapes: abc becomes "abc". Fixed answers such as null and true are already JSON and are
// passed directly.
std::string json_text(const Json& value) {
    return write_json(value, JsonLayout::Compact);
}

// Answers with the first failed argument, if any; true when every argument was good.
template <class... Results>
bool arguments_ok(std::string_view service, PageReply& reply, const Results&... results) {
    // The pack becomes a list of error pointers, null for each good argument, in the order the
    // caller passed them. With several bad arguments the page therefore hears only about the first
    // in that order. Callers must return on false, since the request has been answered by then.
    for (const std::string* problem : {(results.ok() ? nullptr : &results.error())...}) {
        if (problem) {
            reply.reject("invalid arguments for service " + std::string(service) + ": " + *problem);
            return false;
        }
    }
    return true;
}

void app_version(const Json&, Platform&, std::shared_ptr<PageReply> reply) {
    reply->resolve(json_text(Json(std::string(APP_VERSION))));
}

void pick_folder(const Json& args, Platform& platform, std::shared_ptr<PageReply> reply) {
    Result<std::string> title = text_arg(args, "title", "");
    Result<std::string> start = text_arg(args, "start", "");
    if (!arguments_ok("pick_folder", *reply, title, start)) {
        return;
    }
    // The lambda's copy of `reply` keeps it alive after this function returns; without it the
    // request would be rejected while the picker is still open. std::function needs a copyable
    // callable, which a captured unique_ptr would not allow. Cancelling is a normal outcome and
    // resolves to null.
    platform.pick_folder_from(
        title.value(), picker_start(start.value()),
        [reply](std::optional<std::filesystem::path> folder) {
            reply->resolve(folder ? json_text(Json(path_to_text(*folder))) : "null");
        });
}

void show_message(const Json& args, Platform& platform, std::shared_ptr<PageReply> reply) {
    Result<std::string> message = text_arg(args, "message");
    Result<std::string> title = text_arg(args, "title", std::string(PRODUCT_NAME));
    Result<MessageKind> kind = kind_arg(args);
    if (!arguments_ok("show_message", *reply, message, title, kind)) {
        return;
    }
    platform.show_message(MessageBox{title.value(), message.value(), kind.value()},
                          [reply] { reply->resolve("null"); });
}

void ask_confirm(const Json& args, Platform& platform, std::shared_ptr<PageReply> reply) {
    Result<std::string> message = text_arg(args, "message");
    Result<std::string> title = text_arg(args, "title", std::string(PRODUCT_NAME));
    Result<MessageKind> kind = kind_arg(args);
    // The button labels have no fallback, unlike the title: a request without them is rejected and
    // no box is shown.
    Result<std::string> ok_label = text_arg(args, "okLabel");
    Result<std::string> cancel_label = text_arg(args, "cancelLabel");
    if (!arguments_ok("ask_confirm", *reply, message, title, kind, ok_label, cancel_label)) {
        return;
    }
    platform.ask(QuestionBox{title.value(), message.value(), kind.value(), ok_label.value(),
                             cancel_label.value()},
                 [reply](bool confirmed) { reply->resolve(confirmed ? "true" : "false"); });
}

void open_url(const Json& args, Platform& platform, std::shared_ptr<PageReply> reply) {
    Result<std::string> url = text_arg(args, "url");
    if (!arguments_ok("open_url", *reply, url)) {
        return;
    }
    // This check comes before the platform call, so a refused address never reaches the system's
    // handler. The page gets a different text here than when opening itself fails.
    if (!is_openable_url(url.value())) {
        reply->reject("address not allowed: " + utf8_lossy(url.value()));
        return;
    }
    Status opened = platform.open_url(url.value());
    if (!opened.ok()) {
        reply->reject(opened.error());
        return;
    }
    reply->resolve("null");
}

struct Service {
    std::string_view name;
    // Answers `reply` now, or when its dialog closes.
    void (*body)(const Json& args, Platform& platform, std::shared_ptr<PageReply> reply);
};

constexpr Service kServices[] = {
    {"app_version", app_version}, {"pick_folder", pick_folder}, {"show_message", show_message},
    {"ask_confirm", ask_confirm}, {"open_url", open_url},
};

}  // namespace

void run_shell_service(std::string_view name, const Json& args, Platform& platform,
                       std::shared_ptr<PageReply> reply) {
    for (const Service& service : kServices) {
        if (service.name == name) {
            // The reply is moved away here, so the loop must end at once; the rejection below is
            // reached only while `reply` is still held.
            service.body(args, platform, std::move(reply));
            return;
        }
    }
    reply->reject("unknown service " + utf8_lossy(name));
}

}  // namespace qm
