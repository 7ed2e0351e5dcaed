#include <cstdio>
#include <string>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

// The paper the book is laid out for; the page's print stylesheet says the same.
constexpr double TOP_BOTTOM_MARGIN_MM = 14;
constexpr double LEFT_RIGHT_MARGIN_MM = 16;

GObjectPtr<GtkPageSetup> book_page_setup() {
    auto setup = GObjectPtr<GtkPageSetup>::adopt(gtk_page_setup_new());
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup.get(), a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup.get(), TOP_BOTTOM_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup.get(), TOP_BOTTOM_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup.get(), LEFT_RIGHT_MARGIN_MM, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup.get(), LEFT_RIGHT_MARGIN_MM, GTK_UNIT_MM);
    return setup;
}

// Where a print to a file goes while it is written, and where it is moved once complete.
struct FileJob {
    std::string part;
    std::string done;
};

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
    std::fprintf(stderr, "quillmere: printing to a file failed: %s\n",
                 error && error->message ? error->message : "unknown error");
}

void on_file_printed(WebKitPrintOperation* operation, gpointer data) {
    auto* job = static_cast<FileJob*>(data);
    // Whoever waits for the file sees it only once it is whole.
    if (std::rename(job->part.c_str(), job->done.c_str()) != 0) {
        std::fprintf(stderr, "quillmere: the printed file %s is missing\n", job->part.c_str());
    }
    delete job;
    g_object_unref(operation);
}

// Prints the view with the file printer of GTK's print backends to `path`, without a dialog.
void print_to_file(WebKitWebView* view, const std::string& path) {
    auto* job = new FileJob{path + ".part", path};
    std::remove(job->part.c_str());
    std::remove(job->done.c_str());
    auto settings = GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
    // The file printer is named in the toolkit's own language.
    gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    GCharPtr uri(g_filename_to_uri(job->part.c_str(), nullptr, nullptr));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_set_page_setup(operation, book_page_setup().get());
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
    g_signal_connect(operation, "finished", G_CALLBACK(on_file_printed), job);
    webkit_print_operation_print(operation);
}

// window.print() in the page: the print dialog opens on A4 with the book's margins (the engine
// takes the paper and margins from the dialog, not from the page's @page rule).
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    webkit_print_operation_set_page_setup(operation, book_page_setup().get());
    return FALSE;  // the web view's own handler runs the dialog
}

// The engine ignores window.print() in a page driven by automation. Where a test has the window
// print to a file, the page's window.print() posts to the shell instead, which prints the same way.
constexpr const char* PRINT_HANDLER_NAME = "qmprint";
constexpr const char* PRINT_SCRIPT =
    "window.print = () => window.webkit.messageHandlers.qmprint.postMessage(null);";

void on_print_message(WebKitUserContentManager*, JSCValue*, gpointer data) {
    const auto& platform = *static_cast<GtkPlatform*>(data);
    if (platform.web_view()) {
        print_to_file(platform.web_view(), platform.options().print_to.string());
    }
}

}  // namespace

void handle_printing(WebKitWebView* view, WebKitUserContentManager* content,
                     GtkPlatform& platform) {
    g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
    if (platform.options().print_to.empty()) {
        return;
    }
    g_signal_connect(content, "script-message-received::qmprint", G_CALLBACK(on_print_message),
                     &platform);
    webkit_user_content_manager_register_script_message_handler(content, PRINT_HANDLER_NAME);
    auto* script =
        webkit_user_script_new(PRINT_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace qm::gtk
