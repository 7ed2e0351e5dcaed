// Times the two ways a command reply can reach the page: a JSON value built on the native side
// (jsc_value_new_from_json) or JSON text that the page parses (JSON.parse), for a FolderResult of
// 10 MiB. Prints the median of each.
//
//   reply_transport <path to reply_transport.html>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Escapes the quote, the backslash and the newline, the characters that matter for the text made
// below; other control characters would pass through raw and make invalid JSON. Japanese text is
// copied unchanged, since no byte of a multi-byte UTF-8 character equals one of the three.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Ten files of 1 MiB of Markdown-like text with Japanese lines, as md_read_folder replies them.
std::string folder_result() {
    std::string line = "## 見出し\n本文の行です。 Some *emphasis*, `code` and a \"quote\".\n";
    std::string content;
    // Stops before a further line could pass 1 MiB. The line is 74 bytes in UTF-8, so it is
    // repeated 14,169 times, which gives 1,048,506 of 1,048,576 bytes.
    while (content.size() < 1024 * 1024 - line.size()) {
        content += line;
    }
    std::string json = "{\"files\":[";
    for (int i = 0; i < 10; ++i) {
        json += (i ? "," : "");
        // Escaping adds four bytes per line, for two newlines and two quotes, so the finished
        // reply is somewhat larger than the ten contents together.
        json += "{\"content\":" + json_string(content) + ",\"name\":\"file" + std::to_string(i) +
                ".md\",\"path\":\"/home/user/docs/file" + std::to_string(i) + ".md\"}";
    }
    return json + "],\"folder\":\"/home/user/docs\",\"warnings\":[]}";
}

// Takes the upper middle value without averaging: seven samples give the fourth smallest, and {1,
// 2, 3, 4} gives 3. No samples give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Copies the page's array of timings stored under the given mode. Each getter hands back a new
// reference, so every value is released after use.
std::vector<double> times_of(JSCValue* times, const char* mode) {
    std::vector<double> out;
    JSCValue* list = jsc_value_object_get_property(times, mode);
    JSCValue* length = jsc_value_object_get_property(list, "length");
    const int count = jsc_value_to_int32(length);
    for (int i = 0; i < count; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(list, i);
        out.push_back(jsc_value_to_double(item));
        g_object_unref(item);
    }
    g_object_unref(length);
    g_object_unref(list);
    return out;
}

// The text is built on the first call and kept, so later requests do not pay for building it
// again.
const std::string& reply_json() {
    static const std::string json = folder_result();
    return json;
}

// The page drives the benchmark: it posts an object whose mode selects the form of the reply,
// takes its own times, and finally posts "done" with them. Returning TRUE tells WebKit that the
// message is being answered here.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer) {
    JSCContext* context = jsc_value_get_context(message);
    JSCValue* mode_value = jsc_value_object_get_property(message, "mode");
    char* mode = jsc_value_to_string(mode_value);
    g_object_unref(mode_value);
    const std::string which = mode;
    g_free(mode);
    if (which == "done") {
        JSCValue* times = jsc_value_object_get_property(message, "times");
        std::printf("reply of %.1f MiB, median of 7 rounds until the page holds the object:\n",
                    reply_json().size() / 1048576.0);
        std::printf("  JSON value (jsc_value_new_from_json): %8.1f ms\n",
                    median(times_of(times, "value")));
        std::printf("  JSON text + JSON.parse in the page:   %8.1f ms\n",
                    median(times_of(times, "text")));
        g_object_unref(times);
        // The page's last message gets an answer too, so its promise is settled before the main
        // loop stops.
        JSCValue* none = jsc_value_new_null(context);
        webkit_script_message_reply_return_value(reply, none);
        g_object_unref(none);
        gtk_main_quit();
        return TRUE;
    }
    // Mode "value" parses the JSON on this side before the result travels to the page; any other
    // mode sends the text as one string and leaves the parsing to the page.
    JSCValue* value = which == "value" ? jsc_value_new_from_json(context, reply_json().c_str())
                                       : jsc_value_new_string(context, reply_json().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reply_transport <reply_transport.html>\n");
        return 2;
    }
    // Has to happen before WebKit starts its processes, which inherit the environment. FALSE keeps
    // a value the user has already set.
    if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    }
    gtk_init(nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The part after "::" must match the handler name registered below. Connecting before
    // registering means that no message can arrive without a listener.
    g_signal_connect(content, "script-message-with-reply-received::qm", G_CALLBACK(on_message),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "qm", nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    // g_filename_to_uri accepts absolute paths only, so the page's path must be given in full.
    char* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    gtk_main();
    return 0;
}
