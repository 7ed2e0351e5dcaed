// The web view's end of the page bridge (native/shell/page_bridge.h): the page's end is
// web/src/api/transport.ts, which posts to the "qm" and "qmpart" handlers registered here.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "gtk_platform.h"
#include "page_policy.h"
#include "part_values.h"
#include "reply_parts.h"

namespace qm::gtk {

namespace {

// What the bridge's handlers share; freed with the content manager's handlers.
struct Bridge {
    GtkPlatform& platform;
    PartedReplies parted;
    std::string key;  // see page_key_script
};

// The member of every message that carries the bridge's key.
constexpr const char* kKeyMember = "__qmKey";

// A random key for the window's life, as hex digits.
std::string make_key() {
    std::string key;
    for (int i = 0; i < 4; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%08x", g_random_int());
        key += word;
    }
    return key;
}

// Messages are answered for the page itself only. The engine hands every frame the same message
// handlers and says nothing of which frame posted, and the view's address is the main frame's even
// when a frame asks. So a script put into the main frame alone, before the page's own scripts,
// makes the page's handlers add a key to each message; a frame of another origin (a sandboxed
// one, say) cannot reach the page's handlers, and its own send no key.
std::string page_key_script(const std::string& key) {
    return "(() => {\n"
           "  const key = \"" +
           key +
           "\";\n"
           "  const handlers = window.webkit && window.webkit.messageHandlers;\n"
           "  for (const name of [\"qm\", \"qmpart\"]) {\n"
           "    const handler = handlers && handlers[name];\n"
           "    if (!handler) continue;\n"
           "    const post = handler.postMessage.bind(handler);\n"
           "    Object.defineProperty(handler, \"postMessage\", {\n"
           "      value: (message) => post(Object.assign({}, message, { " +
           std::string(kKeyMember) +
           ": key })),\n"
           "      writable: true,\n"
           "      configurable: true,\n"
           "    });\n"
           "  }\n"
           "})();\n";
}

// Whether `message` carries the key; the key is taken out of it either way.
bool take_key(JSCValue* message, const std::string& key) {
    if (!jsc_value_is_object(message)) {
        return false;
    }
    auto sent = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, kKeyMember));
    bool matches = false;
    if (jsc_value_is_string(sent.get())) {
        GCharPtr text(jsc_value_to_string(sent.get()));
        matches = text && key == text.get();
    }
    jsc_value_object_delete_property(message, kKeyMember);
    return matches;
}

constexpr const char* kRefused = "request refused: it does not come from the application's page";

// How the page wants its reply: as the value itself, or wrapped, {"value": ...} or, for a long
// one, {"parts": number, "count": parts} that the page then takes from the "qmpart" handler.
enum class ReplyForm { Value, Wrapped };

// One pending answer to a page message; WebKit keeps the page's promise open until it is used.
class ScriptReply final : public PageReply {
public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context, ReplyForm form,
                PartedReplies& parted, std::string_view page_uri)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(GObjectPtr<JSCContext>::retain(context)),
          m_form(form),
          m_parted(parted),
          m_origin(uri_origin(page_uri)) {}
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    ~ScriptReply() override {
        if (!m_answered) {
            webkit_script_message_reply_return_error_message(m_reply, "no reply");
        }
        webkit_script_message_reply_unref(m_reply);
    }

    void resolve(OutlinedJson json) override {
        m_answered = true;
        if (m_form == ReplyForm::Wrapped && json.text().size() > REPLY_PART_BYTES) {
            auto parts = std::make_unique<ReplyParts>(std::move(json), REPLY_PART_BYTES);
            const auto count = static_cast<double>(parts->count());
            const auto number = static_cast<double>(m_parted.add(std::move(parts), m_origin));
            auto marker = GObjectPtr<JSCValue>::adopt(
                jsc_value_new_object(m_context.get(), nullptr, nullptr));
            set_member(marker.get(), "parts", number_value(number).get());
            set_member(marker.get(), "count", number_value(count).get());
            webkit_script_message_reply_return_value(m_reply, marker.get());
            return;
        }
        // The page receives values and never parses: handing a big folder over as a value reaches
        // the page in about half the time that JSON text parsed by the page takes
        // (bench/reply_transport measures both).
        auto value = GObjectPtr<JSCValue>::adopt(
            jsc_value_new_from_json(m_context.get(), json.text().c_str()));
        if (m_form == ReplyForm::Wrapped) {
            auto wrapped = GObjectPtr<JSCValue>::adopt(
                jsc_value_new_object(m_context.get(), nullptr, nullptr));
            set_member(wrapped.get(), "value", value.get());
            value = std::move(wrapped);
        }
        webkit_script_message_reply_return_value(m_reply, value.get());
    }

    void reject(std::string_view text) override {
        webkit_script_message_reply_return_error_message(m_reply, std::string(text).c_str());
        m_answered = true;
    }

private:
    static void set_member(JSCValue* object, const char* name, JSCValue* value) {
        jsc_value_object_set_property(object, name, value);
    }

    GObjectPtr<JSCValue> number_value(double number) const {
        return GObjectPtr<JSCValue>::adopt(jsc_value_new_number(m_context.get(), number));
    }

    WebKitScriptMessageReply* m_reply;  // a boxed type: one reference, dropped in the destructor
    GObjectPtr<JSCContext> m_context;
    ReplyForm m_form;
    PartedReplies& m_parted;
    std::string m_origin;  // of the page that asked (the shell answers only its own page)
    bool m_answered = false;
};

// The address of the page in the web view, which sent the message being handled.
std::string current_page_uri(const Bridge& bridge) {
    WebKitWebView* view = bridge.platform.web_view();
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? uri : "";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    if (!take_key(message, bridge.key)) {
        webkit_script_message_reply_return_error_message(reply, kRefused);
        return TRUE;
    }
    auto wants_parts = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "parts"));
    const ReplyForm form =
        jsc_value_is_boolean(wants_parts.get()) && jsc_value_to_boolean(wants_parts.get())
            ? ReplyForm::Wrapped
            : ReplyForm::Value;
    const std::string page_uri = current_page_uri(bridge);
    auto answer = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message), form,
                                                bridge.parted, page_uri);
    GCharPtr json(jsc_value_to_json(message, 0));
    bridge.platform.client().on_page_message(page_uri, json ? json.get() : "", std::move(answer));
    return TRUE;
}

// The page asks for one part of a parted reply: {"parts": number, "index": part}.
gboolean on_part_message(WebKitUserContentManager*, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer data) {
    auto& bridge = *static_cast<Bridge*>(data);
    if (!take_key(message, bridge.key)) {
        webkit_script_message_reply_return_error_message(reply, kRefused);
        return TRUE;
    }
    auto number = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "parts"));
    auto index = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(message, "index"));
    const int part = jsc_value_is_number(index.get()) ? jsc_value_to_int32(index.get()) : -1;
    if (!jsc_value_is_number(number.get()) || part < 0) {
        webkit_script_message_reply_return_error_message(reply, "reply part expired");
        return TRUE;
    }
    JSCContext* context = jsc_value_get_context(message);
    const std::optional<std::string> error = bridge.parted.answer(
        current_page_uri(bridge), static_cast<unsigned>(jsc_value_to_int32(number.get())),
        static_cast<std::size_t>(part), [&](ReplyParts& parts, std::size_t index) {
            GObjectPtr<JSCValue> value = part_value(context, parts, index);
            if (value) {
                webkit_script_message_reply_return_value(reply, value.get());
            }
            return static_cast<bool>(value);
        });
    if (error) {
        webkit_script_message_reply_return_error_message(reply, error->c_str());
    }
    return TRUE;
}

}  // namespace

void register_page_bridge(WebKitUserContentManager* content, GtkPlatform& platform) {
    // The handlers are connected before the names are registered, so no message can go unheard.
    auto* bridge = new Bridge{platform, {}, make_key()};
    const std::string script = page_key_script(bridge->key);
    WebKitUserScript* key_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, key_script);
    webkit_user_script_unref(key_script);
    g_signal_connect_data(
        content, "script-message-with-reply-received::qm", G_CALLBACK(on_message), bridge,
        [](gpointer data, GClosure*) { delete static_cast<Bridge*>(data); }, GConnectFlags{});
    g_signal_connect(content, "script-message-with-reply-received::qmpart",
                     G_CALLBACK(on_part_message), bridge);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "qm", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "qmpart",
                                                                           nullptr);
}

}  // namespace qm::gtk
