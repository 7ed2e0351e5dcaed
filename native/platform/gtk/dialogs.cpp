/*
 * Shows the folder chooser, message and question boxes without blocking, and opens addresses in
 * the desktop's default program. Each dialog function returns at once and the answer arrives later
 * through its callback. Until then the callback lives on the heap as the data of the "response"
 * signal, and the response handler takes it over, calls it and frees it.
 */
#include <memory>
#include <string>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

// Keeps the native chooser alive while it is shown, since pick_folder_from returns before the user
// answers.
struct FolderRequest {
    GObjectPtr<GtkFileChooserNative> chooser;
    std::function<void(std::optional<std::filesystem::path>)> done;
};

void on_folder_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<FolderRequest> request(static_cast<FolderRequest*>(data));
    std::optional<std::filesystem::path> folder;
    // Cancelling, closing or a choice without a local file name leaves the result empty, so done
    // is called in every case.
    if (response == GTK_RESPONSE_ACCEPT) {
        GCharPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (name && *name) {
            folder = std::filesystem::path(name.get());
        }
    }
    request->done(std::move(folder));
}

GtkMessageType message_type(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::Error:
            return GTK_MESSAGE_ERROR;
        // GTK_MESSAGE_INFO also serves None, so a box without a kind looks like an informational
        // one.
        case MessageKind::None:
        case MessageKind::Info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

GtkWidget* new_message_dialog(GtkWindow* parent, const std::string& title,
                              const std::string& message, MessageKind kind,
                              GtkButtonsType buttons) {
    // The message goes in as an argument of "%s", so a percent sign in it is shown and not read as
    // a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(kind), buttons, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

// Done must be the exact type allocated for the signal, as the pointer is cast back to it. The box
// is destroyed before the callback runs, so a callback that opens another dialog does not find the
// old one still there.
template <class Done>
void on_box_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*done)(response);
}

}  // namespace

void GtkPlatform::pick_folder(const std::string& title,
                              std::function<void(std::optional<std::filesystem::path>)> done) {
    // An empty start makes the chooser open in the home folder.
    pick_folder_from(title, {}, std::move(done));
}

void GtkPlatform::pick_folder_from(const std::string& title, const std::filesystem::path& start,
                                   std::function<void(std::optional<std::filesystem::path>)> done) {
    auto* request = new FolderRequest{
        GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
            title.c_str(), window(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr)),
        std::move(done)};
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->chooser.get());
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    // Opening in a real folder (not the empty recent list) also makes a typed path work.
    const std::string folder = start.empty() ? g_get_home_dir() : start.string();
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->chooser.get()), TRUE);
    g_signal_connect(request->chooser.get(), "response", G_CALLBACK(on_folder_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->chooser.get()));
}

void GtkPlatform::show_message(const MessageBox& box, std::function<void()> done) {
    GtkWidget* dialog =
        new_message_dialog(window(), box.title, box.message, box.kind, GTK_BUTTONS_OK);
    using Done = std::function<void(gint)>;
    // Wraps the callback to accept a response code it ignores, so that on_box_response serves both
    // kinds of box.
    auto* on_close = new Done([done = std::move(done)](gint) { done(); });
    g_signal_connect(dialog, "response", G_CALLBACK(on_box_response<Done>), on_close);
    gtk_widget_show(dialog);
}

void GtkPlatform::ask(const QuestionBox& box, std::function<void(bool)> done) {
    GtkWidget* dialog =
        new_message_dialog(window(), box.title, box.message, box.kind, GTK_BUTTONS_NONE);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), box.cancel_label.c_str(), GTK_RESPONSE_CANCEL,
                           box.ok_label.c_str(), GTK_RESPONSE_OK, nullptr);
    // Enter confirms, although the cancel button is added first.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    using Done = std::function<void(gint)>;
    // Closing the box any other way than with the confirming button counts as "no".
    auto* on_close =
        new Done([done = std::move(done)](gint response) { done(response == GTK_RESPONSE_OK); });
    g_signal_connect(dialog, "response", G_CALLBACK(on_box_response<Done>), on_close);
    gtk_widget_show(dialog);
}

Status GtkPlatform::open_url(const std::string& url) {
    GError* raw_error = nullptr;
    gtk_show_uri_on_window(window(), url.c_str(), GDK_CURRENT_TIME, &raw_error);
    if (raw_error) {
        // Owns the GError from here on; the message is copied into the returned Error before it is
        // freed.
        GErrorPtr error(raw_error);
        return Error{error->message};
    }
    return std::monostate{};
}

}  // namespace qm::gtk
