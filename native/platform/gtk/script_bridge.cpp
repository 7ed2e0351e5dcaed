#include <memory>
#include <string>

#include "gtk_platform.h"
#include "reply_value_builder.h"

namespace qm::gtk {

namespace {

// How a success value travels back to the page. For a 10 MiB FolderResult a value built here from
// the JSON text reached the page in 370-450 ms, JSON text parsed by the page in 830-1160 ms
// (bench/reply_transport), so the page receives values and never parses.
enum class ReplyTransport { JsonValue, JsonText };
constexpr ReplyTransport REPLY_TRANSPORT = ReplyTransport::JsonValue;

// A value is built in one go up to this size of JSON text, and larger ones piece by piece between
// the window's events, for at most `kBuildSliceUs` at a time: a 10 MiB folder's value built in one
// go held the event loop for 200-240 ms, and clicks made meanwhile reached the page up to 600 ms
// late. Handing the value over still takes 40-250 ms in one go (the engine copies it whole).
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr gint64 kBuildSliceUs = 8000;

// A reply whose value is being built; it answers the page once the value is complete.
class PendingValue {
public:
    PendingValue(WebKitScriptMessageReply* reply, JSCContext* context, std::string json)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_builder(context, std::move(json), kPieceBytes) {}
    PendingValue(const PendingValue&) = delete;
    PendingValue& operator=(const PendingValue&) = delete;
    ~PendingValue() { webkit_script_message_reply_unref(m_reply); }

    // Builds the next slice; answers the page and returns false once the value is complete.
    bool build_slice() {
        if (!m_builder.advance(g_get_monotonic_time() + kBuildSliceUs)) {
            return true;
        }
        webkit_script_message_reply_return_value(m_reply, m_builder.take().get());
        return false;
    }

    // Builds the value in slices from the event loop. At idle priority: input, redraws and the
    // engine's own messages go first (the window sends the page its next input event only once
    // the page has acknowledged the last, through those messages).
    static void start(std::unique_ptr<PendingValue> pending) {
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer data) -> gboolean {
                return static_cast<PendingValue*>(data)->build_slice() ? G_SOURCE_CONTINUE
                                                                       : G_SOURCE_REMOVE;
            },
            pending.release(), [](gpointer data) { delete static_cast<PendingValue*>(data); });
    }

private:
    WebKitScriptMessageReply* m_reply;  // a boxed type: one reference, dropped in the destructor
    ReplyValueBuilder m_builder;
};

// One pending answer to a page message; WebKit keeps the page's promise open until it is used.
class ScriptReply final : public PageReply {
public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(GObjectPtr<JSCContext>::retain(context)) {}
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    ~ScriptReply() override {
        if (!m_answered) {
            webkit_script_message_reply_return_error_message(m_reply, "no reply");
        }
        webkit_script_message_reply_unref(m_reply);
    }

    void resolve(std::string json) override {
        if (REPLY_TRANSPORT == ReplyTransport::JsonValue && json.size() > kPieceBytes) {
            PendingValue::start(
                std::make_unique<PendingValue>(m_reply, m_context.get(), std::move(json)));
            m_answered = true;
            return;
        }
        auto value =
            GObjectPtr<JSCValue>::adopt(REPLY_TRANSPORT == ReplyTransport::JsonValue
                                            ? jsc_value_new_from_json(m_context.get(), json.c_str())
                                            : jsc_value_new_string(m_context.get(), json.c_str()));
        webkit_script_message_reply_return_value(m_reply, value.get());
        m_answered = true;
    }

    void reject(std::string_view text) override {
        webkit_script_message_reply_return_error_message(m_reply, std::string(text).c_str());
        m_answered = true;
    }

private:
    WebKitScriptMessageReply* m_reply;  // a boxed type: one reference, dropped in the destructor
    GObjectPtr<JSCContext> m_context;
    bool m_answered = false;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    auto answer = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message));
    WebKitWebView* view = platform.web_view();
    const char* page_uri = view ? webkit_web_view_get_uri(view) : nullptr;
    GCharPtr json(jsc_value_to_json(message, 0));
    platform.client().on_page_message(page_uri ? page_uri : "", json ? json.get() : "",
                                      std::move(answer));
    return TRUE;
}

}  // namespace

void register_page_bridge(WebKitUserContentManager* content, GtkPlatform& platform) {
    // The handler is connected before the name is registered, so no message can go unheard.
    g_signal_connect(content, "script-message-with-reply-received::qm", G_CALLBACK(on_message),
                     &platform);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "qm", nullptr);
}

}  // namespace qm::gtk
